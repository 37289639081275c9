// Playing media entries through the real panel and viewer: the buttons 1010,
// 1009 and 1012 with their states, the device's notices, continuous play
// following the list, the viewer's double-click, and errors. The devices are
// the real GStreamer ones with clocked fake sinks, on files made here.
#include <QTimer>
#include <QtTest>

#include <gst/gst.h>

#include <filesystem>

#include "model/file_kind.h"
#include "media/sound_font.h"
#include "panel/file_list_box.h"
#include "panel/viewer_link.h"
#include "media_files.h"
#include "panel_fixture.h"
#include "recording_devices.h"

using namespace panel_test;
using namespace media_test;
using namespace peekar;

namespace {

// Which of 1009, 1010 and 1012 are enabled, in that order.
struct Buttons {
    bool stop, next, skip;
    // Lets QCOMPARE check whole button states, and whole vectors of them, in one comparison.
    bool operator==(const Buttons&) const = default;
};

// PanelId::Previous is the stop button here: the same id pages back for other kinds and carries 停止
// for media, so `stop` reads Previous.
Buttons ButtonStates(const CPanelDlg& panel) {
    return {Button(panel, PanelId::Previous)->isEnabled(), Button(panel, PanelId::Next)->isEnabled(),
            Button(panel, PanelId::Skip)->isEnabled()};
}

// The four states the cases expect. At rest just 1010 can be clicked.
constexpr Buttons kIdle{false, true, false};
// One file played by double-click: it can be stopped, but there is no run in which to skip.
constexpr Buttons kSingle{true, false, false};
constexpr Buttons kContinuous{true, false, true};
// The state after a file's notice has been handled while the run is still going on. It also
// follows the last file, since the run ends only with WM_SHOWENDED.
constexpr Buttons kBetween{false, false, false};

}  // namespace

namespace QTest {
// QtTest finds this specialization when a QCOMPARE of Buttons fails and prints both states
// readably.
template <>
char* toString(const Buttons& b) {
    // QtTest frees the returned text with delete[], so it has to be a qstrdup copy and not a
    // pointer into the temporary byte array.
    return qstrdup(QStringLiteral("1009 %1, 1010 %2, 1012 %3")
                       .arg(b.stop ? "on" : "off", b.next ? "on" : "off", b.skip ? "on" : "off")
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

// The folders are made once and shared by the cases; the recording devices are new for each case,
// so counts and paths start from nothing.
class PanelMediaTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    // Not owned: init hands the devices over to InstallMciDevices and keeps this pointer to look
    // at them. Valid between init and cleanup.
    RecordingDevices* m_devices = nullptr;
    std::string m_short, m_long, m_midi;

    // Paths in the order the devices were opened, which can be compared directly with the panel's
    // entries.
    std::vector<std::string> Opened() const {
        std::vector<std::string> out;
        for (const auto& o : m_devices->opened) out.push_back(o.path);
        return out;
    }

    // Returns once the result is in. The spy is created before the search starts so that the done
    // message cannot be missed.
    static void Search(CPanelDlg& panel, const std::string& folder, int kind) {
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, folder, kind);
        [&] { PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1); }();
    }

    // Writes the files and returns `root`, or an empty string at the first failed write. QVERIFY
    // cannot be used in a function that returns a value, so initTestCase checks for the empty
    // string.
    static std::string Folder(const std::string& root, const std::vector<std::pair<std::string, QByteArray>>& files) {
        std::filesystem::create_directories(root);
        for (const auto& [name, bytes] : files)
            if (!WriteFile(QString::fromStdString(root + "/" + name), bytes)) return {};
        return root;
    }

private slots:
    void initTestCase() {
        gst_init(nullptr, nullptr);
        m_home = std::make_unique<TempHome>();
        // The table has no line for xyz, which extensionWithoutTableLine relies on.
        SetMciTable({"wav=WaveAudio", "mid=Sequencer", "avi=AVIVideo"});
        m_short = Folder(m_home->path() + "/short", {{"a.wav", MakeWav(200)}, {"b.wav", MakeWav(200)}, {"c.wav", MakeWav(200)}});
        m_long = Folder(m_home->path() + "/long", {{"a.wav", MakeWav(1500)}, {"b.wav", MakeWav(1500)}, {"c.wav", MakeWav(1500)}});
        m_midi = Folder(m_home->path() + "/midi", {{"a.mid", MakeMidi(kLongNoteTrack)}, {"b.mid", MakeMidi(kLongNoteTrack)}});
        // A failure here makes QtTest skip all the cases, so none runs on a half-made folder.
        QVERIFY(!m_short.empty() && !m_long.empty() && !m_midi.empty());
    }
    void init() {
        auto devices = std::make_unique<RecordingDevices>();
        // Taken before the move, which leaves `devices` null.
        m_devices = devices.get();
        InstallMciDevices(std::move(devices));
    }
    void cleanup() {
        // Runs after the case's function has returned, so its panel is already destroyed and has
        // had its chance to close the device.
        QCOMPARE(m_devices->OpenCount(), 0);  // every case ends with every device closed
        InstallMciDevices(nullptr);
        m_devices = nullptr;
    }

