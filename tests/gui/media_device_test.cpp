// The media device layer on real small files made at test time: a WAV and a
// MIDI file written byte by byte here, AVI files muxed by GStreamer. Sound goes
// to clocked fake sinks, so files take as long to play as they last.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <gst/gst.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "media/gst_mci_devices.h"
#include "media/mci_device.h"
#include "media/mci_video_wnd.h"
#include "media/midi_check.h"
#include "media/sound_font.h"
#include "media_files.h"

using namespace peekar;
using namespace media_test;

namespace {

// Records the completion notices it receives.
class NoticeReceiver : public QObject {
public:
    // Qt deletes a posted event once it is delivered, so the two values are copied out of it here
    // instead of keeping the event.
    struct Notice {
        MciNotifyCode code;
        MciDeviceId id;
    };
    // In order of arrival; the tests read both the count and the order, so entries are appended
    // and not removed.
    std::vector<Notice> notices;

protected:
    // Qt hands events of user-defined types to this handler. The type is compared first because
    // the static_cast that follows checks nothing by itself.
    void customEvent(QEvent* event) override {
        if (event->type() == MciNotifyEvent::eventType()) {
            const auto* notice = static_cast<MciNotifyEvent*>(event);
            notices.push_back({notice->code(), notice->deviceId()});
        }
    }
};

// Runs a gst-launch style pipeline that writes a file, to its end.
bool RunPipeline(const QString& description) {
    // gst_parse_launch can set the error and still return a partly built pipeline, so the error
    // path has to release both. The error alone decides failure: a pipeline returned with one is
    // not run.
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits for the end-of-stream message, as the AVI muxer completes its headers and index only
    // then; stopping earlier would leave an unfinished file. After 20 seconds without a message
    // the result is null, which counts as failure just like an error message.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline must be back in the NULL state before its last reference goes. This also closes
    // the output file, so a caller may read it as soon as this function returns.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// Reads the Linux procfs folder of the running process. Only the difference between two calls is
// of use, since the number includes whatever Qt, GStreamer and the test runner hold open
// themselves.
int OpenFileDescriptors() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

// Builds the parameters for Open with the path in the file system's own encoding, since
// elementName is a byte string. An empty path stays empty. The parent window is not set here; a
// test that needs one fills it in afterwards.
MciOpenParams Params(const std::string& type, const QString& path,
                     MciWindowStyle style = MciWindowStyle::DeviceDefault) {
    MciOpenParams params;
    params.deviceType = type;
    params.elementName = QFile::encodeName(path).toStdString();
    params.windowStyle = style;
    return params;
}

}  // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, which needs these declarations for enum
// columns. They have to stand outside any namespace, so the names are written in full.
Q_DECLARE_METATYPE(peekar::MciError)
Q_DECLARE_METATYPE(peekar::MciWindowStyle)
Q_DECLARE_METATYPE(peekar::MciDeviceType)

class MediaDeviceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before all other slots. The files it writes are shared by the tests,
    // which is why a failed check here keeps the rest from running.
    void initTestCase();

    // A slot ending in _data fills the table for the slot of the same name without the ending, and
    // that slot then runs once for each row.
    void deviceTypeNames_data();
    void deviceTypeNames();
    void errorTexts();
    void soundFontSearch();

    void playsToTheEnd_data();
    void playsToTheEnd();
    void replaysAfterTheEnd();
    void stopWhilePlaying();
    void closeWhilePlaying();
    void playWhilePlayingIsBusy();
    void unknownIds();

    void openErrors_data();
    void openErrors();
    void unplayableVideoFailsAlikeEveryTime_data();
    void unplayableVideoFailsAlikeEveryTime();
    void noSoundFont();
    void midiCheck_data();
    void midiCheck();
    void malformedMidiIsRefused_data();
    void malformedMidiIsRefused();
    void openTimeout();
    void noOutputDevice_data();
    void noOutputDevice();
    void systemOutputOrItsError();

    void videoWindows();
    void closingTheVideoWindowStops();

    void openCloseCycles();
    void corpusFilesOpen();

private:
    // Only joins the names and does not look at the disk, so it serves equally for files still to
    // be written and for names that must not exist.
    QString Data(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Removed with its contents when the test object is destroyed, so the tests leave their files
    // behind in it.
    QTemporaryDir m_dir;
    // The common starting point for the tests. One that needs other settings changes its own copy,
    // so that the change does not reach the tests run after it.
    GstMciOptions m_options = GstMciOptions::FakeSinks();
};

void MediaDeviceTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Has to come before RunPipeline, which uses GStreamer directly rather than through the device
    // layer.
    gst_init(nullptr, nullptr);
    QVERIFY(WriteFile(Data("short.wav"), MakeWav(300)));
    QVERIFY(WriteFile(Data("long.wav"), MakeWav(4000)));
    QVERIFY(WriteFile(Data("note.mid"), MakeMidi()));
    // 4096 equal bytes form no header of any known kind, yet the file is not empty; empty.wav
    // covers that case separately.
    QVERIFY(WriteFile(Data("garbage.wav"), QByteArray(4096, '\x5A')));
    QVERIFY(WriteFile(Data("empty.wav"), QByteArray()));
    // A folder with a sound file's name: it exists but cannot be read as a file. Being empty, it
    // also serves as a SoundFont folder without a font.
    QVERIFY(QDir(m_dir.path()).mkdir("folder.wav"));
    // 0.5 s of 64x48 colour bars with a tone, and a silent one for the
    // device that plays sound only.
    QVERIFY(RunPipeline(QStringLiteral(
        "avimux name=m ! filesink location=\"%1\" "
        "videotestsrc num-buffers=5 ! video/x-raw,format=I420,width=64,height=48,framerate=10/1 ! m. "
        "audiotestsrc num-buffers=4 samplesperbuffer=1000 ! audio/x-raw,format=S16LE,rate=8000,channels=1 ! m.")
                            .arg(Data("clip.avi"))));
    // Five frames at 10 a second last 0.5 s, the same as the sound in clip.avi: 4 buffers of 1000
    // samples at 8000 a second. This file has no audio stream at all, rather than a quiet one.
    QVERIFY(RunPipeline(QStringLiteral(
        "videotestsrc num-buffers=5 ! video/x-raw,format=I420,width=64,height=48,framerate=10/1 ! avimux ! "
        "filesink location=\"%1\"")
                            .arg(Data("silent.avi"))));
    // Only a warning, because the WAV and AVI cases need no font and should still run on such a
    // machine.
    if (FindSoundFont(m_options.soundFontDirs).empty()) {
        qWarning("no SoundFont installed: the MIDI cases will fail (timgm6mb-soundfont)");
    }
}

