/*
 * Plays sound, MIDI and video files behind MCI-like devices, with one GStreamer playbin pipeline
 * for each open device. Open checks the file, builds the pipeline and waits in Prepare until it is
 * paused on its first data, so most errors come back at once; Play, Stop and Close then work by
 * device id. Streaming threads get only the device's Shared block: they write to it and post
 * BusEvents, which customEvent handles on this object's own thread. A serial ties an event to a
 * device and a generation to one play, so late events are dropped. Teardown undoes Prepare.
 */
#include "media/gst_mci_devices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QWindow>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "media/mci_video_wnd.h"
#include "media/midi_check.h"
#include "platform/file_bytes.h"
#include "platform/file_open.h"
#include "media/sound_font.h"

namespace peekar {

namespace {

// playbin's flags (GstPlayFlags).
constexpr guint kPlayVideo = 0x1;
// Prepare clears this bit when a video is opened without its sound.
constexpr guint kPlayAudio = 0x2;
constexpr guint kPlaySoftVolume = 0x10;
constexpr guint kPlayDeinterlace = 0x200;
constexpr guint kPlaySoftColorBalance = 0x400;

// Initialises GStreamer on first use and remembers the answer, so a failed start is not tried
// again. gst_init_check reports failure, where gst_init would end the process.
bool GstReady() {
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) g_error_free(error);
        return ok;
    }();
    return ready;
}

// EndOfStream and Error end a play and are checked against its generation; Frame only says that a
// picture is waiting in Shared.
enum class BusNotice { EndOfStream, Error, Frame };

// What a streaming thread tells the UI thread about a device.
class BusEvent : public QEvent {
public:
    // Carries plain numbers and no pointer to the device, so an event may still be queued after
    // its device is closed.
    BusEvent(BusNotice notice, std::uint64_t serial, std::uint32_t generation)
        : QEvent(eventType()), m_notice(notice), m_serial(serial), m_generation(generation) {}
    static QEvent::Type eventType() {
        // A static local is initialised once even when several streaming threads make their first
        // event together.
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    BusNotice notice() const { return m_notice; }
    std::uint64_t serial() const { return m_serial; }
    std::uint32_t generation() const { return m_generation; }

private:
    BusNotice m_notice;
    std::uint64_t m_serial;
    std::uint32_t m_generation;
};

// Whether the element's factory is one of the fake sinks that autoaudiosink
// falls back on when no real output opens.
bool IsFakeSink(GstElement* element) {
    // The factory is borrowed from the element, so it is not released here.
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) return false;
    const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    return name && (std::strcmp(name, "fakesink") == 0 || std::strcmp(name, "fakeaudiosink") == 0);
}

// True when an automatic audio sink found no output and plays into nothing.
bool AutoSinkFellBackToFake(GstElement* sink) {
    // autoaudiosink is a bin that holds the output it chose, so the answer lies in its children.
    if (!GST_IS_BIN(sink)) return false;
    bool sawElement = false;
    bool allFake = true;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            // The child is borrowed from the iterator's value and may be used only until
            // g_value_reset gives up the reference.
            GstElement* child = GST_ELEMENT(g_value_get_object(&item));
            sawElement = true;
            if (!IsFakeSink(child)) allFake = false;
            g_value_reset(&item);
            break;
        }
        // The bin changed while it was being read: start over and forget what was seen so far.
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            sawElement = false;
            allFake = true;
            break;
        // The end of the list and an iterator error both stop the loop.
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    // An empty bin does not count as a fallback: there must be at least one child, and every one a
    // fake.
    return sawElement && allFake;
}

}  // namespace

// The part of a device that streaming threads may reach. The callbacks hold it as a raw pointer,
// so it must live until the pipeline has stopped; shared ownership allows that even when the
// Device goes first, with the pipeline left to a release thread.
struct GstMciDevices::Shared {
    GstMciDevices* owner = nullptr;  // guarded by mutex; null once the device is abandoned
    // Set before the pipeline exists and constant from then on, so it is read without the mutex.
    // Unlike an id it is not handed out again after a close.
    std::uint64_t serial = 0;
    // Atomic, since Play and Stop raise it on the UI side while streaming threads read it without
    // the mutex.
    std::atomic<std::uint32_t> generation{0};
    GstElement* audioSink = nullptr;  // our reference, to tell where errors come from
    std::string soundFont;