    // From the first entry every file plays in list order; the buttons go
    // through the continuous and the between-files states, the grid's mark
    // follows, and 1010 comes back at the end.
    void continuousPlayInListOrder() {
        AppSettings s = Settings(m_short);
        CPanelDlg panel(s);
        Search(panel, m_short, FileKind::Wave);
        QCOMPARE(Button(panel, PanelId::Next)->text(), QStringLiteral("連続再生"));
        QCOMPARE(Button(panel, PanelId::Previous)->text(), QStringLiteral("停止"));
        QCOMPARE(Button(panel, PanelId::Skip)->text(), QStringLiteral("スキップ"));
        QCOMPARE(ButtonStates(panel), kIdle);
        std::vector<Buttons> whilePlaying, betweenFiles;
        // onPlay is called while the panel is still starting the file. The zero timer reads the
        // buttons on the next turn of the event loop, when that work is finished.
        m_devices->onPlay = [&] {
            QTimer::singleShot(0, &panel, [&] { whilePlaying.push_back(ButtonStates(panel)); });
        };
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        connect(&panel, &CPanelDlg::messageHandled, &panel, [&](unsigned msg, quintptr, qintptr) {
            if (msg == MM_MCINOTIFY) betweenFiles.push_back(ButtonStates(panel));
        });
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(CountMessages(handled, WM_SHOWENDED) == 1);
        QCOMPARE(Opened(), Entries(panel));
        QCOMPARE(whilePlaying, std::vector<Buttons>(3, kContinuous));
        // Three notices for three files, the last one included.
        QCOMPARE(betweenFiles, (std::vector<Buttons>{kBetween, kBetween, kBetween}));
        QCOMPARE(ButtonStates(panel), kIdle);
        QCOMPARE(panel.mciDevice(), 0);
        QCOMPARE(panel.running().load(), 0);
        QCOMPARE(panel.resultList()->GetCurSel(), 2);
        // Polled because the viewer's mark may follow later than the end of the run.
        QTRY_COMPARE(g_viewWnd->MarkCell(), 2);
    }

    void skipGoesOnWithTheNext() {
        AppSettings s = Settings(m_long);
        CPanelDlg panel(s);
        Search(panel, m_long, FileKind::Wave);
        m_devices->onPlay = [&] {
            // True when the second file starts, so that one alone is skipped. This gives the codes
            // successful, aborted, successful.
            if (m_devices->opened.size() == 2)
                QTimer::singleShot(100, &panel, [&] { Button(panel, PanelId::Skip)->click(); });
        };
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(CountMessages(handled, WM_SHOWENDED) == 1);
        QCOMPARE(Opened(), Entries(panel));
        std::vector<int> codes;
        // m[0] is the message and m[1] its wParam, which holds the notify code.
        for (const QList<QVariant>& m : handled)
            if (m[0].toUInt() == MM_MCINOTIFY) codes.push_back(m[1].toInt());
        QCOMPARE(codes, (std::vector<int>{static_cast<int>(MciNotifyCode::Successful),
                                          static_cast<int>(MciNotifyCode::Aborted),
                                          static_cast<int>(MciNotifyCode::Successful)}));
        QCOMPARE(ButtonStates(panel), kIdle);
    }

    // 1009 during continuous play: the file stops and ends the run, nothing
    // else plays, and the panel is idle again once the notice arrives.
    void stopEndsContinuousPlay() {
        AppSettings s = Settings(m_long);
        CPanelDlg panel(s);
        Search(panel, m_long, FileKind::Wave);
        // -1 tells a click that never happened from a flag that was cleared.
        int runningAfterStop = -1;
        m_devices->onPlay = [&] {
            QTimer::singleShot(100, &panel, [&] {
                Button(panel, PanelId::Previous)->click();
                // Read right after the click: the run has to be over before the device's notice
                // arrives, or that notice would start the next file.
                runningAfterStop = panel.running().load();
            });
        };
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(CountMessages(handled, MM_MCINOTIFY) == 1);
        QCOMPARE(runningAfterStop, 0);
        // Time for a run that wrongly went on to open a second file.
        QTest::qWait(300);
        QCOMPARE(m_devices->opened.size(), 1u);
        QCOMPARE(CountMessages(handled, WM_PLAYSELECTED), 1);  // the one 1010 posted
        QCOMPARE(ButtonStates(panel), kIdle);
        QCOMPARE(panel.running().load(), 0);
    }