// Names match as a whole and without regard to case. Neither a leading part of a name nor a name
// with a space after it is accepted.
void MediaDeviceTest::deviceTypeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<MciDeviceType>("type");
    QTest::newRow("as the table writes it") << "WaveAudio" << MciDeviceType::WaveAudio;
    QTest::newRow("upper") << "SEQUENCER" << MciDeviceType::Sequencer;
    QTest::newRow("lower") << "avivideo" << MciDeviceType::AviVideo;
    QTest::newRow("mixed") << "mpegVideo" << MciDeviceType::MpegVideo;
    // An empty name is kept apart from an unrecognised one, because Open reports the two with
    // different errors: NoDeviceType and UnknownDeviceType.
    QTest::newRow("empty") << "" << MciDeviceType::None;
    QTest::newRow("other device") << "CDAudio" << MciDeviceType::Unknown;
    QTest::newRow("prefix only") << "Wave" << MciDeviceType::Unknown;
    QTest::newRow("trailing space") << "WaveAudio " << MciDeviceType::Unknown;
}

void MediaDeviceTest::deviceTypeNames() {
    QFETCH(QString, name);
    QFETCH(MciDeviceType, type);
    QCOMPARE(ParseMciDeviceType(name.toStdString()), type);
}

// Walks the enum by number from InvalidDeviceId to DeviceError, so the codes between them must
// stay without gaps. A new error added after DeviceError would not be checked until the loop's end
// is moved.
void MediaDeviceTest::errorTexts() {
    std::set<std::string> seen;
    for (int code = static_cast<int>(MciError::InvalidDeviceId); code <= static_cast<int>(MciError::DeviceError);
         ++code) {
        const std::string text = MciGetErrorString(static_cast<MciError>(code));
        const QString shown = QString::fromStdString(text);
        QVERIFY2(!shown.isEmpty(), qPrintable(QString::number(code)));
        // The length is taken from the QString, so it counts UTF-16 units and not the bytes of the
        // UTF-8 text, where a Japanese character usually takes three.
        QVERIFY2(shown.size() <= 199, qPrintable(shown));
        // insert returns false in its second member when the text is already in the set, so two
        // errors sharing one text fail here.
        QVERIFY2(seen.insert(text).second, qPrintable(shown));  // every error says something different
    }
}

// Folders are tried in the order given and the first with a usable font wins; names matter only
// within one folder. Folders that do not exist are passed over.
void MediaDeviceTest::soundFontSearch() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkpath("a") && dir.mkpath("b") && dir.mkpath("c"));
    QVERIFY(WriteFile(root.filePath("a/empty.sf2"), QByteArray()));  // unusable
    // zeta.sf2 is written before alpha.sf2, so taking the file that was created first would give
    // the wrong answer.
    QVERIFY(WriteFile(root.filePath("b/zeta.sf2"), "RIFF"));
    QVERIFY(WriteFile(root.filePath("b/alpha.sf2"), "RIFF"));
    // Within its folder this name is preferred over aaa.sf2, although that one sorts first.
    QVERIFY(WriteFile(root.filePath("c/default-GM.sf2"), "RIFF"));
    QVERIFY(WriteFile(root.filePath("c/aaa.sf2"), "RIFF"));
    const std::string a = QFile::encodeName(root.filePath("a")).toStdString();
    const std::string b = QFile::encodeName(root.filePath("b")).toStdString();
    const std::string c = QFile::encodeName(root.filePath("c")).toStdString();
    const std::string missing = QFile::encodeName(root.filePath("missing")).toStdString();

    // The missing folder and the one with only an empty file are skipped, then b wins with its
    // first name in order. The preferred default-GM.sf2 in c does not count, because c comes later
    // in the list.
    QCOMPARE(FindSoundFont({missing, a, b, c}), b + "/alpha.sf2");
    QCOMPARE(FindSoundFont({c, b}), c + "/default-GM.sf2");
    // An empty string means that no font was found, and an empty list of folders gives the same
    // result.
    QCOMPARE(FindSoundFont({a, missing}), std::string());
    QCOMPARE(FindSoundFont({}), std::string());
}