    // Guards owner above and the four members that follow.
    std::mutex mutex;
    // Stays for the life of this block, so a device that has once failed refuses every later Play.
    MciError firstError = MciError::None;
    bool missingPlugin = false;
    // The newest picture not yet shown; a later one replaces it.
    QImage frame;
    // True while a Frame event is on its way, which keeps at most one per device in the queue.
    bool framePending = false;

    // The first error wins: one failure often sets off others in the pipeline, which say less
    // about the cause.
    void RecordError(MciError error) {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstError == MciError::None) firstError = error;
    }
    // Posts an event to the device layer, or drops it once nobody listens.
    void Post(QEvent* event) {
        // Held across postEvent, so Teardown cannot clear owner between the test and the post. The
        // mutex is not recursive: callers must not hold it.
        std::lock_guard<std::mutex> lock(mutex);
        if (owner) {
            QCoreApplication::postEvent(owner, event);
        } else {
            delete event;
        }
    }
    // A missing plugin counts as an error by itself, so a file with one playable stream and one
    // without a decoder is unsupported. A recorded error takes precedence.
    MciError Error() {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstError == MciError::None && missingPlugin) return MciError::UnsupportedFile;
        return firstError;
    }
};

// The state of one open device, used by the methods of GstMciDevices and kept out of the streaming
// callbacks.
struct GstMciDevices::Device {
    MciDeviceId id = 0;
    MciDeviceType type = MciDeviceType::None;
    MciWindowStyle windowStyle = MciWindowStyle::DeviceDefault;
    GstElement* pipeline = nullptr;
    std::shared_ptr<Shared> shared;
    bool usesWindow = false;      // video goes to our window
    bool playing = false;         // a play was started and no notice went out yet
    // Set when a play ran to its end; the next Play then goes back to the start first.
    bool atEnd = false;
    bool stuck = false;           // a bounded wait ran out: the pipeline may never stop
    bool silenced = false;        // a video whose sound is left out: no sound output
    // These pointers turn null when their object is destroyed, so a receiver or window that went
    // away needs no sign-off.
    QPointer<QObject> notify;
    QPointer<CMciVideoWnd> window;
    QPointer<QWidget> parent;
    QString title;
};

namespace {

// The order of the tests matters. A busy resource is reported as busy even when it is the sound
// output; any other error from the audio sink becomes NoOutputDevice, the one result that makes
// Open retry a video without sound. "Not found" therefore means a missing file only when it comes
// from elsewhere in the pipeline.
MciError MapGstError(const GError* error, GstObject* source, const GstMciDevices::Shared& shared) {
    // The automatic sink is a bin, so the error may come from an element inside it as well as from
    // the sink itself.
    const bool fromAudioSink =
        shared.audioSink && source &&
        (source == GST_OBJECT(shared.audioSink) || gst_object_has_as_ancestor(source, GST_OBJECT(shared.audioSink)));
    if (error->domain == GST_RESOURCE_ERROR) {
        if (error->code == GST_RESOURCE_ERROR_BUSY) return MciError::DeviceBusy;
        if (fromAudioSink) return MciError::NoOutputDevice;
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return MciError::FileNotFound;
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_SEEK:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return MciError::UnreadableFile;
        default:
            return MciError::DeviceError;
        }
    }
    if (fromAudioSink) return MciError::NoOutputDevice;
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
        case GST_STREAM_ERROR_NOT_IMPLEMENTED:
        case GST_STREAM_ERROR_DECRYPT:
        case GST_STREAM_ERROR_DECRYPT_NOKEY:
        case GST_STREAM_ERROR_FAILED:
            return MciError::UnsupportedFile;
        default:
            return MciError::DeviceError;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        return MciError::UnsupportedFile;
    }
    return MciError::DeviceError;
}

