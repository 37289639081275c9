// The parts of the media device layer that do not depend on a back end: the
// notice event, device type names and the process-wide instance.
#include "media/mci_device.h"

#include <QCoreApplication>

#include <cstdlib>

#include "media/gst_mci_devices.h"

namespace peekar {

MciNotifyEvent::MciNotifyEvent(MciNotifyCode code, MciDeviceId id)
    : QEvent(eventType()), m_code(code), m_deviceId(id) {}

QEvent::Type MciNotifyEvent::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::unique_ptr<MciDevices>& Installed() {
    static std::unique_ptr<MciDevices> devices;
    return devices;
}

}  // namespace

MciDeviceType ParseMciDeviceType(std::string_view name) {
    if (name.empty()) return MciDeviceType::None;
    struct Row {
        std::string_view name;
        MciDeviceType type;
    };
    static constexpr Row kRows[] = {
        {"WAVEAUDIO", MciDeviceType::WaveAudio},
        {"SEQUENCER", MciDeviceType::Sequencer},
        {"AVIVIDEO", MciDeviceType::AviVideo},
        {"MPEGVIDEO", MciDeviceType::MpegVideo},
    };
    for (const Row& row : kRows) {
        if (EqualsIgnoringCase(name, row.name)) return row.type;
    }
    return MciDeviceType::Unknown;
}

MciDevices& TheMciDevices() {
    std::unique_ptr<MciDevices>& devices = Installed();
    if (!devices) {
        GstMciOptions options;
        const char* fake = std::getenv("PEEKAR_MEDIA_FAKE_SINKS");
        if (fake && std::string_view(fake) == "1") options = GstMciOptions::FakeSinks();
        devices = std::make_unique<GstMciDevices>(options);
        // Tear the pipelines down with the application, not at static
        // destruction when GStreamer and Qt may already be gone.
        if (QCoreApplication::instance()) qAddPostRoutine([] { Installed().reset(); });
    }
    return *devices;
}

void InstallMciDevices(std::unique_ptr<MciDevices> devices) {
    Installed() = std::move(devices);
}

}  // namespace peekar