void MediaDeviceTest::playsToTheEnd_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    // Whether the device must have a video window. It depends on the file's pictures and the
    // device, not on sound: silent.avi has a window too.
    QTest::addColumn<bool>("video");
    QTest::newRow("WAV") << "WaveAudio" << "short.wav" << false;
    QTest::newRow("MIDI") << "Sequencer" << "note.mid" << false;
    QTest::newRow("AVI") << "AVIVideo" << "clip.avi" << true;
    QTest::newRow("video without sound") << "MPEGVideo" << "silent.avi" << true;
}

// The whole life of a device: open, play, one Successful notice, close. Play returns at once and
// the end is learned only from the notice, so the event loop has to run in between.
void MediaDeviceTest::playsToTheEnd() {
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(bool, video);
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params(type.toStdString(), Data(file.toLatin1())), id), MciError::None);
    // Zero stands for no device, and a valid id fits in 16 bits.
    QVERIFY(id != 0 && id < 0x10000);
    QCOMPARE(devices.OpenCount(), 1);
    QCOMPARE(devices.VideoWindow(id) != nullptr, video);

    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    // QTRY runs the event loop while it waits, which is what delivers the posted notice. The sinks
    // keep to the clock, so the wait includes the real playing time.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.notices.size(), std::size_t(1), 15000);
    QCOMPARE(receiver.notices[0].code, MciNotifyCode::Successful);
    QCOMPARE(receiver.notices[0].id, id);
    if (video) QVERIFY(devices.VideoWindow(id)->FramesShown() > 0);

    QCOMPARE(devices.Close(id), MciError::None);
    QCOMPARE(devices.OpenCount(), 0);
    // Lets any notice posted by Close arrive before the last check. A device that has already
    // reported its end must not send an Aborted notice as well.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.notices.size(), std::size_t(1));
}

// A device that reached its end stays open and accepts Play again without a new Open. The round
// number doubles as the total of notices expected: one after the first play, two after the second.
void MediaDeviceTest::replaysAfterTheEnd() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params("WaveAudio", Data("short.wav")), id), MciError::None);
    for (std::size_t round = 1; round <= 2; ++round) {
        QCOMPARE(devices.Play(id, &receiver), MciError::None);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.notices.size(), round, 10000);
        QCOMPARE(receiver.notices.back().code, MciNotifyCode::Successful);
    }
    QCOMPARE(devices.Close(id), MciError::None);
}

// Uses long.wav so that the file is still playing when Stop is called; with a short one the notice
// could be Successful instead.
void MediaDeviceTest::stopWhilePlaying() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params("waveaudio", Data("long.wav")), id), MciError::None);
    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    QTest::qWait(100);
    QCOMPARE(devices.Stop(id), MciError::None);
    // The notice is posted, not sent: it arrives through the event loop.
    QVERIFY(receiver.notices.empty());
    QTRY_COMPARE(receiver.notices.size(), std::size_t(1));
    QCOMPARE(receiver.notices[0].code, MciNotifyCode::Aborted);
    QCOMPARE(receiver.notices[0].id, id);

    // A stopped device stays open; stopping again does nothing.
    QCOMPARE(devices.OpenCount(), 1);
    // This stop returns None but must not post a notice. The later check shows it: after the next
    // play and stop the total has to be 2, and an extra notice here would make it 3.
    QCOMPARE(devices.Stop(id), MciError::None);
    // Playing on continues from where it stopped and still ends with a notice.
    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    QCOMPARE(devices.Stop(id), MciError::None);
    QTRY_COMPARE(receiver.notices.size(), std::size_t(2));
    QCOMPARE(receiver.notices[1].code, MciNotifyCode::Aborted);
    QCOMPARE(devices.Close(id), MciError::None);
    // Gives a surplus notice time to arrive, so the unchanged count after Close means something.
    QTest::qWait(50);
    QCOMPARE(receiver.notices.size(), std::size_t(2));
}

// Closing counts as an abort of the running play. The device is gone and the count is 0 before the
// notice arrives, so a receiver has to expect notices for an id that is no longer valid.
void MediaDeviceTest::closeWhilePlaying() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params("Sequencer", Data("note.mid")), id), MciError::None);
    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    QCOMPARE(devices.Close(id), MciError::None);
    QCOMPARE(devices.OpenCount(), 0);
    QTRY_COMPARE(receiver.notices.size(), std::size_t(1));
    QCOMPARE(receiver.notices[0].code, MciNotifyCode::Aborted);
    QCOMPARE(receiver.notices[0].id, id);
    // The id became invalid with the first Close, so closing twice gives an error instead of being
    // ignored as a second Stop is.
    QCOMPARE(devices.Close(id), MciError::InvalidDeviceId);
}

void MediaDeviceTest::playWhilePlayingIsBusy() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params("WaveAudio", Data("long.wav")), id), MciError::None);
    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    // The refused call must leave the running play as it is. It must not earn a notice of its own
    // either, though it names the same receiver.
    QCOMPARE(devices.Play(id, &receiver), MciError::DeviceBusy);
    QCOMPARE(devices.Stop(id), MciError::None);
    QTRY_COMPARE(receiver.notices.size(), std::size_t(1));
    QTest::qWait(50);
    QCOMPARE(receiver.notices.size(), std::size_t(1));  // one play, one notice
    QCOMPARE(devices.Close(id), MciError::None);
}

