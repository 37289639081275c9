// Stepping through a search result with the real panel and viewer: grid
// pages and the buttons, the selection's paging rule, the viewer's keys, and
// the slideshow worker with its pause, its waits for the viewer and for a
// picture to be shown, its stop request and its end.
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include "panel/file_list_box.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"

using namespace panel_test;
using namespace peekar;

namespace {

constexpr std::uintptr_t kSelChange = (static_cast<std::uintptr_t>(LBN_SELCHANGE) << 16) | PanelId::ResultList;

std::pair<int, int> VisibleRange() {
    int first = -1, last = -1;
    if (!g_viewWnd->GetVisibleRange(first, last)) return {-1, -1};
    return {first, last};
}

// The entry whose picture the viewer shows (its title is the entry's path);
// the selection may already have moved on.
int ShownEntry(const CPanelDlg& panel) {
    const std::string title = g_viewWnd->windowTitle().toStdString();
    for (int i = 0; i < panel.resultList()->GetCount(); ++i)
        if (panel.resultList()->GetText(i) == title) return i;
    return -1;
}

// Each step of a slideshow as the panel shows it: the selection and when.
struct ShowLog {
    std::vector<int> shown;
    std::vector<qint64> at;
    QElapsedTimer clock;
    std::function<void(int step)> onStep;  // runs after the step's picture is shown
    int ended = 0;

    // Steps asked for whose picture is not on screen yet (the viewer decodes
    // it first; its title changes when it is shown).
    int waiting = 0;
    int asked = 0;  // steps handled by the panel

    explicit ShowLog(CPanelDlg& panel) {
        clock.start();
        QObject::connect(&panel, &CPanelDlg::messageHandled, &panel,
                         [this, &panel](unsigned msg, quintptr wParam, qintptr) {
                             if (msg == WM_COMMAND && wParam == kSelChange) {
                                 ++asked;
                                 if (KindGroupOf(panel.kind()) == KindGroup::Picture) {
                                     ++waiting;
                                 } else {
                                     Shown(panel);
                                 }
                             }
                             if (msg == WM_SHOWENDED) ++ended;
                         });
        QObject::connect(g_viewWnd, &QWidget::windowTitleChanged, &panel, [this, &panel](const QString&) {
            if (waiting == 0) return;
            --waiting;
            Shown(panel);
        });
    }
    void Shown(CPanelDlg& panel) {
        shown.push_back(ShownEntry(panel));
        at.push_back(clock.elapsed());
        if (onStep) onStep(static_cast<int>(shown.size()));
    }
};

}  // namespace

class PanelNavigationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    std::string m_icons, m_jpegs, m_gifs;

    // Searches `folder` for `kind` and waits for the result (and, for the
    // grid kinds, for the first page).
    static void Search(CPanelDlg& panel, const std::string& folder, int kind) {
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        panel.SetIconCounter([](const std::string&) { return 1; });
        StartSearch(panel, folder, kind);
        [&] { PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1); }();
        if (KindGroupOf(kind) == KindGroup::IconGrid) [&] { PANEL_WAIT(CountMessages(handled, WM_PAGEDRAWN) >= 1); }();
        // A picture kind: the first picture is decoded and on screen.
        if (KindGroupOf(kind) == KindGroup::Picture) [&] { PANEL_WAIT(!g_viewWnd->PictureLoading()); }();
    }

    static void Copies(const std::string& from, const std::string& folder, const char* ext, int n) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < n; ++i)
            std::filesystem::copy_file(from, folder + "/p" + std::to_string(i) + ext,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Starts a slideshow over the JPEGs with the longest pause and waits
    // until its first picture is shown.
    void StartSlowShow(CPanelDlg& panel, ShowLog& log) {
        Search(panel, m_jpegs, FileKind::Jpeg);
        qobject_cast<QSlider*>(panel.control(PanelId::Speed))->setValue(0);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.shown.size() == 1);
    }

