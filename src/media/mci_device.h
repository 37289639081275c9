// The media device layer: open a sound or video file for a named device type,
// play it with a completion notice posted to a window, stop it, close it, and
// a Japanese text for every error code. The panel talks only to this
// interface; the GStreamer back end (gst_mci_devices.h) implements it, and a
// test can install a scripted one instead.
#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QObject;
class QWidget;

namespace peekar {

// A device id: non-zero while the device is open, below 65536 so that it fits
// the low 16 bits of a notification's parameter.
using MciDeviceId = std::uint32_t;

enum class MciError : int {
    None = 0,
    InvalidDeviceId,    // no open device has this id
    NoDeviceType,       // the extension has no line in the media table
    UnknownDeviceType,  // a device type this system has no device for
    FileNotFound,
    UnreadableFile,     // exists but cannot be read (permissions, a folder, I/O)
    UnsupportedFile,    // not a format the device plays, or damaged
    NoSoundFont,        // a MIDI file, but no SoundFont to synthesise it with
    DeviceBusy,         // already playing, or the output is held by another program
    NoOutputDevice,     // no sound output to play through
    Timeout,            // the device did not get ready in time
    DeviceError,        // any other failure of the device
};

// Why a play ended; the values of the Windows notification codes.
enum class MciNotifyCode : int {
    Successful = 1,  // played to the end
    Superseded = 2,
    Aborted = 4,     // stopped or closed before the end
    Failure = 8,     // the device failed while playing
};

// How a device with video shows it. DeviceDefault: the device's own window,
// shown when play starts. OverlappedVisible: a normal top-level window of the
// video's own, shown as soon as the file is open.
enum class MciWindowStyle { DeviceDefault, OverlappedVisible };

// The device types of the media table. Names compare without regard to case.
enum class MciDeviceType { None, WaveAudio, Sequencer, AviVideo, MpegVideo, Unknown };
MciDeviceType ParseMciDeviceType(std::string_view name);

struct MciOpenParams {
    std::string deviceType;   // as the media table writes it, e.g. "WaveAudio"
    std::string elementName;  // full path of the file (UTF-8 / file system bytes)
    MciWindowStyle windowStyle = MciWindowStyle::DeviceDefault;
    QWidget* parentWindow = nullptr;  // the video window stays above this window
};

// The completion notice of a play, posted to the QObject given to Play and
// delivered on that object's thread. Exactly one notice follows every Play
// that returned MciError::None: when the file ended, when it was stopped or
// closed, or when the device failed while playing.
class MciNotifyEvent : public QEvent {
public:
    MciNotifyEvent(MciNotifyCode code, MciDeviceId id);
    static QEvent::Type eventType();
    MciNotifyCode code() const { return m_code; }
    MciDeviceId deviceId() const { return m_deviceId; }

private:
    MciNotifyCode m_code;
    MciDeviceId m_deviceId;
};

// The text shown to the user for an error code, at most 199 characters.
std::string MciGetErrorString(MciError error);

class MciDevices {
public:
    virtual ~MciDevices() = default;
    // Opens the file and makes sure it can be played; on success id is the
    // new device's id. On failure id is 0 and no device stays open.
    virtual MciError Open(const MciOpenParams& params, MciDeviceId& id) = 0;
    // Starts playing from the current position (from the start once the file
    // has played to its end) and returns at once; the notice goes to notify.
    virtual MciError Play(MciDeviceId id, QObject* notify) = 0;
    // Stops playing and waits until the device has stopped. Stopping a device
    // that does not play succeeds and does nothing.
    virtual MciError Stop(MciDeviceId id) = 0;
    // Stops if needed, waits and releases the device and its window.
    virtual MciError Close(MciDeviceId id) = 0;
    // How many devices are open.
    virtual int OpenCount() const = 0;
    // Whether the device plays a video's pictures without its sound, there
    // being no sound output to play it on.
    virtual bool PlaysWithoutSound(MciDeviceId id) const = 0;
};

// The process-wide device layer, made on first use: the GStreamer back end,
// with silent sinks when the environment sets PEEKAR_MEDIA_FAKE_SINKS=1.
MciDevices& TheMciDevices();
// Replaces the process-wide device layer (tests of the panel install a
// scripted one); null goes back to the default. Call on the UI thread.
void InstallMciDevices(std::unique_ptr<MciDevices> devices);

}  // namespace peekar