void MediaDeviceTest::unknownIds() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params("WaveAudio", Data("short.wav")), id), MciError::None);
    // Zero is the value for no device, id + 1 is next to a live one, and 0xFFFF is the highest id
    // that fits in 16 bits. None of these calls may touch the one device that is open.
    for (MciDeviceId other : {MciDeviceId(0), id + 1, MciDeviceId(0xFFFF)}) {
        QCOMPARE(devices.Play(other, &receiver), MciError::InvalidDeviceId);
        QCOMPARE(devices.Stop(other), MciError::InvalidDeviceId);
        QCOMPARE(devices.Close(other), MciError::InvalidDeviceId);
    }
    QCOMPARE(devices.OpenCount(), 1);
    QCOMPARE(devices.Close(id), MciError::None);
    // An id that was valid a moment ago is treated like one that never existed.
    QCOMPARE(devices.Play(id, &receiver), MciError::InvalidDeviceId);
    QVERIFY(receiver.notices.empty());
}

void MediaDeviceTest::openErrors_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<MciError>("error");
    // The file itself is good in this row and the next, so the error can come only from the device
    // type.
    QTest::newRow("no line in the table") << "" << "short.wav" << MciError::NoDeviceType;
    QTest::newRow("a device we do not have") << "CDAudio" << "short.wav" << MciError::UnknownDeviceType;
    QTest::newRow("missing file") << "WaveAudio" << "nowhere.wav" << MciError::FileNotFound;
    QTest::newRow("missing folder") << "WaveAudio" << "nowhere/short.wav" << MciError::FileNotFound;
    QTest::newRow("empty path") << "WaveAudio" << "" << MciError::FileNotFound;
    // The path exists, so this is not FileNotFound. It differs from garbage too: a folder cannot
    // be read at all, while garbage can be read but not played.
    QTest::newRow("a folder") << "WaveAudio" << "folder.wav" << MciError::UnreadableFile;
    QTest::newRow("garbage") << "WaveAudio" << "garbage.wav" << MciError::UnsupportedFile;
    // An empty file can be read, so it counts as unsupported and not as unreadable.
    QTest::newRow("zero bytes") << "WaveAudio" << "empty.wav" << MciError::UnsupportedFile;
    QTest::newRow("garbage for the sequencer") << "Sequencer" << "garbage.wav" << MciError::UnsupportedFile;
    QTest::newRow("garbage for video") << "AVIVideo" << "garbage.wav" << MciError::UnsupportedFile;
    // The file is a good AVI but has no audio stream, which leaves the sound device nothing to
    // play.
    QTest::newRow("video for the sound device") << "WaveAudio" << "silent.avi" << MciError::UnsupportedFile;
}

void MediaDeviceTest::openErrors() {
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(MciError, error);
    GstMciDevices devices(m_options);
    // Any value but zero will do: the check after the failed Open then shows that Open itself
    // cleared the id.
    MciDeviceId id = 77;
    // Data with an empty name would point to the temporary folder itself and turn the empty path
    // case into the folder case.
    const QString path = file.isEmpty() ? QString() : Data(file.toLatin1());
    QCOMPARE(devices.Open(Params(type.toStdString(), path), id), error);
    QCOMPARE(id, MciDeviceId(0));
    QCOMPARE(devices.OpenCount(), 0);
    QVERIFY(!MciGetErrorString(error).empty());
}

// A video that cannot be played gives "cannot play" every time it is opened,
// as continuous play opens it again and again; never the time-out text. Two
// kinds: a codec no decoder knows (the preroll fails at once), and raw
// 8-bit palette video with MS ADPCM sound, whose video stream no converter
// takes: there the preroll fails in most runs but in some stalls with the
// sound prerolled, and it is the wait's end that must still say why.
void MediaDeviceTest::unplayableVideoFailsAlikeEveryTime_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("windows");
    QTest::newRow("unknown codec, fake sinks") << "unknown-codec.avi" << false;
    // pal8 is not a file name but a key: the test takes it to mean the AVI from the test data
    // folder instead of one it makes itself.
    QTest::newRow("palette video, fake sinks") << "pal8" << false;
    // The same file with default options in place of the fake sinks, as the result must not depend
    // on which sinks are used.
    QTest::newRow("palette video, window and system sound") << "pal8" << true;
}

void MediaDeviceTest::unplayableVideoFailsAlikeEveryTime() {
    QFETCH(QString, file);
    QFETCH(bool, windows);
    QString path = QStringLiteral(PEEKAR_TEST_DATA_DIR "/media/raw-pal8-msadpcm.avi");
    if (file != QLatin1String("pal8")) {
        path = Data("unknown-codec.avi");
        QVERIFY(RunPipeline(QStringLiteral(
            "videotestsrc num-buffers=20 ! video/x-raw,format=I420,width=64,height=48,framerate=10/1 ! "
            "jpegenc ! avimux ! filesink location=\"%1\"")
                                .arg(path)));
        // Turns a valid Motion JPEG file into one with an unknown codec by changing only its codec
        // names. The QFile is local to this block, so the changes are flushed and the file is
        // closed before a device opens it.
        QFile avi(path);
        QVERIFY(avi.open(QIODevice::ReadWrite));
        QByteArray bytes = avi.readAll();
        // Makes sure that the replacement hits exactly the two header fields. A third match would
        // lie elsewhere in the file, and fewer would mean that the muxer writes its headers
        // differently.
        QCOMPARE(bytes.count("MJPG"), 2);  // the stream header's handler and the format's codec
        // Both names have four bytes, so the chunk sizes and offsets in the file stay right.
        bytes.replace("MJPG", "XQZW");
        // readAll left the position at the end; without going back, the changed copy would be
        // appended and the original headers would still be read.
        avi.seek(0);
        avi.write(bytes);
    }
    GstMciOptions options = windows ? GstMciOptions() : m_options;
    // Limits what a stalled preroll can cost: 40 opens of at most about 1.5 s each come to a
    // minute.
    options.openTimeoutMs = 1500;
    GstMciDevices devices(options);
    // Counts the results by error instead of stopping at the first wrong one, because the stall
    // appears only in some runs. A missing key starts at 0.
    QMap<MciError, int> outcomes;
    for (int i = 0; i < 40; ++i) {
        MciDeviceId id = 0;
        ++outcomes[devices.Open(Params("AVIVideo", path), id)];
        // Closes a device that opened against expectation, so that it cannot influence the opens
        // after it.
        if (id != 0) devices.Close(id);
    }
    QCOMPARE(outcomes.value(MciError::UnsupportedFile), 40);
}