// Runs on whichever thread posts the message; must not touch the UI.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    // Teardown takes this handler off before the pipeline is released, and Shared outlives both.
    auto* shared = static_cast<GstMciDevices::Shared*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // Stamped with the generation of the moment, so customEvent can tell an end that belongs
        // to an earlier play.
        shared->Post(new BusEvent(BusNotice::EndOfStream, shared->serial, shared->generation.load()));
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (error) {
            // Recorded before the event is posted: Prepare polls Shared and handles no events
            // while it waits.
            shared->RecordError(MapGstError(error, GST_MESSAGE_SRC(message), *shared));
            g_error_free(error);
        }
        shared->Post(new BusEvent(BusNotice::Error, shared->serial, shared->generation.load()));
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure* s = gst_message_get_structure(message);
        // Only a flag is set and no event posted; Error() takes it into account when next asked.
        if (s && gst_structure_has_name(s, "missing-plugin")) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->missingPlugin = true;
        }
        break;
    }
    default:
        break;
    }
    // A handler that drops a message owns it.
    gst_message_unref(message);
    // Every message is dropped here, since nothing reads the bus queue and messages would pile up
    // in it.
    return GST_BUS_DROP;
}

// Copies a BGRx frame into an RGB32 image.
QImage FrameToImage(GstSample* sample) {
    // The caps and the buffer belong to the sample, so neither is released here.
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return {};
    // The copy below takes four bytes a pixel in this order, so any other format gives a null
    // image.
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return {};
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* pixels = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    QImage image(width, height, QImage::Format_RGB32);
    if (!image.isNull()) {
        for (int y = 0; y < height; ++y) {
            // Rows are found by the stride, as a row in the buffer may be longer than width * 4
            // bytes.
            const auto* src = reinterpret_cast<const quint32*>(pixels + static_cast<std::size_t>(y) * stride);
            auto* dst = reinterpret_cast<quint32*>(image.scanLine(y));
            // The fourth byte of BGRx is undefined, while RGB32 wants it to be 0xFF: on a
            // little-endian machine the bytes 10 20 30 00 (hex) read as 0x00302010 and are stored
            // as 0xFF302010.
            for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xFF000000u;
        }
    }
    gst_video_frame_unmap(&frame);
    return image;
}

// Takes one picture from the appsink on a streaming thread. A sample that cannot be had or
// converted is skipped with GST_FLOW_OK, so a lost picture does not stop the playback.
GstFlowReturn DeliverSample(GstElement* sink, const char* pullSignal, gpointer data) {
    auto* shared = static_cast<GstMciDevices::Shared*>(data);
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, pullSignal, &sample);
    if (!sample) return GST_FLOW_OK;
    QImage image = FrameToImage(sample);
    gst_sample_unref(sample);
    if (image.isNull()) return GST_FLOW_OK;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->frame = std::move(image);
        // Only the first picture since the last delivery posts an event. If three arrive before
        // the UI gets to run, it receives one event and shows the third.
        post = !shared->framePending;
        shared->framePending = true;
    }
    // Posted after the lock is released, since Post takes the same mutex. The generation is 0
    // because customEvent shows a frame whichever play it came from.
    if (post) shared->Post(new BusEvent(BusNotice::Frame, shared->serial, 0));
    return GST_FLOW_OK;
}

// The preroll signal brings the picture the sink holds while paused, such as the first one after
// opening; new-sample brings those of a running play.
GstFlowReturn OnNewPreroll(GstElement* sink, gpointer data) { return DeliverSample(sink, "pull-preroll", data); }
GstFlowReturn OnNewSample(GstElement* sink, gpointer data) { return DeliverSample(sink, "pull-sample", data); }

// Hands the MIDI synthesiser its SoundFont as playbin builds the decoder.
void OnElementSetup(GstElement*, GstElement* element, gpointer data) {
    auto* shared = static_cast<GstMciDevices::Shared*>(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    // The font is set only for a Sequencer device, so other devices leave here at once.
    if (!factory || shared->soundFont.empty()) return;
    if (std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fluiddec") == 0) {
        g_object_set(element, "soundfont", shared->soundFont.c_str(), nullptr);
    }
}

// True when the sink's input has agreed on a format.
bool SinkNegotiated(GstElement* pipeline, const char* sinkProperty) {
    // g_object_get hands out a reference of its own, released below. Current caps on the input pad
    // mean that a format was agreed; no sink or no pad counts as not agreed.
    GstElement* sink = nullptr;
    g_object_get(pipeline, sinkProperty, &sink, nullptr);
    if (!sink) return false;
    bool negotiated = false;
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            negotiated = true;
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }
    gst_object_unref(sink);
    return negotiated;
}

