// Playing a result list of media files one after the other, against a stand-in
// panel that posts its messages through the event loop as the real one does,
// on the GStreamer device layer with clocked fake sinks and real small files.
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <gst/gst.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/file_kind.h"
#include "media/gst_mci_devices.h"
#include "media/media_playback.h"
#include "media/mci_device.h"
#include "media_files.h"
#include "recording_devices.h"

using namespace peekar;
using namespace media_test;

namespace {

// The panel as playback sees it: a result list, a selection, the two state
// members and messages posted to itself.
class FakePanel : public QWidget, public MediaPlaybackHost {
public:
    // Zero means no device is open. CMediaPlayback writes this through SetMciDevice, and the tests
    // poll it to learn when a device opens or closes.
    MciDeviceId m_mciDevice = 0;
    // 1 during a continuous run, 0 for a single play or when nothing runs.
    int m_running = 0;
    int m_kind = FileKind::Wave;
    std::vector<std::string> entries;
    int selection = -1;
    std::vector<std::string> errors;
    int withoutSoundNotes = 0;
    int showSelectionCalls = 0;
    int showEndedCount = 0;
    // Declared last, so the members that the host methods read are built before it and destroyed
    // after it.
    CMediaPlayback playback{*this};

    int Kind() const override { return m_kind; }
    MciDeviceId MciDevice() const override { return m_mciDevice; }
    void SetMciDevice(MciDeviceId id) override { m_mciDevice = id; }
    int Running() const override { return m_running; }
    void SetRunning(int running) override { m_running = running; }
    int ResultSelection() const override { return selection; }
    int ResultCount() const override { return static_cast<int>(entries.size()); }
    // at() throws for an index outside the list; -1 turns into a huge size_t and throws as well,
    // so a wrong index cannot read stray memory.
    std::string ResultPath(int index) const override { return entries.at(static_cast<std::size_t>(index)); }
    // Only stores the index. ShowSelection counts separately, so a test can tell a moved selection
    // from a redrawn one.
    void SelectResult(int index) override { selection = index; }
    void ShowSelection() override { ++showSelectionCalls; }
    void UpdateButtons() override {}
    void PostPlaySelected() override {
        // Queued, so PlaySelected starts from the event loop after the caller has returned, not
        // nested inside it. With the panel as context object, a call still pending is dropped when
        // the panel is destroyed.
        QMetaObject::invokeMethod(this, [this] { playback.PlaySelected(); }, Qt::QueuedConnection);
    }
    void PostShowEnded() override {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag falls here, when the posted call is delivered, not when it is posted.
                // That is why the tests wait for showEndedCount before they ask for Idle().
                m_running = 0;
                ++showEndedCount;
            },
            Qt::QueuedConnection);
    }
    void ShowMediaError(const std::string& text) override { errors.push_back(text); }
    void NoteVideoWithoutSound() override { ++withoutSoundNotes; }
    QWidget* PanelWindow() override { return this; }

    // Button 1010 for the media kinds.
    void StartContinuous() {
        // Set before posting, so the queued PlaySelected already finds a continuous run. A test
        // that calls PlaySelected directly leaves the flag at 0 and gets a single play.
        m_running = 1;
        PostPlaySelected();
    }
    // Both halves matter: between two files of a run no device need be open while m_running is
    // still 1.
    bool Idle() const { return m_mciDevice == 0 && m_running == 0; }

protected:
    bool event(QEvent* event) override {
        // The type check is what makes the static_cast below valid; other events go on to QWidget.
        if (event->type() == MciNotifyEvent::eventType()) {
            const auto* notice = static_cast<MciNotifyEvent*>(event);
            playback.OnMciNotify(notice->code(), notice->deviceId());
            // Reports the event as handled, so QWidget does not see it.
            return true;
        }
        return QWidget::event(event);
    }
};

}  // namespace

class MediaPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around each test function, and around each data row of one,
    // so rows do not share recorded devices.
    void init();
    void cleanup();

    void continuousPlayInListOrder();
    void skipGoesOnWithTheNext();
    void stopEndsContinuousPlay();
    void oneFileAtATime();
    void continuousFromTheLastEntry();
    void singlePlayDoesNotContinue();
    void windowStyleFollowsTheKind_data();
    void windowStyleFollowsTheKind();
    void openErrorIsShownAndEndsTheRun_data();
    void openErrorIsShownAndEndsTheRun();
    void failedPlayClosesTheDevice();
    void failedCloseIsShownAndPlayGoesOn();
    void nothingSelected();
    void videosPlayWithoutSoundWhereThereIsNoOutput();

private:
    // The path in the file system's own encoding, as playback receives it. The file need not
    // exist: "gone.wav" goes through here too.
    std::string File(const char* name) const { return QFile::encodeName(m_dir.filePath(name)).toStdString(); }
    RecordingDevices& Devices() { return *m_devices; }
    // Paths in the order they were tried. An open that fails is listed as well, which the error
    // cases rely on.
    std::vector<std::string> OpenedPaths() const {
        std::vector<std::string> paths;
        for (const auto& o : m_devices->opened) paths.push_back(o.path);
        return paths;
    }

    QTemporaryDir m_dir;
    // Not owned: init hands the object to InstallMciDevices and keeps this pointer for inspection.
    // It is valid only between init and cleanup.
    RecordingDevices* m_devices = nullptr;
};

void MediaPlaybackTest::initTestCase() {
    // A failure in initTestCase keeps Qt Test from running the cases, so none of them starts with
    // files missing.
    QVERIFY(m_dir.isValid());
    gst_init(nullptr, nullptr);
    // 200 ms is 8 * 200 = 1600 samples, or 3200 data bytes: short enough to play to the end in a
    // test.
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) QVERIFY(WriteFile(m_dir.filePath(name), MakeWav(200)));
    // Four seconds leave time to stop or skip the file, or to start another, while it still plays.
    QVERIFY(WriteFile(m_dir.filePath("long.wav"), MakeWav(4000)));
    // Valid WAV data under an extension that has no device, so the refusal comes from the name and
    // not from the content.
    QVERIFY(WriteFile(m_dir.filePath("sound.txt"), MakeWav(200)));
    // AVI content under two names: the extension picks the device.
    const QString avi = m_dir.filePath("clip.avi");
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        QStringLiteral("videotestsrc num-buffers=3 ! video/x-raw,format=I420,width=32,height=24,framerate=10/1 ! "
                       "avimux ! filesink location=\"%1\"")
            .arg(avi)
            .toUtf8()
            .constData(),
        &error);
    QVERIFY(!error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks without a main loop until the file is complete or the pipeline fails. An error ends
    // the wait at once, and a timeout gives null, which the next check catches before it reads the
    // type.
    GstMessage* done = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                  static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    QVERIFY(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS);
    gst_message_unref(done);
    gst_object_unref(bus);
    // GStreamer wants a pipeline in the NULL state before its last reference goes. This also
    // closes the file, so the copy made afterwards is of a finished AVI.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QVERIFY(QFile::copy(avi, m_dir.filePath("clip.mpg")));
    // A video with sound.
    pipeline = gst_parse_launch(
        QStringLiteral("avimux name=m ! filesink location=\"%1\" "
                       "videotestsrc num-buffers=3 ! video/x-raw,format=I420,width=32,height=24,framerate=10/1 ! m. "
                       "audiotestsrc num-buffers=3 samplesperbuffer=800 ! audio/x-raw,format=S16LE,rate=8000,channels=1 ! m.")
            .arg(m_dir.filePath("sound1.avi"))
            .toUtf8()
            .constData(),
        &error);
    QVERIFY(!error);
    // Both streams last 0.3 s: three frames at 10 a second, and 3 * 800 = 2400 samples at 8000 a
    // second.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    bus = gst_element_get_bus(pipeline);
    done = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    QVERIFY(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS);
    gst_message_unref(done);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    // A second video with sound lets one run show that the panel is told about missing sound once,
    // not once per file.
    QVERIFY(QFile::copy(m_dir.filePath("sound1.avi"), m_dir.filePath("sound2.avi")));

    // Shared by all cases. "txt" must stay out of the table, since the open error case needs an
    // extension without a device. One entry has no equals sign and stands among the good ones.
    SetMciTable({"wav=WaveAudio", "avi=AVIVideo", "mpg=MPEGVideo", "bad line", "mid=Sequencer"});
}