void MediaDeviceTest::noSoundFont() {
    GstMciOptions options = m_options;
    // Replaces the whole list of folders, so the fonts installed on the system are out of reach.
    // The folder exists but is empty.
    options.soundFontDirs = {QFile::encodeName(m_dir.filePath("folder.wav")).toStdString()};
    GstMciDevices devices(options);
    MciDeviceId id = 0;
    // The lack of a font is reported by Open and not left for Play to find.
    QCOMPARE(devices.Open(Params("Sequencer", Data("note.mid")), id), MciError::NoSoundFont);
    QCOMPARE(devices.OpenCount(), 0);
    // Sound that needs no synthesiser still plays.
    QCOMPARE(devices.Open(Params("WaveAudio", Data("short.wav")), id), MciError::None);
    QCOMPARE(devices.Close(id), MciError::None);
}

void MediaDeviceTest::midiCheck_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Held as an int because MidiCheck has no metatype declaration here; the test casts its own
    // result in the same way.
    QTest::addColumn<int>("result");
    const int notMidi = static_cast<int>(MidiCheck::NotMidi);
    const int playable = static_cast<int>(MidiCheck::Playable);
    const int damaged = static_cast<int>(MidiCheck::Damaged);
    // The end-of-track event: delta time 0, the meta event FF 2F, and a data length of 0.
    const QByteArray eot = Bytes({0x00, 0xFF, 0x2F, 0x00});
    QTest::newRow("one note") << MakeMidi() << playable;
    // After the note 90 3C 64 and the delta 60, the bytes 3C 00 have no status of their own and
    // reuse 90. Velocity 0 ends the note.
    QTest::newRow("running status") << MakeMidi(Bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00}) + eot) << playable;
    // The text event FF 01 with one byte of data stands between the note and its end. The check
    // keeps the status 90 across it, so 3C 00 is still read as a note.
    QTest::newRow("running status across a meta event")
        << MakeMidi(Bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 'x', 0x60, 0x3C, 0x00}) + eot) << playable;
    // The 03 after F0 is the length of what follows: 7E 09 F7, with the closing F7 counted in.
    QTest::newRow("system exclusive") << MakeMidi(Bytes({0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7}) + eot) << playable;
    // The longest delta allowed: each byte gives 7 bits and the last has its top bit clear, so FF
    // FF FF 7F is 0x0FFFFFFF.
    QTest::newRow("four-byte delta") << MakeMidi(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}) + eot) << playable;
    // A track may simply run out as long as it does so between two events. Compare the note cut
    // short below, which is damaged.
    QTest::newRow("no end-of-track event") << MakeMidi(Bytes({0x00, 0x90, 0x3C, 0x64})) << playable;
    // Reading stops at the end-of-track event, so even F4, which is refused inside a track, does
    // no harm after it.
    QTest::newRow("bytes after end of track") << MakeMidi(eot + Bytes({0xF4, 0xF4})) << playable;
    QTest::newRow("unknown chunk after the track") << MakeMidi() + "XTRA" + Bytes({0, 0, 0, 2, 1, 2}) << playable;
    // The RIFF length is left at 0 and the file must still count as playable.
    QByteArray rmid = "RIFF" + Bytes({0, 0, 0, 0}) + "RMID" + "data";
    const QByteArray smf = MakeMidi();
    // RIFF lengths have their low byte first, unlike those in the MIDI file inside. Only two bytes
    // are filled in, which is enough for content below 65536 bytes.
    rmid += Bytes({int(smf.size() & 0xFF), int(smf.size() >> 8), 0, 0}) + smf;
    QTest::newRow("RIFF RMID") << rmid << playable;
    // System messages that have no place in a MIDI file's track. F0, F7 and FF are left out
    // because they do have a meaning there. Each row puts the status after a delta of 0, with a
    // proper note behind it.
    for (int status : {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0xFA, 0xFE}) {
        QTest::addRow("status %X in a track", status)
            << MakeMidi(Bytes({0x00, status, 0x00, 0x90, 0x3C, 0x64}) + eot) << damaged;
    }
    // 3C has its top bit clear and so is a data byte, but no earlier event in the track supplies a
    // status for it.
    QTest::newRow("data with no status") << MakeMidi(Bytes({0x00, 0x3C, 0x64}) + eot) << damaged;
    // The second data byte of the note is 90. Data bytes stay below 80, so this is a status in the
    // wrong place.
    QTest::newRow("status byte as data") << MakeMidi(Bytes({0x00, 0x90, 0x3C, 0x90}) + eot) << damaged;
    // The first four bytes all have the top bit set, which asks for a fifth, and a delta may have
    // at most four.
    QTest::newRow("five-byte delta") << MakeMidi(Bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64})) << damaged;
    // The text event claims 7F, that is 127, bytes of data while only one is left in the track.
    QTest::newRow("meta event past the track") << MakeMidi(Bytes({0x00, 0xFF, 0x01, 0x7F, 'x'})) << damaged;
    QTest::newRow("note cut short") << MakeMidi(Bytes({0x00, 0x90, 0x3C})) << damaged;
    QByteArray longTrack = MakeMidi();
    // The header takes 14 bytes, the track's name the next 4, and its length bytes 18 to 21 with
    // the high byte first. Byte 21 is thus the lowest one, and 0x40 raises it to 64.
    longTrack[21] = static_cast<char>(0x40);  // the track claims more bytes than the file has
    QTest::newRow("track longer than the file") << longTrack << damaged;
    // The first 14 bytes are the complete header, so what is lacking here is the track.
    QTest::newRow("header only") << MakeMidi().left(14) << damaged;
    // The header gives its own length as 2 where the format needs 6.
    QTest::newRow("short header") << QByteArray("MThd") + Bytes({0, 0, 0, 2, 0, 0}) << damaged;
    // This also begins with RIFF, but its form is WAVE and not RMID, so it is no MIDI file at all
    // rather than a damaged one.
    QTest::newRow("wave file") << MakeWav(10) << notMidi;
    QTest::newRow("empty") << QByteArray() << notMidi;
}