// Why a preroll did not finish in time. When the file was read and its
// streams found, but one of them never agreed on a format with its sink, the
// file cannot be played: some streams of a file stall that way instead of
// failing (a format no converter takes, while the other stream prerolls).
// Only a pipeline that got nowhere, or whose sinks all have their formats,
// is a device that did not answer.
MciError StalledPrerollError(GstElement* pipeline) {
    gint audioStreams = 0;
    gint videoStreams = 0;
    g_object_get(pipeline, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    if (audioStreams == 0 && videoStreams == 0) return MciError::Timeout;
    // An example: the sound prerolled but the picture found no format, so the video sink has no
    // caps and the file is unsupported, not timed out.
    if (videoStreams > 0 && !SinkNegotiated(pipeline, "video-sink")) return MciError::UnsupportedFile;
    if (audioStreams > 0 && !SinkNegotiated(pipeline, "audio-sink")) return MciError::UnsupportedFile;
    return MciError::Timeout;
}

// MIDI files, whatever their device type, pass a structural check first.
MciError CheckMidiContent(const std::string& path, int fd, std::uint64_t size) {
    constexpr std::uint64_t kLargestMidi = 64u << 20;
    // Zeroed, so that a file shorter than 12 bytes is compared against zeros instead of stray
    // memory.
    std::uint8_t head[12] = {};
    if (::pread(fd, head, sizeof head, 0) < 0) return MciError::UnreadableFile;
    // Either a plain MIDI file or one in a RIFF container, whose type stands at byte 8 after
    // "RIFF" and a four-byte length.
    const bool midi = std::memcmp(head, "MThd", 4) == 0 ||
                      (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0);
    if (!midi) return MciError::None;
    // Checked before the file is read into memory as a whole.
    if (size > kLargestMidi) return MciError::UnsupportedFile;
    const FileBytes bytes = FileBytes::Read(path, kLargestMidi);
    if (!bytes.ok()) return MciError::UnreadableFile;
    // Only a damaged file is refused; every other verdict lets GStreamer try.
    return CheckMidiFile(bytes.bytes()) == MidiCheck::Damaged ? MciError::UnsupportedFile
                                                               : MciError::None;
}

// Checks the file before any pipeline is built, for precise errors. It is
// opened without blocking, so a FIFO or device never stalls the player.
MciError CheckFile(const std::string& path) {
    if (path.empty()) return MciError::FileNotFound;
    const UniqueFd fd = OpenRegularFile(path);
    if (!fd) {
        // A path that leads through something other than a folder (ENOTDIR) names no file either;
        // all other failures mean it is there but cannot be opened.
        return (errno == ENOENT || errno == ENOTDIR) ? MciError::FileNotFound : MciError::UnreadableFile;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return MciError::UnreadableFile;
    return CheckMidiContent(path, fd.get(), static_cast<std::uint64_t>(st.st_size));
}

// Gives the automatic sink for an empty description, else a bin built from it. TRUE exposes the
// unlinked pads, so that playbin can link the bin like a single sink.
GstElement* MakeAudioSink(const std::string& description) {
    if (description.empty()) return gst_element_factory_make("autoaudiosink", nullptr);
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    // The parser can set an error and still return a bin; that counts as a failure too, and the
    // bin is released.
    if (error) {
        g_error_free(error);
        if (bin) gst_object_unref(bin);
        return nullptr;
    }
    return bin;
}

}  // namespace

GstMciOptions::GstMciOptions() : soundFontDirs(DefaultSoundFontDirs()) {}

GstMciOptions GstMciOptions::FakeSinks() {
    GstMciOptions options;
    // sync=true makes the fake sink take sound at clock speed, so a play lasts as long as it would
    // on a real output. As the description is not empty, Prepare does not take this sink for a
    // failed automatic one.
    options.audioSink = "fakesink sync=true";
    return options;
}

GstMciDevices::GstMciDevices(GstMciOptions options) : m_options(std::move(options)) {}

GstMciDevices::~GstMciDevices() {
    // Unlike Close, this sends no notice for a play still running.
    for (auto& [id, device] : m_devices) Teardown(*device);
    m_devices.clear();
    // By now each pipeline is stopped or has lost its owner pointer, so no new event can arrive
    // after the queued ones are removed.
    QCoreApplication::removePostedEvents(this);
}

// Null for an unknown id. The pointer holds until the device is closed.
GstMciDevices::Device* GstMciDevices::Find(MciDeviceId id) const {
    const auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second.get();
}

// Events are matched by serial because ids come round again: a late event must not reach a new
// device under an old id.
GstMciDevices::Device* GstMciDevices::FindSerial(std::uint64_t serial) const {
    for (const auto& [id, device] : m_devices) {
        if (device->shared->serial == serial) return device.get();
    }
    return nullptr;
}

MciDeviceId GstMciDevices::NextFreeId() {
    // Tries each id from 1 to 0xFFFF at most once, starting after the last one given, so a closed
    // id is not reused at once. After 0xFFFF comes 1; 0 is kept to mean none.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        m_lastId = m_lastId >= 0xFFFF ? 1 : m_lastId + 1;
        if (!m_devices.count(m_lastId)) return m_lastId;
    }
    return 0;
}

