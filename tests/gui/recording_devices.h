// The device layer for tests that play through the panel: the real
// GStreamer devices with clocked fake sinks, with a log of what was opened and
// a way to make the next play or close fail.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/gst_mci_devices.h"
#include "media/mci_device.h"

namespace media_test {

using namespace peekar;

class RecordingDevices : public MciDevices {
public:
    struct Opened {
        std::string path;
        std::string type;
        MciWindowStyle style;
        QWidget* parent;
    };
    std::vector<Opened> opened;
    bool failNextPlay = false;
    bool failNextClose = false;
    std::function<void()> onPlay;  // runs after every successful play

    MciError Open(const MciOpenParams& params, MciDeviceId& id) override {
        const MciError error = m_real->Open(params, id);
        opened.push_back({params.elementName, params.deviceType, params.windowStyle, params.parentWindow});
        return error;
    }
    MciError Play(MciDeviceId id, QObject* notify) override {
        if (failNextPlay) {
            failNextPlay = false;
            return MciError::DeviceError;
        }
        const MciError error = m_real->Play(id, notify);
        if (error == MciError::None && onPlay) onPlay();
        return error;
    }
    MciError Stop(MciDeviceId id) override { return m_real->Stop(id); }
    MciError Close(MciDeviceId id) override {
        const MciError error = m_real->Close(id);
        if (failNextClose) {
            failNextClose = false;
            return MciError::DeviceError;
        }
        return error;
    }
    int OpenCount() const override { return m_real->OpenCount(); }
    bool PlaysWithoutSound(MciDeviceId id) const override { return m_real->PlaysWithoutSound(id); }

    // The devices from now on play on `options`.
    void Reset(const GstMciOptions& options) { m_real = std::make_unique<GstMciDevices>(options); }

private:
    std::unique_ptr<GstMciDevices> m_real = std::make_unique<GstMciDevices>(GstMciOptions::FakeSinks());
};

}  // namespace media_test