void MediaDeviceTest::midiCheck() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    // The bytes are viewed as unsigned, because status bytes are 80 and above and would be
    // negative as a signed char. The size is passed along since the data contains zeros.
    const ByteSpan span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(static_cast<int>(CheckMidiFile(span)), result);
}

void MediaDeviceTest::malformedMidiIsRefused_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("sequencer") << "Sequencer";
    // The contents decide here and not the device type: GStreamer would recognise the MIDI data
    // behind the sound device too, so the check has to cover both ways in.
    QTest::newRow("a MIDI file named as a sound") << "WaveAudio";
}

void MediaDeviceTest::malformedMidiIsRefused() {
    // A track with an undefined status byte sends GStreamer's MIDI parser into
    // an endless loop; the device must refuse the file at once.
    QFETCH(QString, type);
    const QString path = Data("illegal-f4.mid");
    // The same kind of track as the F4 row of midiCheck, this time going through Open. A delta of
    // 0 and the status F4 come before an ordinary note track.
    QVERIFY(WriteFile(path, MakeMidi(Bytes({0x00, 0xF4}) + kNoteTrack)));
    GstMciDevices devices(m_options);
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params(type.toStdString(), path), id), MciError::UnsupportedFile);
    QCOMPARE(devices.OpenCount(), 0);
}

void MediaDeviceTest::openTimeout() {
    // With no time to get ready, the open fails as timed out (or, on a very
    // fast machine, succeeds); either way nothing is left open or blocking.
    GstMciOptions options = m_options;
    options.openTimeoutMs = 0;
    GstMciDevices devices(options);
    MciDeviceId id = 0;
    const MciError error = devices.Open(Params("Sequencer", Data("note.mid")), id);
    QVERIFY2(error == MciError::Timeout || error == MciError::None, MciGetErrorString(error).c_str());
    QCOMPARE(devices.OpenCount(), error == MciError::None ? 1 : 0);
    // The id is nonzero only if the open succeeded in spite of the limit.
    if (id) QCOMPARE(devices.Close(id), MciError::None);
}

void MediaDeviceTest::noOutputDevice_data() {
    QTest::addColumn<QString>("sink");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<MciError>("error");
    // This sink can be created but fails when it opens its device. The other name used below fails
    // earlier, as no such element exists; both ways must end in the same error.
    const QString absent = QStringLiteral("osssink device=/nonexistent/dsp");
    QTest::newRow("WAV") << absent << "WaveAudio" << "short.wav" << MciError::NoOutputDevice;
    QTest::newRow("MIDI") << absent << "Sequencer" << "note.mid" << MciError::NoOutputDevice;
    // A video plays its pictures without its sound.
    QTest::newRow("AVI with sound") << absent << "AVIVideo" << "clip.avi" << MciError::None;
    QTest::newRow("MPEG device, AVI with sound, sink that cannot be made")
        << "nosuchsinkelement" << "MPEGVideo" << "clip.avi" << MciError::None;
    // There is no sound to lose, so this opens normally and must not be marked as playing without
    // sound.
    QTest::newRow("AVI without sound") << absent << "AVIVideo" << "silent.avi" << MciError::None;
    QTest::newRow("sink that cannot be made") << "nosuchsinkelement" << "WaveAudio" << "short.wav"
                                              << MciError::NoOutputDevice;
}