int GstMciDevices::OpenCount() const { return static_cast<int>(m_devices.size()); }

bool GstMciDevices::PlaysWithoutSound(MciDeviceId id) const {
    const auto it = m_devices.find(id);
    return it != m_devices.end() && it->second->silenced;
}

// Null for an unknown id, for a device without a window and once the window has been destroyed.
CMciVideoWnd* GstMciDevices::VideoWindow(MciDeviceId id) const {
    const Device* device = Find(id);
    return device ? device->window.data() : nullptr;
}

// Ends a play. Clearing both playing and notify keeps it to one notice per play; posting instead
// of calling lets the receiver use this object again without re-entering the method that sent the
// notice.
void GstMciDevices::PostNotice(Device& device, MciNotifyCode code) {
    device.playing = false;
    if (device.notify) QCoreApplication::postEvent(device.notify, new MciNotifyEvent(code, device.id));
    device.notify = nullptr;
}

// Undoes Prepare from whatever point it reached: parts that were not made are null and skipped.
void GstMciDevices::Teardown(Device& device) {
    if (device.pipeline) {
        // Copied out of the device, because the release may run on another thread after the Device
        // is gone.
        GstElement* pipeline = device.pipeline;
        device.pipeline = nullptr;
        const auto release = [pipeline](Shared& shared) {
            // Setting NULL joins the streaming threads: nothing calls back after this.
            gst_element_set_state(pipeline, GST_STATE_NULL);
            GstBus* bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            // Null when Prepare stopped before it had a sink.
            if (shared.audioSink) gst_object_unref(shared.audioSink);
            shared.audioSink = nullptr;
            gst_object_unref(pipeline);
        };
        if (device.stuck) {
            // A streaming thread that did not answer may never stop: leave the
            // pipeline to a thread of its own rather than block the UI on it.
            {
                // The lock waits for a Post in progress; later ones find no owner and delete their
                // event.
                std::lock_guard<std::mutex> lock(device.shared->mutex);
                device.shared->owner = nullptr;
            }
            // The copied shared_ptr keeps Shared alive for the callbacks until the pipeline has
            // stopped, however long that takes.
            std::thread([release, shared = device.shared] { release(*shared); }).detach();
            device.stuck = false;
        } else {
            release(*device.shared);
        }
    }
    if (device.window) {
        // Cut off first, so that closing the window cannot call Stop for a device being taken
        // down.
        device.window->disconnect(this);
        device.window->hide();
        // Deleted later, in case the call came from within the window's own event handling.
        device.window->deleteLater();
        device.window = nullptr;
    }
}