private slots:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        std::vector<std::string> icons;
        for (int i = 0; i < 50; ++i) icons.push_back("i" + std::to_string(100 + i) + ".ico");
        m_icons = MakeTree(m_home->path() + "/icons", icons);
        m_jpegs = m_home->path() + "/jpegs";
        Copies(PEEKAR_TEST_DATA_DIR "/jpeg/testorig.jpg", m_jpegs, ".jpg", 5);
        m_gifs = m_home->path() + "/gifs";
        // four frames of 100, 200, 300 and 400 ms
        Copies(PEEKAR_TEST_DATA_DIR "/gif/wuffs-animated-red-blue.gif", m_gifs, ".gif", 2);
    }

    // 50 entries on a grid of 4 rows and 5 columns: pages 0-19, 20-39, 40-49.
    void gridPagesWithTheButtons() {
        AppSettings s = Settings(m_icons);
        CPanelDlg panel(s);
        g_viewWnd->ResizeClient(5 * 42, 4 * 42);
        Search(panel, m_icons, FileKind::Icon);
        int rows = 0, columns = 0;
        g_viewWnd->GetGridSize(rows, columns);
        QCOMPARE(rows, 4);
        QCOMPARE(columns, 5);
        QCOMPARE(VisibleRange(), std::make_pair(0, 19));
        QCOMPARE(Button(panel, PanelId::Next)->text(), QStringLiteral("次ページ"));
        QCOMPARE(Button(panel, PanelId::Previous)->text(), QStringLiteral("前ページ"));

        struct Step {
            int button;
            std::pair<int, int> range;
            bool previousEnabled, nextEnabled;
        };
        const Step steps[] = {
            {PanelId::Next, {20, 39}, true, true},     {PanelId::Next, {40, 49}, true, false},
            {PanelId::Previous, {20, 39}, true, true}, {PanelId::Previous, {0, 19}, false, true},
        };
        QVERIFY(!Button(panel, PanelId::Previous)->isEnabled());
        QVERIFY(Button(panel, PanelId::Next)->isEnabled());
        for (const Step& step : steps) {
            QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
            Button(panel, step.button)->click();
            QCOMPARE(panel.resultList()->GetCurSel(), step.range.first);
            PANEL_WAIT(CountMessages(handled, WM_PAGEDRAWN) >= 1);
            QCOMPARE(VisibleRange(), step.range);
            QCOMPARE(Button(panel, PanelId::Previous)->isEnabled(), step.previousEnabled);
            QCOMPARE(Button(panel, PanelId::Next)->isEnabled(), step.nextEnabled);
            QVERIFY(!Button(panel, PanelId::Skip)->isEnabled());
        }
        // At the first page 1009 does nothing, at the last one 1010.
        panel.OnCommand(PanelId::Previous);
        QCOMPARE(VisibleRange(), std::make_pair(0, 19));
        QSignalSpy drawn(&panel, &CPanelDlg::messageHandled);
        g_viewWnd->ShowFrom(40);
        PANEL_WAIT(CountMessages(drawn, WM_PAGEDRAWN) >= 1);
        panel.OnCommand(PanelId::Next);
        QCOMPARE(VisibleRange(), std::make_pair(40, 49));
    }

    // A selected entry off the page turns back a whole page when it lies just
    // before it, and otherwise starts the page at the selection.
    void selectionMovesThePage_data() {
        QTest::addColumn<int>("pageStart");
        QTest::addColumn<int>("select");
        QTest::addColumn<int>("first");
        QTest::newRow("one before the page") << 20 << 19 << 0;
        QTest::newRow("far before the page") << 40 << 3 << 3;
        QTest::newRow("just before, whole page back") << 40 << 39 << 20;
        QTest::newRow("on the page") << 20 << 25 << 20;
        QTest::newRow("past the page") << 20 << 45 << 45;
        QTest::newRow("last entry of the page") << 0 << 19 << 0;
    }
    void selectionMovesThePage() {
        QFETCH(int, pageStart);
        QFETCH(int, select);
        QFETCH(int, first);
        AppSettings s = Settings(m_icons);
        CPanelDlg panel(s);
        g_viewWnd->ResizeClient(5 * 42, 4 * 42);
        Search(panel, m_icons, FileKind::Icon);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        g_viewWnd->ShowFrom(pageStart);
        PANEL_WAIT(CountMessages(handled, WM_PAGEDRAWN) >= 1);  // the page is known once drawn
        panel.resultList()->SetCurSel(select);
        panel.OnMessage(WM_COMMAND, kSelChange, 0);
        QCOMPARE(VisibleRange().first, first);
        QCOMPARE(panel.resultList()->GetCurSel(), select);
        QTRY_COMPARE(g_viewWnd->MarkCell(), select - first);
    }

    // Up and Down in the viewer move the selection by one and stop at the ends.
    void upAndDownStopAtTheEnds() {
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 0;
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        QCOMPARE(panel.resultList()->GetCurSel(), 0);
        struct Key {
            Qt::Key key;
            int selection;
        };
        const Key keys[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                            {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 4}, {Qt::Key_Down, 4}};
        for (const Key& k : keys) {
            QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
            QTest::keyClick(g_viewWnd->Client(), k.key);
            PANEL_WAIT(CountMessages(handled, WM_MOVESELECTION) == 1);
            QCOMPARE(panel.resultList()->GetCurSel(), k.selection);
        }
    }

    // From entry 0 the show steps through entries 1-4, ends, and gives 1010
    // back; P during the show starts no second one. With automatic scrolling
    // on, small pictures end their pass at once.
    void slideshowStepsToTheEnd_data() {
        QTest::addColumn<int>("autoScroll");
        QTest::newRow("no automatic scrolling") << 0;
        QTest::newRow("automatic scrolling") << 1;
    }
    void slideshowStepsToTheEnd() {
        QFETCH(int, autoScroll);
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = autoScroll;
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        QCOMPARE(Button(panel, PanelId::Next)->text(), QStringLiteral("連続再生"));
        QCOMPARE(Button(panel, PanelId::Previous)->text(), QStringLiteral("停止"));
        QVERIFY(Button(panel, PanelId::Next)->isEnabled());
        QVERIFY(!Button(panel, PanelId::Previous)->isEnabled());
        ShowLog log(panel);
        bool nextEnabledDuringShow = true, stopEnabledDuringShow = false;
        log.onStep = [&](int step) {
            if (step == 1) {
                nextEnabledDuringShow = Button(panel, PanelId::Next)->isEnabled();
                stopEnabledDuringShow = Button(panel, PanelId::Previous)->isEnabled();
                QTest::keyClick(g_viewWnd->Client(), Qt::Key_P);
            }
        };
        Button(panel, PanelId::Next)->click();
        QCOMPARE(panel.running().load(), 1);
        PANEL_WAIT(log.ended == 1);
        QCOMPARE(log.shown, (std::vector<int>{1, 2, 3, 4}));
        QVERIFY(!nextEnabledDuringShow);
        QVERIFY(stopEnabledDuringShow);
        QCOMPARE(panel.running().load(), 0);
        QVERIFY(Button(panel, PanelId::Next)->isEnabled());
        QVERIFY(!Button(panel, PanelId::Previous)->isEnabled());
        QVERIFY(!Button(panel, PanelId::Skip)->isEnabled());
        QTest::qWait(300);
        QCOMPARE(log.ended, 1);
        QCOMPARE(log.shown.size(), 4u);
    }

    void slideshowFromTheLastEntryEndsAtOnce() {
        AppSettings s = Settings(m_jpegs);
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        panel.resultList()->SetCurSel(4);
        ShowLog log(panel);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.ended == 1);
        QVERIFY(log.shown.empty());
        QCOMPARE(panel.resultList()->GetCurSel(), 4);
        QVERIFY(Button(panel, PanelId::Next)->isEnabled());
        // The panel's shows wait up to 10 s for each entry to be shown.
        QCOMPARE(g_slideshowRequest.displayTimeout, std::chrono::milliseconds(10000));
        // and it can run again from the start
        panel.resultList()->SetCurSel(3);
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.ended == 2);
        QCOMPARE(log.shown, (std::vector<int>{4}));
    }

    void keySStopsTheSlideshow() {
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 0;
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        qobject_cast<QSlider*>(panel.control(PanelId::Speed))->setValue(0);  // "遅い": 1000 ms
        QCOMPARE(panel.delay(), 1000);
        ShowLog log(panel);
        log.onStep = [&](int) { QTest::keyClick(g_viewWnd->Client(), Qt::Key_S); };
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.ended == 1);
        QCOMPARE(log.shown, (std::vector<int>{1}));
        QCOMPARE(panel.resultList()->GetCurSel(), 1);
        QVERIFY(Button(panel, PanelId::Next)->isEnabled());
        QVERIFY(!Button(panel, PanelId::Previous)->isEnabled());
    }

    // The worker reads the pause anew at every step: slowed down during the
    // first step, the steps after it wait the new pause.
    void trackBarChangesTheNextPause() {
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 0;
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        auto* speed = qobject_cast<QSlider*>(panel.control(PanelId::Speed));
        speed->setValue(speed->maximum());  // "速い": no pause
        QCOMPARE(panel.delay(), 0);
        ShowLog log(panel);
        log.onStep = [&](int step) {
            if (step == 1) speed->setValue(speed->maximum() - 700);
            if (step == 3) QTest::keyClick(g_viewWnd->Client(), Qt::Key_S);
        };
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.ended == 1);
        QCOMPARE(panel.delay(), 700);
        QCOMPARE(log.shown, (std::vector<int>{1, 2, 3}));
        QVERIFY2(log.at[2] - log.at[1] >= 650, qPrintable(QString::number(log.at[2] - log.at[1])));
    }

    // A GIF stays until its animation has played once.
    void slideshowWaitsForTheAnimation() {
        AppSettings s = Settings(m_gifs);
        s.AutoScroll = 0;
        CPanelDlg panel(s);
        Search(panel, m_gifs, FileKind::Gif);
        qobject_cast<QSlider*>(panel.control(PanelId::Speed))->setValue(1000);  // no pause
        ShowLog log(panel);
        qint64 endedAt = -1;
        connect(&panel, &CPanelDlg::messageHandled, &panel, [&](unsigned msg, quintptr, qintptr) {
            if (msg == WM_SHOWENDED) endedAt = log.clock.elapsed();
        });
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.ended == 1);
        QCOMPARE(log.shown, (std::vector<int>{1}));
        // four frames of 100 to 400 ms: at least the first three are shown
        QVERIFY2(endedAt - log.at[0] >= 550, qPrintable(QString::number(endedAt - log.at[0])));
        QCOMPARE(panel.viewerDone().load(), 0);
    }

    // With automatic scrolling, a picture larger than the viewer stays until
    // the viewer has scrolled to its end, across and down.
    void slideshowWaitsForTheScrollPass() {
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 1;
        s.FitToPicture = 0;
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        qobject_cast<QSlider*>(panel.control(PanelId::Speed))->setValue(1000);  // no pause
        // The pictures are 227 x 149: one half-second step to the end.
        g_viewWnd->ResizeClient(200, 130);
        PANEL_WAIT(g_viewWnd->ClientSize() == QSize(200, 130));
        panel.resultList()->SetCurSel(3);
        ShowLog log(panel);
        int downAtEnd = -1, acrossAtEnd = -1;
        connect(&panel, &CPanelDlg::messageHandled, &panel, [&](unsigned msg, quintptr, qintptr) {
            if (msg != WM_SHOWENDED) return;
            downAtEnd = g_viewWnd->ScrollPos(Qt::Vertical);
            acrossAtEnd = g_viewWnd->ScrollPos(Qt::Horizontal);
        });
        Button(panel, PanelId::Next)->click();
        PANEL_WAIT(log.ended == 1);
        QCOMPARE(log.shown, (std::vector<int>{4}));
        QVERIFY(g_viewWnd->ScrollBarShown(Qt::Vertical));
        QVERIFY(g_viewWnd->ScrollBarShown(Qt::Horizontal));
        QCOMPARE(downAtEnd, 100);
        QCOMPARE(acrossAtEnd, 100);
        QCOMPARE(panel.viewerDone().load(), 0);
    }

    // A picture the user-interface thread does not show in time holds the
    // show up for the display timeout only (10 s for the panel's shows, see
    // above). The test keeps the user-interface thread from showing anything
    // and runs the worker with a short timeout.
    void slideshowGoesOnWhenAPictureIsNotShownInTime() {
        using namespace std::chrono;
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 0;
        CPanelDlg panel(s);
        Search(panel, m_jpegs, FileKind::Jpeg);
        ShowLog log(panel);
        panel.resultList()->SetCurSel(2);
        std::atomic<int> delay{0}, stop{0}, viewerDone{0};
        SlideshowRequest request;
        request.panel = &panel;
        request.resultList = panel.resultList();
        request.kind = FileKind::Jpeg;
        request.delay = &delay;
        request.stopFlag = &stop;
        request.viewerDone = &viewerDone;
        request.displayTimeout = milliseconds(300);
        QElapsedTimer clock;
        clock.start();
        std::future<int> worker = std::async(std::launch::async, SlideshowWorker, request);
        // No events run here: entries 3 and 4 are each waited for in vain.
        const bool ended = worker.wait_for(seconds(5)) == std::future_status::ready;
        const qint64 took = clock.elapsed();
        if (!ended) {
            stop = 1;
            g_displayDone->Set();
        }
        worker.wait();
        QVERIFY2(ended, "the worker still waits for the first picture");
        QVERIFY2(took >= 2 * 300 - 20, qPrintable(QString::number(took)));
        QCOMPARE(panel.resultList()->GetCurSel(), 4);
        // The late requests are still handled, in order, once the thread is
        // free; the later one replaces the earlier before it reaches the screen.
        PANEL_WAIT(log.asked == 2 && !log.shown.empty() && log.shown.back() == 4);
        QVERIFY(log.shown.size() <= 2);
    }

    // A new search ends a running slideshow before it refills the list.
    void searchingEndsTheSlideshow() {
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 0;
        CPanelDlg panel(s);
        ShowLog log(panel);
        StartSlowShow(panel, log);
        Search(panel, m_gifs, FileKind::Gif);
        QVERIFY(!panel.slideshowThreadAlive());
        QCOMPARE(log.ended, 1);
        QCOMPARE(log.shown.size(), 1u);
        QCOMPARE(panel.running().load(), 0);
        QCOMPARE(panel.resultList()->GetCount(), 2);
        QCOMPARE(panel.resultList()->GetCurSel(), 0);
        QVERIFY(Button(panel, PanelId::Next)->isEnabled());
    }

    void closingThePanelEndsTheSlideshow() {
        AppSettings s = Settings(m_jpegs);
        s.AutoScroll = 0;
        {
            CPanelDlg panel(s);
            ShowLog log(panel);
            StartSlowShow(panel, log);
            QVERIFY(panel.slideshowThreadAlive());
        }
        QVERIFY(g_viewWnd == nullptr);
    }
};

QTEST_MAIN(PanelNavigationTest)
#include "panel_navigation_test.moc"