    // A double-click in the viewer plays that one entry; a second one while
    // it plays does nothing.
    void viewerDoubleClickPlaysOneFileAtATime() {
        if (FindSoundFont(GstMciOptions::FakeSinks().soundFontDirs).empty())
            QSKIP("no SoundFont installed (timgm6mb-soundfont)");
        AppSettings s = Settings(m_midi);
        CPanelDlg panel(s);
        Search(panel, m_midi, FileKind::Midi);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        // A few pixels inside the cell, clear of its edge.
        const QPoint inCell0 = g_viewWnd->CellOrigin(0) + QPoint(4, 4);
        const QPoint inCell1 = g_viewWnd->CellOrigin(1) + QPoint(4, 4);
        QTest::mouseDClick(g_viewWnd->Client(), Qt::LeftButton, {}, inCell0);
        PANEL_WAIT(panel.mciDevice() != 0);
        QCOMPARE(Opened(), (std::vector<std::string>{Entries(panel)[0]}));
        QCOMPARE(ButtonStates(panel), kSingle);
        QTest::mouseDClick(g_viewWnd->Client(), Qt::LeftButton, {}, inCell1);
        // The second double-click is still posted and handled. Waiting for it shows that the
        // request was refused, not merely still queued.
        PANEL_WAIT(CountMessages(handled, WM_PLAYSELECTED) == 2);
        QCOMPARE(m_devices->opened.size(), 1u);
        QCOMPARE(ButtonStates(panel), kSingle);
        Button(panel, PanelId::Previous)->click();
        PANEL_WAIT(CountMessages(handled, MM_MCINOTIFY) == 1);
        QCOMPARE(ButtonStates(panel), kIdle);
        // A single file ends with its notice alone; WM_SHOWENDED belongs to continuous play.
        QCOMPARE(CountMessages(handled, WM_SHOWENDED), 0);
    }

    void continuousFromTheLastEntry() {
        AppSettings s = Settings(m_short);
        CPanelDlg panel(s);
        Search(panel, m_short, FileKind::Wave);
        // The run includes the selected entry, so starting at index 2 of 3 plays exactly one file.
        panel.resultList()->SetCurSel(2);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(CountMessages(handled, WM_SHOWENDED) == 1);
        QCOMPARE(Opened(), (std::vector<std::string>{Entries(panel)[2]}));
        QCOMPARE(ButtonStates(panel), kIdle);
    }

    // An extension without a line in the media table: the error text in an
    // OK box, no device left open, and the run ends with 1010 usable.
    void extensionWithoutTableLine() {
        MessageBoxes boxes;
        AppSettings s = Settings(m_short);
        CPanelDlg panel(s);
        Search(panel, m_short, FileKind::Wave);
        const std::string odd = m_home->path() + "/short/sound.xyz";
        QVERIFY(WriteFile(QString::fromStdString(odd), MakeWav(200)));
        // Added by hand as index 3, behind the three wave files. As the last entry it also ends
        // the run.
        panel.resultList()->AddString(odd);
        panel.resultList()->SetCurSel(3);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(CountMessages(handled, WM_SHOWENDED) == 1);
        QCOMPARE(boxes.shown.size(), 1u);
        QCOMPARE(boxes.shown[0].text, QString::fromStdString(MciGetErrorString(MciError::NoDeviceType)));
        QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(m_devices->OpenCount(), 0);
        QCOMPARE(panel.mciDevice(), 0);
        QCOMPARE(ButtonStates(panel), kIdle);
    }

    // A new search stops the file that plays and ends continuous play.
    void searchingStopsPlayback() {
        AppSettings s = Settings(m_long);
        CPanelDlg panel(s);
        Search(panel, m_long, FileKind::Wave);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        Button(panel, PanelId::Next)->click();
        // The search must find a device open, otherwise there would be nothing to stop.
        PANEL_WAIT(panel.mciDevice() != 0);
        Search(panel, m_short, FileKind::Wave);
        // `handled` was connected before the search, so the notice counts whether it came during
        // the search or after it.
        PANEL_WAIT(CountMessages(handled, MM_MCINOTIFY) == 1);
        QTest::qWait(300);
        QCOMPARE(m_devices->opened.size(), 1u);
        QCOMPARE(panel.mciDevice(), 0);
        QCOMPARE(panel.running().load(), 0);
        QCOMPARE(ButtonStates(panel), kIdle);
    }

    // Closing the panel while a file plays closes its device.
    void closingThePanelClosesTheDevice() {
        {
            // The inner scope destroys the panel while its file is still playing.
            AppSettings s = Settings(m_long);
            CPanelDlg panel(s);
            Search(panel, m_long, FileKind::Wave);
            Button(panel, PanelId::Next)->click();
            PANEL_WAIT(panel.mciDevice() != 0);
        }
        QCOMPARE(m_devices->OpenCount(), 0);
        QTest::qWait(100);  // the stopped play's notice finds no panel
    }
};

QTEST_MAIN(PanelMediaTest)
#include "panel_media_test.moc"