void MediaDeviceTest::noOutputDevice() {
    QFETCH(QString, sink);
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(MciError, error);
    // Without the plugin the sink could not even be created, and the row would silently test the
    // other kind of failure. The factory is only looked up, so its reference is given back at
    // once.
    if (sink.startsWith("osssink")) {
        GstElementFactory* oss = gst_element_factory_find("osssink");
        if (!oss) QSKIP("osssink is not installed");
        gst_object_unref(oss);
    }
    GstMciOptions options = m_options;
    options.audioSink = sink.toStdString();
    GstMciDevices devices(options);
    MciDeviceId id = 0;
    QCOMPARE(devices.Open(Params(type.toStdString(), Data(file.toLatin1())), id), error);
    QCOMPARE(devices.OpenCount(), error == MciError::None ? 1 : 0);
    // Only a video that has sound is played without it.
    QCOMPARE(devices.PlaysWithoutSound(id), file == QLatin1String("clip.avi"));
    // Opening is not enough: the clip has to run to its end with no audio sink in use.
    if (id && file == QLatin1String("clip.avi")) {
        NoticeReceiver receiver;
        QCOMPARE(devices.Play(id, &receiver), MciError::None);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.notices.size(), std::size_t(1), 10000);
        // The title carries the mark for missing sound, so that the user can tell it from a silent
        // film. With sound, the title is just the file name, as videoWindows checks.
        if (CMciVideoWnd* window = devices.VideoWindow(id)) QVERIFY(window->windowTitle().endsWith(QStringLiteral("(音声なし)")));
    }
    if (id) QCOMPARE(devices.Close(id), MciError::None);
}

void MediaDeviceTest::systemOutputOrItsError() {
    // With the system's own output, a machine without sound must give the
    // no-output error at open instead of playing into nothing or hanging.
    GstMciOptions options = m_options;
    options.audioSink.clear();
    GstMciDevices devices(options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    const MciError error = devices.Open(Params("WaveAudio", Data("short.wav")), id);
    // Both results are right, depending on the machine. After this error nothing may be left open;
    // without it the file has to play to its end.
    if (error == MciError::NoOutputDevice) {
        QCOMPARE(devices.OpenCount(), 0);
        return;
    }
    QCOMPARE(error, MciError::None);
    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.notices.size(), std::size_t(1), 10000);
    QCOMPARE(devices.Close(id), MciError::None);
}

void MediaDeviceTest::videoWindows() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    QWidget parent;
    // Showing the parent creates its native window. Without that, windowHandle would be null and
    // the comparison with the transient parent below would prove nothing.
    parent.show();

    // The device's own window appears when play starts.
    MciDeviceId avi = 0;
    QCOMPARE(devices.Open(Params("AVIVideo", Data("clip.avi")), avi), MciError::None);
    // A QPointer becomes null when its object is deleted, which is how the test sees that Close
    // gets rid of the window.
    QPointer<CMciVideoWnd> aviWindow = devices.VideoWindow(avi);
    QVERIFY(aviWindow);
    QVERIFY(!aviWindow->isVisible());
    QCOMPARE(aviWindow->windowTitle(), QStringLiteral("clip.avi"));
    QCOMPARE(devices.Play(avi, &receiver), MciError::None);
    QVERIFY(aviWindow->isVisible());
    QTRY_VERIFY(aviWindow->FramesShown() > 0);
    // The window takes the size of the picture, and the frame arrives unscaled.
    QCOMPARE(aviWindow->size(), QSize(64, 48));
    QCOMPARE(aviWindow->Frame().size(), QSize(64, 48));
    // The colour bars start with white-ish grey, at the top left.
    QVERIFY(qGray(aviWindow->Frame().pixel(2, 2)) > 150);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.notices.size(), std::size_t(1), 10000);
    QCOMPARE(devices.Close(avi), MciError::None);
    // Waits instead of checking at once, so the window may also be deleted later from the event
    // loop.
    QTRY_VERIFY(aviWindow.isNull());

    // A video file's overlapped window is visible from the open on, above its parent.
    MciDeviceId video = 0;
    MciOpenParams params = Params("MPEGVideo", Data("clip.avi"), MciWindowStyle::OverlappedVisible);
    params.parentWindow = &parent;
    QCOMPARE(devices.Open(params, video), MciError::None);
    QPointer<CMciVideoWnd> videoWindow = devices.VideoWindow(video);
    QVERIFY(videoWindow);
    QVERIFY(videoWindow->isVisible());
    // It has a parent, yet it must be a window of its own and not a child drawn inside that
    // parent.
    QVERIFY(videoWindow->isWindow());
    QVERIFY(videoWindow->windowHandle());
    QCOMPARE(videoWindow->windowHandle()->transientParent(), parent.windowHandle());
    QTRY_VERIFY(videoWindow->FramesShown() > 0);  // the first frame, before any play
    QCOMPARE(devices.Close(video), MciError::None);
    QTRY_VERIFY(videoWindow.isNull());
    // Still the one notice of the first clip: the second device was never played, so closing it
    // had nothing to report.
    QCOMPARE(receiver.notices.size(), std::size_t(1));
}

void MediaDeviceTest::closingTheVideoWindowStops() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    MciDeviceId id = 0;
    // A five-second clip, so the window is closed while it plays.
    QVERIFY(RunPipeline(QStringLiteral("videotestsrc num-buffers=50 ! video/x-raw,format=I420,width=32,height=24,"
                                       "framerate=10/1 ! avimux ! filesink location=\"%1\"")
                            .arg(Data("five.avi"))));
    QCOMPARE(devices.Open(Params("AVIVideo", Data("five.avi")), id), MciError::None);
    QCOMPARE(devices.Play(id, &receiver), MciError::None);
    CMciVideoWnd* window = devices.VideoWindow(id);
    QVERIFY(window && window->isVisible());
    // close returns true only if the window accepts the close event. The device then ends the play
    // by itself, without a call to Stop.
    QVERIFY(window->close());
    QTRY_COMPARE(receiver.notices.size(), std::size_t(1));
    // Also shows that the clip did not just run out, which would have given Successful.
    QCOMPARE(receiver.notices[0].code, MciNotifyCode::Aborted);
    QCOMPARE(devices.OpenCount(), 1);  // the owner of the notice closes it
    QCOMPARE(devices.Close(id), MciError::None);
}