void MediaPlaybackTest::init() {
    auto devices = std::make_unique<RecordingDevices>();
    // Taken before the move, which leaves the unique_ptr empty.
    m_devices = devices.get();
    InstallMciDevices(std::move(devices));
}

void MediaPlaybackTest::cleanup() {
    // Must come before the devices are uninstalled, as it reads them. The test's own panel is
    // already destroyed here, being a local of the test function.
    QCOMPARE(m_devices->OpenCount(), 0);  // every case ends with every device closed
    InstallMciDevices(nullptr);
    m_devices = nullptr;
}

void MediaPlaybackTest::continuousPlayInListOrder() {
    FakePanel panel;
    panel.entries = {File("a.wav"), File("b.wav"), File("c.wav")};
    panel.selection = 0;
    panel.StartContinuous();
    // The wait runs the event loop, without which neither the posted calls nor the device notices
    // would arrive.
    QTRY_COMPARE_WITH_TIMEOUT(panel.showEndedCount, 1, 15000);
    QVERIFY(panel.Idle());
    QCOMPARE(OpenedPaths(), panel.entries);
    QCOMPARE(panel.selection, 2);
    // Entry 0 was selected beforehand, so only the steps 0 to 1 and 1 to 2 show a selection: two
    // calls for three files.
    QCOMPARE(panel.showSelectionCalls, 2);
    QVERIFY(panel.errors.empty());
}

void MediaPlaybackTest::skipGoesOnWithTheNext() {
    FakePanel panel;
    panel.entries = {File("a.wav"), File("long.wav"), File("c.wav")};
    panel.selection = 0;
    // Button 1012 as soon as the second file plays.
    Devices().onPlay = [&] {
        if (Devices().opened.size() == 2) {
            // Queued so that the stop runs from the event loop once the play call in progress has
            // returned. The argument 1 ends this file but leaves the run going, where 0 ends the
            // run.
            QMetaObject::invokeMethod(&panel, [&] { panel.playback.StopPlayback(1); }, Qt::QueuedConnection);
        }
    };
    panel.StartContinuous();
    QTRY_COMPARE_WITH_TIMEOUT(panel.showEndedCount, 1, 15000);
    QCOMPARE(OpenedPaths(), panel.entries);
    QVERIFY(panel.Idle());
}

void MediaPlaybackTest::stopEndsContinuousPlay() {
    FakePanel panel;
    panel.entries = {File("long.wav"), File("b.wav"), File("c.wav")};
    panel.selection = 0;
    panel.StartContinuous();
    // StartContinuous only posts the first play, so the device opens during this wait; stopping
    // earlier would test something else.
    QTRY_VERIFY(panel.m_mciDevice != 0);
    panel.playback.StopPlayback(0);  // button 1009
    // Checked without running the event loop: the flag must already be down when StopPlayback
    // returns.
    QCOMPARE(panel.m_running, 0);
    QTRY_COMPARE(panel.m_mciDevice, MciDeviceId(0));
    // Gives a play or an end message posted by mistake time to arrive; otherwise the checks below
    // would pass too early.
    QTest::qWait(300);
    QCOMPARE(OpenedPaths(), std::vector<std::string>{File("long.wav")});
    QCOMPARE(panel.selection, 0);
    // The end of the run is announced when the list runs out or a file fails, not when the user
    // stops it.
    QCOMPARE(panel.showEndedCount, 0);
}

