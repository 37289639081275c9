// The media device layer on GStreamer: one playbin pipeline per open device.
//
// The pipelines report to the UI thread through a bus sync handler: it runs on
// GStreamer's streaming threads, turns end-of-stream and errors into Qt events
// posted to this object, and drops every message, so nothing waits on a bus
// and the UI thread is never blocked by one. Frames of video reach the
// device's window the same way, the latest one only. The waiting commands
// (open, stop, close) wait on the pipeline's state with a bound.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/mci_device.h"

namespace peekar {

class CMciVideoWnd;

struct GstMciOptions {
    // gst-launch description of the audio sink. Empty: the system's sound
    // output; when it finds none, opening a file with sound fails with
    // MciError::NoOutputDevice.
    std::string audioSink;
    // false: video goes to a silent sink instead of a window.
    bool videoWindows = true;
    // Where the SoundFont for MIDI files is looked for.
    std::vector<std::string> soundFontDirs;
    // Bounds of the waiting commands.
    int openTimeoutMs = 5000;
    int stopTimeoutMs = 3000;

    GstMciOptions();
    // Sinks that need no sound card: a clocked fakesink, so files still take
    // as long to play as they last.
    static GstMciOptions FakeSinks();
};

class GstMciDevices : public QObject, public MciDevices {
    Q_OBJECT
public:
    explicit GstMciDevices(GstMciOptions options = GstMciOptions());
    ~GstMciDevices() override;

    MciError Open(const MciOpenParams& params, MciDeviceId& id) override;
    MciError Play(MciDeviceId id, QObject* notify) override;
    MciError Stop(MciDeviceId id) override;
    MciError Close(MciDeviceId id) override;
    int OpenCount() const override;
    bool PlaysWithoutSound(MciDeviceId id) const override;

    // The video window of an open device, null when it has none.
    CMciVideoWnd* VideoWindow(MciDeviceId id) const;

    struct Shared;  // what the streaming threads see of a device
    struct Device;

protected:
    void customEvent(QEvent* event) override;

private:
    Device* Find(MciDeviceId id) const;
    Device* FindSerial(std::uint64_t serial) const;
    MciDeviceId NextFreeId();
    void PostNotice(Device& device, MciNotifyCode code);
    void Teardown(Device& device);
    MciError Prepare(Device& device, const MciOpenParams& params, bool withoutSound);

    GstMciOptions m_options;
    std::map<MciDeviceId, std::unique_ptr<Device>> m_devices;
    MciDeviceId m_lastId = 0;
    std::uint64_t m_lastSerial = 0;
};

}  // namespace peekar