// Goes from the cheapest check to the dearest, and sets id only on success, when the device enters
// the map.
MciError GstMciDevices::Open(const MciOpenParams& params, MciDeviceId& id) {
    id = 0;
    const MciDeviceType type = ParseMciDeviceType(params.deviceType);
    if (type == MciDeviceType::None) return MciError::NoDeviceType;
    if (type == MciDeviceType::Unknown) return MciError::UnknownDeviceType;
    if (const MciError fileError = CheckFile(params.elementName); fileError != MciError::None) return fileError;

    std::string soundFont;
    // Looked for before any pipeline is built, so a missing SoundFont gets its own error.
    if (type == MciDeviceType::Sequencer) {
        soundFont = FindSoundFont(m_options.soundFontDirs);
        if (soundFont.empty()) return MciError::NoSoundFont;
    }
    if (!GstReady()) return MciError::DeviceError;

    auto device = std::make_unique<Device>();
    device->type = type;
    device->windowStyle = params.windowStyle;
    device->parent = params.parentWindow;
    device->id = NextFreeId();
    if (device->id == 0) return MciError::DeviceError;
    // Each attempt needs a new Shared: an error recorded by the first would fail the second at
    // once, and the new serial makes the first one's queued events find no device.
    const auto fresh = [&] {
        device->shared = std::make_shared<Shared>();
        device->shared->owner = this;
        device->shared->serial = ++m_lastSerial;
        device->shared->soundFont = soundFont;
    };
    fresh();
    MciError error = Prepare(*device, params, false);
    const bool video = type == MciDeviceType::AviVideo || type == MciDeviceType::MpegVideo;
    if (error == MciError::NoOutputDevice && video) {
        // With no sound output a video still shows its pictures, without
        // its sound (as other players do): try again without sound.
        Teardown(*device);
        fresh();
        error = Prepare(*device, params, true);
    }
    if (error != MciError::None) {
        Teardown(*device);
        return error;
    }
    id = device->id;
    // Events posted during Prepare are still queued, so they find the device in the map; this is
    // how the first picture reaches the window.
    m_devices.emplace(id, std::move(device));
    return MciError::None;
}