void MediaPlaybackTest::oneFileAtATime() {
    FakePanel panel;
    panel.entries = {File("long.wav"), File("b.wav")};
    panel.selection = 0;
    panel.playback.PlaySelected();  // a double-click in the viewer
    // No wait here: PlaySelected has opened the device by the time it returns.
    QVERIFY(panel.m_mciDevice != 0);
    panel.selection = 1;
    panel.playback.PlaySelected();  // another one while the first plays
    // The second request is dropped before any open is tried, and the first file keeps its device.
    QCOMPARE(Devices().opened.size(), std::size_t(1));
    QCOMPARE(Devices().OpenCount(), 1);
    panel.playback.StopPlayback(0);
    QTRY_COMPARE(panel.m_mciDevice, MciDeviceId(0));
    QVERIFY(panel.errors.empty());
}

void MediaPlaybackTest::continuousFromTheLastEntry() {
    FakePanel panel;
    panel.entries = {File("a.wav"), File("b.wav")};
    panel.selection = 1;
    panel.StartContinuous();
    QTRY_COMPARE_WITH_TIMEOUT(panel.showEndedCount, 1, 10000);
    QCOMPARE(OpenedPaths(), std::vector<std::string>{File("b.wav")});
    // The selection stays on the last entry and does not wrap round to the first.
    QCOMPARE(panel.selection, 1);
    QVERIFY(panel.Idle());
}

void MediaPlaybackTest::singlePlayDoesNotContinue() {
    FakePanel panel;
    panel.entries = {File("a.wav"), File("b.wav")};
    panel.selection = 0;
    panel.playback.PlaySelected();
    QTRY_COMPARE_WITH_TIMEOUT(panel.m_mciDevice, MciDeviceId(0), 10000);
    // The device is closed by now; the extra time would let a wrongly posted next play show
    // itself.
    QTest::qWait(100);
    QCOMPARE(Devices().opened.size(), std::size_t(1));
    QCOMPARE(panel.selection, 0);
    QCOMPARE(panel.showEndedCount, 0);
}

void MediaPlaybackTest::windowStyleFollowsTheKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("ownWindow");
    // Only the video kind gets a window of its own. For AVI and WAV the same comparison below must
    // come out false, so each row checks the style in one direction or the other.
    QTest::newRow("video file") << FileKind::Video << "clip.mpg" << "MPEGVideo" << true;
    QTest::newRow("AVI") << FileKind::Avi << "clip.avi" << "AVIVideo" << false;
    QTest::newRow("WAV") << FileKind::Wave << "a.wav" << "WaveAudio" << false;
}

void MediaPlaybackTest::windowStyleFollowsTheKind() {
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(bool, ownWindow);
    FakePanel panel;
    panel.m_kind = kind;
    panel.entries = {File(file.toLatin1().constData())};
    panel.selection = 0;
    panel.playback.PlaySelected();
    QTRY_COMPARE_WITH_TIMEOUT(panel.m_mciDevice, MciDeviceId(0), 10000);
    QCOMPARE(Devices().opened.size(), std::size_t(1));
    const auto& opened = Devices().opened[0];
    QCOMPARE(QString::fromStdString(opened.type), type);
    QCOMPARE(opened.style == MciWindowStyle::OverlappedVisible, ownWindow);
    QCOMPARE(opened.parent, static_cast<QWidget*>(&panel));
    QVERIFY(panel.errors.empty());
}

void MediaPlaybackTest::openErrorIsShownAndEndsTheRun_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<MciError>("error");
    QTest::newRow("extension not in the table") << "sound.txt" << MciError::NoDeviceType;
    // This name is not created by initTestCase, while its extension is in the table, so the lookup
    // succeeds and the open fails.
    QTest::newRow("file gone") << "gone.wav" << MciError::FileNotFound;
}