// Looks for devices, ids, notices or file descriptors left over after many short lives. The
// devices share one GstMciDevices object, as in a long session.
void MediaDeviceTest::openCloseCycles() {
    GstMciDevices devices(m_options);
    NoticeReceiver receiver;
    std::set<MciDeviceId> ids;
    // Taken before the first open, as the starting value for the comparison at the end.
    const int fdsBefore = OpenFileDescriptors();
    const char* files[] = {"long.wav", "note.mid", "clip.avi"};
    const char* types[] = {"WaveAudio", "Sequencer", "AVIVideo"};
    // The type changes with a period of 3 and the way of ending with a period of 2, so 12 rounds
    // take each type through both ways twice.
    for (int round = 0; round < 12; ++round) {
        MciDeviceId id = 0;
        QCOMPARE(devices.Open(Params(types[round % 3], Data(files[round % 3])), id), MciError::None);
        ids.insert(id);
        QCOMPARE(devices.Play(id, &receiver), MciError::None);
        // Odd rounds stop first and get their notice from Stop, after which Close adds none. Even
        // rounds are closed while playing and get it from Close. Either way there is one notice a
        // round.
        if (round % 2) QCOMPARE(devices.Stop(id), MciError::None);
        QCOMPARE(devices.Close(id), MciError::None);
        // A failed open in between leaves nothing behind either.
        MciDeviceId bad = 0;
        QCOMPARE(devices.Open(Params("WaveAudio", Data("garbage.wav")), bad), MciError::UnsupportedFile);
    }
    // The notices need the event loop to arrive, and by now all the devices are closed. Their
    // delivery must not depend on the device still being there.
    QTRY_COMPARE(receiver.notices.size(), std::size_t(12));
    for (const auto& notice : receiver.notices) QCOMPARE(notice.code, MciNotifyCode::Aborted);
    QCOMPARE(devices.OpenCount(), 0);
    QCOMPARE(ids.size(), std::size_t(12));  // ids are not reused at once
    // Allows two more than before, so a leak of even one descriptor a round, 12 in all, would
    // fail.
    QVERIFY2(OpenFileDescriptors() <= fdsBefore + 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(fdsBefore).arg(OpenFileDescriptors())));
}

void MediaDeviceTest::corpusFilesOpen() {
    const QDir corpus(QStringLiteral(PEEKAR_CORPUS_DIR "/media"));
    // The collection is not needed to run the other tests, so its absence skips this one instead
    // of failing it.
    if (!corpus.exists()) QSKIP(PEEKAR_CORPUS_ABSENT " " PEEKAR_CORPUS_DIR "/media");
    struct Folder {
        const char* path;
        const char* type;
    };
    const Folder folders[] = {{"wav", "WaveAudio"}, {"avi", "AVIVideo"}, {"mpeg", "MPEGVideo"}, {"mov", "MPEGVideo"}};
    GstMciDevices devices(m_options);
    for (const Folder& folder : folders) {
        // Each file opens, or fails as a file this system cannot play (some old
        // codecs are beyond GStreamer, and on some of those its preroll stalls
        // instead of failing); never another error, never a hang.
        int opened = 0;
        // Subfolders are searched as well, so files may be sorted into them without a change here.
        QDirIterator it(corpus.filePath(folder.path), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            MciDeviceId id = 0;
            const MciError error = devices.Open(Params(folder.type, path), id);
            const QString text = path + ": " + QString::fromStdString(MciGetErrorString(error));
            QVERIFY2(error == MciError::None || error == MciError::UnsupportedFile, qPrintable(text));
            // Only noted in the log, so that a reader can see which files were refused; the test
            // goes on.
            if (error != MciError::None) qInfo("%s", qPrintable(text));
            if (id) {
                QCOMPARE(devices.Close(id), MciError::None);
                ++opened;
            }
        }
        // Without this, a folder that is missing, empty or refused as a whole would pass, since
        // each single refusal is allowed.
        QVERIFY2(opened > 0, folder.path);
    }
    // MIDI: the well-formed test files open; the damaged ones fail as such.
    QDirIterator it(corpus.filePath("midi"), {"*.mid"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        MciDeviceId id = 0;
        const MciError error = devices.Open(Params("Sequencer", path), id);
        QVERIFY2(error == MciError::None || error == MciError::UnsupportedFile,
                 qPrintable(path + ": " + QString::fromStdString(MciGetErrorString(error))));
        // The names tell which files are damaged. The whole path is searched, so a folder with one
        // of these words in its name marks everything in it.
        if (path.contains("not-a-midi") || path.contains("empty-file") || path.contains("illegal-message")) {
            QCOMPARE(error, MciError::UnsupportedFile);
        }
        // At least this file has to open, so refusing every MIDI file would not pass. It needs a
        // SoundFont on the machine.
        if (path.contains("c-major-scale")) QCOMPARE(error, MciError::None);
        if (id) QCOMPARE(devices.Close(id), MciError::None);
    }
    QCOMPARE(devices.OpenCount(), 0);
}

QTEST_MAIN(MediaDeviceTest)
#include "media_device_test.moc"