// Builds the pipeline and brings it to PAUSED. On an error it returns with the device half built,
// and the caller must run Teardown.
MciError GstMciDevices::Prepare(Device& device, const MciOpenParams& params, bool withoutSound) {
    Shared& shared = *device.shared;
    device.pipeline = gst_element_factory_make("playbin", nullptr);
    if (!device.pipeline) return MciError::DeviceError;
    // A new element's reference is floating; this makes it ours, and Teardown gives it back.
    gst_object_ref_sink(device.pipeline);

    gchar* uri = gst_filename_to_uri(params.elementName.c_str(), nullptr);
    if (!uri) return MciError::FileNotFound;
    g_object_set(device.pipeline, "uri", uri, nullptr);
    g_free(uri);

    const bool video = device.type == MciDeviceType::AviVideo || device.type == MciDeviceType::MpegVideo;
    // A video gets 0x613 and sound alone 0x12; leaving out the sound turns 0x613 into 0x611.
    guint flags = video ? (kPlayVideo | kPlayAudio | kPlaySoftVolume | kPlayDeinterlace | kPlaySoftColorBalance)
                        : (kPlayAudio | kPlaySoftVolume);
    if (withoutSound) flags &= ~kPlayAudio;
    g_object_set(device.pipeline, "flags", flags, nullptr);

    // Without sound a fake sink is set as well, so that playbin has no reason to open a real
    // output.
    GstElement* audioSink = MakeAudioSink(withoutSound ? std::string("fakesink") : m_options.audioSink);
    if (!audioSink) return MciError::NoOutputDevice;
    // A reference of our own, so MapGstError can compare against the sink as long as the callbacks
    // run. It is set before the pipeline starts, hence read without the mutex.
    shared.audioSink = GST_ELEMENT(gst_object_ref(audioSink));
    g_object_set(device.pipeline, "audio-sink", audioSink, nullptr);

    if (video) {
        // A window needs a QApplication; under a plain QCoreApplication the pictures go to a fake
        // sink.
        device.usesWindow = m_options.videoWindows && qobject_cast<QApplication*>(QCoreApplication::instance());
        GstElement* videoSink = nullptr;
        if (device.usesWindow) {
            videoSink = gst_element_factory_make("appsink", nullptr);
            if (videoSink) {
                GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
                // BGRx is the one format FrameToImage takes. The appsink sends its signals only
                // when told to, sync shows pictures on time, and two buffers bound what waits in
                // it.
                g_object_set(videoSink, "caps", caps, "emit-signals", TRUE, "sync", TRUE, "max-buffers", 2u,
                             nullptr);
                gst_caps_unref(caps);
                g_signal_connect(videoSink, "new-preroll", G_CALLBACK(OnNewPreroll), &shared);
                g_signal_connect(videoSink, "new-sample", G_CALLBACK(OnNewSample), &shared);
            }
        }
        // Also reached when no appsink can be made. The fake sink needs sync set, or a video
        // without sound would rush through at full speed.
        if (!videoSink) {
            device.usesWindow = false;
            videoSink = gst_element_factory_make("fakesink", nullptr);
            if (videoSink) g_object_set(videoSink, "sync", TRUE, nullptr);
        }
        if (!videoSink) return MciError::DeviceError;
        g_object_set(device.pipeline, "video-sink", videoSink, nullptr);
    }
    // Connected before the state change, as playbin makes its decoders during preroll.
    g_signal_connect(device.pipeline, "element-setup", G_CALLBACK(OnElementSetup), &shared);

    GstBus* bus = gst_element_get_bus(device.pipeline);
    // In place before the pipeline starts, so no early error is missed.
    gst_bus_set_sync_handler(bus, OnBusMessage, &shared, nullptr);
    gst_object_unref(bus);

    // Preroll: the file is read, decoders are found and the sinks hold their
    // first buffer, so whatever keeps it from playing shows here.
    // An error in a streaming thread does not always fail the state change,
    // so the wait also ends as soon as one is reported.
    GstStateChangeReturn ret = gst_element_set_state(device.pipeline, GST_STATE_PAUSED);
    // The clock counts microseconds, so a timeout of 10000 ms adds 10000000; the product is made
    // in 64 bits.
    const gint64 deadline = g_get_monotonic_time() + gint64(m_options.openTimeoutMs) * 1000;
    while (ret == GST_STATE_CHANGE_ASYNC && shared.Error() == MciError::None) {
        const gint64 left = deadline - g_get_monotonic_time();
        // Waits in slices of at most 20 ms, so an error recorded meanwhile is noticed soon. Past
        // the deadline the clamp gives 0: one last look without waiting, then the loop ends.
        ret = gst_element_get_state(device.pipeline, nullptr, nullptr,
                                    static_cast<GstClockTime>(std::clamp<gint64>(left, 0, 20000)) * GST_USECOND);
        if (left <= 0) break;
    }
    // Asked before the state result, since a recorded error says more than a bare failure.
    if (const MciError error = shared.Error(); error != MciError::None) return error;
    if (ret == GST_STATE_CHANGE_FAILURE) return MciError::UnsupportedFile;
    if (ret == GST_STATE_CHANGE_ASYNC) {
        // Stopping this pipeline could block too, so Teardown must leave it to another thread.
        device.stuck = true;
        return StalledPrerollError(device.pipeline);
    }

    gint audioStreams = 0;
    gint videoStreams = 0;
    g_object_get(device.pipeline, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    // Only a video that has sound to leave out is marked; a silent film is not.
    device.silenced = withoutSound && audioStreams > 0;
    // A sound device needs a sound stream. A video device takes a file with either kind, but gets
    // a window only when there are pictures.
    if (!video && audioStreams == 0) return MciError::UnsupportedFile;
    if (video && audioStreams == 0 && videoStreams == 0) return MciError::UnsupportedFile;
    // Can be told only after preroll, when the automatic sink has chosen its output. It applies to
    // that sink alone: one named in the options is taken as it is.
    if (audioStreams > 0 && !withoutSound && m_options.audioSink.empty() && AutoSinkFellBackToFake(shared.audioSink)) {
        return MciError::NoOutputDevice;
    }

    if (device.usesWindow && videoStreams > 0) {
        // Cuts the bytes after the last slash, then decodes them: "/films/a.avi" gives "a.avi".
        // Without a slash lastIndexOf gives -1 and the whole name is kept.
        const QByteArray path = QByteArray::fromStdString(params.elementName);
        QString fileName = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
        if (device.silenced) fileName += QStringLiteral(" (音声なし)");
        // Owned by the parent window (the panel): a transient of it.
        auto* window = new CMciVideoWnd(fileName, device.parent ? device.parent->window() : nullptr);
        device.window = window;
        // The slot captures the id and not the device, so that Stop looks the device up anew.
        const MciDeviceId id = device.id;
        connect(window, &CMciVideoWnd::closedByUser, this, [this, id] { Stop(id); });
        // With other styles the window stays hidden until the first Play shows it.
        if (device.windowStyle == MciWindowStyle::OverlappedVisible) window->show();
    }
    return MciError::None;
}

MciError GstMciDevices::Play(MciDeviceId id, QObject* notify) {
    Device* device = Find(id);
    if (!device) return MciError::InvalidDeviceId;
    if (device->playing) return MciError::DeviceBusy;
    // An error that came after opening, even while nothing played, is reported here.
    if (const MciError error = device->shared->Error(); error != MciError::None) return error;

    // Raised before the seek and the start, so that whatever this play reports carries the new
    // number and anything older is stale.
    ++device->shared->generation;
    // After a finished play the pipeline stands at its end and would finish again at once. After a
    // Stop there is no seek, so the sound or film goes on from where it was paused.
    if (device->atEnd) {
        gst_element_seek_simple(device->pipeline, GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
        device->atEnd = false;
    }
    if (device->window && !device->window->isVisible()) device->window->show();
    // On failure neither playing nor notify is set: the caller learns of it from the return value
    // and gets no notice.
    if (gst_element_set_state(device->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const MciError error = device->shared->Error();
        return error != MciError::None ? error : MciError::DeviceError;
    }
    // Setting this after the start loses nothing, since an early end or error is a queued event
    // that this thread handles only later.
    device->playing = true;
    device->notify = notify;
    return MciError::None;
}

MciError GstMciDevices::Stop(MciDeviceId id) {
    Device* device = Find(id);
    if (!device) return MciError::InvalidDeviceId;
    // Stopping an idle device succeeds and sends no notice.
    if (!device->playing) return MciError::None;
    ++device->shared->generation;  // what the pipeline reports from now on is stale
    // Pausing may finish later on the streaming threads; the wait is bounded so that the UI does
    // not hang. When it runs out, the device is marked and Teardown will not wait for it.
    if (gst_element_set_state(device->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC &&
        gst_element_get_state(device->pipeline, nullptr, nullptr,
                              static_cast<GstClockTime>(m_options.stopTimeoutMs) * GST_MSECOND) ==
            GST_STATE_CHANGE_ASYNC) {
        device->stuck = true;
    }
    PostNotice(*device, MciNotifyCode::Aborted);
    return MciError::None;
}

MciError GstMciDevices::Close(MciDeviceId id) {
    const auto it = m_devices.find(id);
    if (it == m_devices.end()) return MciError::InvalidDeviceId;
    Device& device = *it->second;
    // The notice is posted before the device goes, while its id and receiver are still known.
    if (device.playing) PostNotice(device, MciNotifyCode::Aborted);
    Teardown(device);
    // Last, because device refers into the map entry that this destroys.
    m_devices.erase(it);
    return MciError::None;
}

void GstMciDevices::customEvent(QEvent* event) {
    if (event->type() != BusEvent::eventType()) return;
    const auto* bus = static_cast<BusEvent*>(event);
    // Also null for events of a first attempt that Open gave up.
    Device* device = FindSerial(bus->serial());
    if (!device) return;  // closed since
    switch (bus->notice()) {
    case BusNotice::Frame: {
        QImage frame;
        {
            std::lock_guard<std::mutex> lock(device->shared->mutex);
            // Taking the picture and clearing framePending under one lock means the next picture
            // posts a new event. The window is updated after the unlock, so drawing does not hold
            // up a streaming thread.
            frame = std::move(device->shared->frame);
            device->shared->frame = QImage();
            device->shared->framePending = false;
        }
        if (device->window && !frame.isNull()) device->window->SetFrame(frame);
        break;
    }
    case BusNotice::EndOfStream:
        // An example: a play has generation 3 and Stop raises it to 4. An end stamped 3 that was
        // already queued is dropped here, so the receiver does not get Successful after Aborted.
        if (bus->generation() != device->shared->generation.load() || !device->playing) break;
        device->atEnd = true;
        // Hold the last frame and keep the position at the end.
        gst_element_set_state(device->pipeline, GST_STATE_PAUSED);
        PostNotice(*device, MciNotifyCode::Successful);
        break;
    case BusNotice::Error:
        // One fault can post several errors with the same generation; playing is false after the
        // first, so only one Failure goes out.
        if (bus->generation() != device->shared->generation.load() || !device->playing) break;
        gst_element_set_state(device->pipeline, GST_STATE_PAUSED);
        PostNotice(*device, MciNotifyCode::Failure);
        break;
    }
}

}  // namespace peekar