void MediaPlaybackTest::openErrorIsShownAndEndsTheRun() {
    QFETCH(QString, file);
    QFETCH(MciError, error);
    FakePanel panel;
    panel.entries = {File("a.wav"), File(file.toLatin1().constData()), File("c.wav")};
    panel.selection = 0;
    panel.StartContinuous();
    QTRY_COMPARE_WITH_TIMEOUT(panel.showEndedCount, 1, 10000);
    QCOMPARE(panel.errors, std::vector<std::string>{MciGetErrorString(error)});
    QCOMPARE(Devices().opened.size(), std::size_t(2));  // the third is not tried
    // The selection rests on the file that failed, at index 1, so the user sees which one the
    // message is about.
    QCOMPARE(panel.selection, 1);
    QVERIFY(panel.Idle());
}

void MediaPlaybackTest::failedPlayClosesTheDevice() {
    FakePanel panel;
    panel.entries = {File("a.wav")};
    panel.selection = 0;
    // The open succeeds and the play after it fails, so playback has a device to give back. All
    // checks follow at once, with no event loop: the clean-up must be done inside PlaySelected.
    Devices().failNextPlay = true;
    panel.playback.PlaySelected();
    QCOMPARE(panel.errors, std::vector<std::string>{MciGetErrorString(MciError::DeviceError)});
    QCOMPARE(panel.m_mciDevice, MciDeviceId(0));
    QCOMPARE(Devices().OpenCount(), 0);
}

void MediaPlaybackTest::failedCloseIsShownAndPlayGoesOn() {
    FakePanel panel;
    panel.entries = {File("a.wav"), File("b.wav")};
    panel.selection = 0;
    // Hits the first close of the run, that of a.wav. The error is shown once and b.wav is still
    // opened, unlike a failed open, which ends the run.
    Devices().failNextClose = true;
    panel.StartContinuous();
    QTRY_COMPARE_WITH_TIMEOUT(panel.showEndedCount, 1, 10000);
    QCOMPARE(panel.errors, std::vector<std::string>{MciGetErrorString(MciError::DeviceError)});
    QCOMPARE(OpenedPaths(), panel.entries);
    QVERIFY(panel.Idle());
}

void MediaPlaybackTest::nothingSelected() {
    FakePanel panel;
    panel.entries = {File("a.wav")};
    panel.selection = -1;
    panel.playback.PlaySelected();
    QVERIFY(Devices().opened.empty());
    QVERIFY(panel.errors.empty());
    panel.playback.StopPlayback(0);  // nothing plays: only the flag changes
    QVERIFY(panel.Idle());
}

// Where no sound output can be opened, videos with sound still play, their
// pictures only, and the panel hears of it once; a sound file still fails
// with the message and ends the run.
void MediaPlaybackTest::videosPlayWithoutSoundWhereThereIsNoOutput() {
    GstMciOptions options = GstMciOptions::FakeSinks();
    // An element name that GStreamer cannot create, so audio output fails while the video sink
    // stays the fake one.
    options.audioSink = "nosuchsinkelement";
    Devices().Reset(options);
    FakePanel panel;
    panel.m_kind = FileKind::Avi;
    panel.entries = {File("sound1.avi"), File("sound2.avi"), File("a.wav"), File("b.wav")};
    panel.selection = 0;
    panel.StartContinuous();
    QTRY_COMPARE_WITH_TIMEOUT(panel.showEndedCount, 1, 15000);
    QVERIFY(panel.Idle());
    // b.wav is absent because the run ended at a.wav, which has nothing to play without sound.
    QCOMPARE(OpenedPaths(), (std::vector<std::string>{File("sound1.avi"), File("sound2.avi"), File("a.wav")}));
    QCOMPARE(panel.withoutSoundNotes, 1);
    QCOMPARE(panel.errors, std::vector<std::string>{MciGetErrorString(MciError::NoOutputDevice)});
}

QTEST_MAIN(MediaPlaybackTest)
#include "media_playback_test.moc"
