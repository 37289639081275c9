// The program's windows under a real window manager (openbox on Xvfb, started
// by run-with-wm.sh): always-on-top inside the panel's running modal loop,
// outer rectangles with the frame, growing within the available area, the
// title-bar functions each window asks for, the viewer's state across
// minimising the panel, restoring either window bringing both back, the real
// Menu key and Shift+F10 opening the panel's menu once, the video window as
// the panel's transient, and a video window that leaves the keys to the viewer.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gst/gst.h>

#include <atomic>
#include <functional>

#include "app/key_filter.h"
#include "viewer/option_sheet.h"
#include "media/gst_mci_devices.h"
#include "media/mci_video_wnd.h"
#include "panel/about_dlg.h"
#include "panel/search_status_dlg.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"
#include "x11_probe.h"

using namespace panel_test;
using namespace peekar;
using wm_test::X11Probe;
using wm_test::Xdotool;

namespace {

constexpr int kWait = 10000;

// The window manager has framed the window: its frame extents are set and
// Qt knows them.
bool Framed(const QWidget& w, const X11Probe& x) {
    return w.isVisible() && x.FrameExtents(static_cast<xcb_window_t>(w.winId())).size() == 4 &&
           w.frameGeometry() != w.geometry();
}

xcb_window_t Xid(const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); }

// Position of a window in the window manager's stacking order, bottom 0.
int StackIndex(const X11Probe& x, const QWidget& w) {
    const std::vector<std::uint32_t> order = x.Stacking();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == Xid(w)) return static_cast<int>(i);
    return -1;
}

QRect Outer(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

// Whether a window was minimised, at each change of its state.
class StateLog : public QObject {
public:
    explicit StateLog(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    ~StateLog() override { m_window.removeEventFilter(this); }
    QList<bool> states;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::WindowStateChange) states << m_window.isMinimized();
        return false;
    }

private:
    QWidget& m_window;
};

}  // namespace

class WmWindowsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    std::string m_folder;
    QTemporaryDir m_pictures;

private slots:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        m_folder = MakeTree(m_home->path() + "/pics", {"a.bmp", "b.bmp"});
        X11Probe x;
        QVERIFY2(x.ok(), "no X display: run under tests/wm/run-with-wm.sh");
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "Qt must run on its X11 platform");
    }

    // The panel's menu item 常に手前 (from the keyboard, as the program's
    // key rules stand) and check box 1012 of the options sheet, each twice,
    // all inside the panel's running modal loop.
    void alwaysOnTopKeepsThePanelRunning() {
        X11Probe x;
        CKeyFilter keyRules;
        qApp->installEventFilter(&keyRules);
        AppSettings s = Settings(m_folder);
        s.TopMost = 1;
        s.CLeft = 300;
        s.CTop = 100;
        CPanelDlg panel(s);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel, x) && Framed(*g_viewWnd, x), kWait);
        const WId id = panel.winId();
        const QPoint corner = panel.frameGeometry().topLeft();
        QCOMPARE(corner, QPoint(300, 100));
        QTRY_VERIFY_WITH_TIMEOUT(x.HasState(Xid(panel), "_NET_WM_STATE_ABOVE"), kWait);

        // After a toggle: the panel is still the running modal dialog, on
        // the same native window at the same place, and the window manager
        // stacks it as the setting says, also when the viewer is raised.
        const auto expect = [&](int topMost) {
            QTRY_COMPARE_WITH_TIMEOUT(x.HasState(Xid(panel), "_NET_WM_STATE_ABOVE"), topMost == 1, kWait);
            QCOMPARE(s.TopMost, topMost);
            QCOMPARE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topMost == 1);
            QVERIFY(panel.isVisible());
            QCOMPARE(QApplication::activeModalWidget(), &panel);
            QCOMPARE(panel.winId(), id);
            QCOMPARE(panel.frameGeometry().topLeft(), corner);
            // A click on the viewer raises it, as far as the panel's layer lets it.
            QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(g_viewWnd->winId()),
                             QStringLiteral("40"), QStringLiteral("60"), QStringLiteral("click"), QStringLiteral("1")}));
            if (topMost == 1)
                QTRY_VERIFY_WITH_TIMEOUT(StackIndex(x, panel) > StackIndex(x, *g_viewWnd), kWait);
            else
                QTRY_VERIFY_WITH_TIMEOUT(StackIndex(x, *g_viewWnd) > StackIndex(x, panel), kWait);
        };
        const QPoint click(10, panel.height() - 10);
        const auto openMenu = [&] { PostMessageTo(&panel, WM_RBUTTONUP, 0, MakePointParam(click.x(), click.y())); };
        // Runs while the menu's own loop runs (inside the panel's).
        const auto pressInMenu = [&](const QStringList& keys) {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), kWait);
            QVERIFY(Xdotool(QStringList{QStringLiteral("key")} + keys));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, kWait);
        };
        const auto openOptions = [&] {
            QMetaObject::invokeMethod(
                g_viewWnd, [] { g_viewWnd->OnCommand(CViewWnd::IdOptions); }, Qt::QueuedConnection);
        };
        // Runs while the sheet's own modal loop runs.
        const auto toggleInSheet = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<COptionSheet*>(QApplication::activeModalWidget()), kWait);
            auto* sheet = qobject_cast<COptionSheet*>(QApplication::activeModalWidget());
            sheet->Page().CheckBox(COptionPage1::IdTopMost)->click();
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        };
        const QStringList downEnter{QStringLiteral("Down"), QStringLiteral("Return")};
        ModalScript script(panel, {
            openMenu, [&] { pressInMenu(downEnter); }, [&] { expect(0); },
            // Escape closes the menu and changes nothing.
            openMenu, [&] { pressInMenu({QStringLiteral("Escape")}); }, [&] { expect(0); },
            openMenu, [&] { pressInMenu(downEnter); }, [&] { expect(1); },
            openOptions, toggleInSheet, [&] { expect(0); },
            openOptions, toggleInSheet, [&] { expect(1); },
        });
        script.Run();
        qApp->removeEventFilter(&keyRules);
        QVERIFY(script.finished());
        QCOMPARE(s.TopMost, 1);
        QCOMPARE(s.CLeft, 300);
        QCOMPARE(s.CTop, 100);
    }

    // Stored positions are outer rectangles: the windows open there with
    // their frames and store the same rectangles again, run after run.
    void outerRectanglesRoundTrip_data() {
        QTest::addColumn<QList<int>>("stored");    // CLeft CTop VLeft VTop VRight VBottom
        QTest::addColumn<QList<int>>("expected");  // the same, as placed
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const int w = screen.width(), h = screen.height();
        QTest::newRow("first run") << QList<int>{-1, -1, 0, 0, 0, 0} << QList<int>{w / 2, 0, 0, 0, w / 2, h / 2};
        QTest::newRow("stored places") << QList<int>{700, 30, 50, 60, 450, 360}
                                       << QList<int>{700, 30, 50, 60, 450, 360};
    }
    void outerRectanglesRoundTrip() {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, expected);
        X11Probe x;
        AppSettings s = Settings(m_folder);
        s.CLeft = stored[0];
        s.CTop = stored[1];
        s.VLeft = stored[2];
        s.VTop = stored[3];
        s.VRight = stored[4];
        s.VBottom = stored[5];
        const QPoint panelCorner(expected[0], expected[1]);
        const QRect viewer = Outer(expected[2], expected[3], expected[4], expected[5]);
        for (int run = 0; run < 2; ++run) {
            {
                CPanelDlg panel(s);
                QTRY_VERIFY_WITH_TIMEOUT(Framed(panel, x) && Framed(*g_viewWnd, x), kWait);
                QTRY_COMPARE_WITH_TIMEOUT(g_viewWnd->frameGeometry(), viewer, kWait);
                QTRY_COMPARE_WITH_TIMEOUT(panel.frameGeometry().topLeft(), panelCorner, kWait);
                // The client area lies inside the frame by the window
                // manager's extents: the title bar is on the screen.
                const std::vector<std::uint32_t> e = x.FrameExtents(Xid(*g_viewWnd));
                QCOMPARE(g_viewWnd->geometry().topLeft(),
                         viewer.topLeft() + QPoint(static_cast<int>(e[0]), static_cast<int>(e[2])));
                QVERIFY(g_viewWnd->geometry().top() > 0);
                panel.done(0);
            }
            QCOMPARE(Outer(s.VLeft, s.VTop, s.VRight, s.VBottom), viewer);
            QCOMPARE(QPoint(s.CLeft, s.CTop), panelCorner);
        }
    }

    // Growing to a picture keeps the whole framed window, scroll bars and
    // bottom border included, on the screen's available area.
    void growingStaysOnTheAvailableArea_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("client");  // (0, 0): up to the area's right and bottom edges
        QTest::newRow("fits on the screen") << QSize(700, 450) << QSize(700, 450);
        QTest::newRow("larger than the screen") << QSize(2000, 1500) << QSize(0, 0);
    }
    void growingStaysOnTheAvailableArea() {
        QFETCH(QSize, picture);
        QFETCH(QSize, client);
        X11Probe x;
        const std::string path = m_pictures.filePath(QStringLiteral("big.bmp")).toStdString();
        QVERIFY(viewer_fixtures::WriteBmp(path, picture.width(), picture.height(), [](int, int) { return 0x3366CCu; }));
        ViewerHarness h;
        h.view->Create(QRect(200, 150, 600, 400));
        QTRY_VERIFY_WITH_TIMEOUT(Framed(*h.view, x), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.view->frameGeometry(), QRect(200, 150, 600, 400), kWait);
        h.SetEntries({path});
        h.view->SetKind(FileKind::Bitmap);
        QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 1, nullptr)), 1);
        const QRect area = h.view->screen()->availableGeometry();
        if (client.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(h.view->frameGeometry().right() == area.right() &&
                                         h.view->frameGeometry().bottom() == area.bottom(),
                                     kWait);
            QTRY_VERIFY_WITH_TIMEOUT(h.view->ScrollBarShown(Qt::Horizontal) && h.view->ScrollBarShown(Qt::Vertical),
                                     kWait);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(h.view->ClientSize(), client, kWait);
        }
        QCOMPARE(h.view->frameGeometry().topLeft(), QPoint(200, 150));
        QVERIFY(area.contains(h.view->frameGeometry()));
    }

    // The functions each window asks of the window manager, and the ones the
    // window manager then allows: maximising only for the viewer.
    void titleBarButtons_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("maximise");
        QTest::addColumn<bool>("close");
        QTest::newRow("viewer") << QStringLiteral("viewer") << true << true << false;
        QTest::newRow("panel") << QStringLiteral("panel") << true << false << true;
        QTest::newRow("status window") << QStringLiteral("status") << false << false << false;
        QTest::newRow("about box") << QStringLiteral("about") << false << false << true;
        QTest::newRow("options sheet") << QStringLiteral("options") << false << false << true;
    }
    void titleBarButtons() {
        QFETCH(QString, window);
        QFETCH(bool, minimise);
        QFETCH(bool, maximise);
        QFETCH(bool, close);
        X11Probe x;
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        std::atomic<int> abortFlag{0};
        std::unique_ptr<QWidget> own;
        QWidget* w = nullptr;
        if (window == QLatin1String("viewer")) w = g_viewWnd;
        if (window == QLatin1String("panel")) w = &panel;
        if (window == QLatin1String("status")) own = std::make_unique<CSearchStatusDlg>(&abortFlag, &panel);
        if (window == QLatin1String("about")) own = std::make_unique<CAboutDlg>(&panel);
        if (window == QLatin1String("options")) own = std::make_unique<COptionSheet>(false, &panel);
        if (own) {
            own->show();
            w = own.get();
        }
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(*w, x), kWait);
        QCOMPARE(x.AsksFor(Xid(*w), X11Probe::kMwmFuncMinimize), minimise);
        QCOMPARE(x.AsksFor(Xid(*w), X11Probe::kMwmFuncMaximize), maximise);
        QCOMPARE(x.AsksFor(Xid(*w), X11Probe::kMwmFuncClose), close);
        QTRY_COMPARE_WITH_TIMEOUT(x.Allows(Xid(*w), "_NET_WM_ACTION_MAXIMIZE_VERT"), maximise, kWait);
        QCOMPARE(x.Allows(Xid(*w), "_NET_WM_ACTION_MAXIMIZE_HORZ"), maximise);
        if (own) own->close();
        panel.done(0);
    }

    // Minimising the panel through the window manager takes the viewer
    // along; activating the panel again brings the viewer back as it was.
    void restoringThePanelRestoresTheViewer_data() {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal viewer") << false;
        QTest::newRow("maximised viewer") << true;
    }
    void restoringThePanelRestoresTheViewer() {
        QFETCH(bool, maximised);
        X11Probe x;
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel, x) && Framed(*g_viewWnd, x), kWait);
        const xcb_window_t viewer = Xid(*g_viewWnd);
        const QString panelId = QString::number(panel.winId());
        const auto maximisedByWm = [&] {
            return x.HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT") && x.HasState(viewer, "_NET_WM_STATE_MAXIMIZED_HORZ");
        };
        StateLog panelStates(panel);
        ModalScript script(panel, {
            [&] {
                if (!maximised) return;
                g_viewWnd->showMaximized();
                QTRY_VERIFY_WITH_TIMEOUT(maximisedByWm(), kWait);
            },
            [&] {
                panelStates.states.clear();
                QVERIFY(Xdotool({QStringLiteral("windowminimize"), panelId}));
                QTRY_VERIFY_WITH_TIMEOUT(x.HasState(viewer, "_NET_WM_STATE_HIDDEN") &&
                                             maximisedByWm() == maximised,
                                         kWait);
                // ... and the program has heard all of it, and the panel went
                // down once and stayed down while the viewer followed it. (Qt's
                // own maximised flag of a hidden window depends on the order in
                // which the window manager's state changes arrive; what counts
                // is the state the viewer comes back in, checked below.)
                QTRY_VERIFY_WITH_TIMEOUT(panel.isMinimized() && g_viewWnd->isMinimized(), kWait);
                QCOMPARE(panelStates.states, QList<bool>{true});
                QVERIFY(x.HasState(Xid(panel), "_NET_WM_STATE_HIDDEN"));
            },
            [&] {
                QVERIFY(Xdotool({QStringLiteral("windowactivate"), panelId}));
                QTRY_VERIFY_WITH_TIMEOUT(!x.HasState(viewer, "_NET_WM_STATE_HIDDEN"), kWait);
                QTRY_COMPARE_WITH_TIMEOUT(maximisedByWm(), maximised, kWait);
                QTRY_COMPARE_WITH_TIMEOUT(g_viewWnd->isMaximized(), maximised, kWait);
                QVERIFY(!g_viewWnd->isMinimized());
                QVERIFY(!panel.isMinimized());
            },
        });
        script.Run();
        QVERIFY(script.finished());
    }

    // The viewer minimised first, then the panel: activating either window
    // (a taskbar click) brings both back.
    void restoringEitherWindowRestoresBoth_data() {
        QTest::addColumn<bool>("activateViewer");
        QTest::newRow("the viewer activated") << true;
        QTest::newRow("the panel activated") << false;
    }
    void restoringEitherWindowRestoresBoth() {
        QFETCH(bool, activateViewer);
        X11Probe x;
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel, x) && Framed(*g_viewWnd, x), kWait);
        const QString viewerId = QString::number(g_viewWnd->winId());
        const QString panelId = QString::number(panel.winId());
        ModalScript script(panel, {
            [&] {
                QVERIFY(Xdotool({QStringLiteral("windowminimize"), viewerId}));
                QTRY_VERIFY_WITH_TIMEOUT(g_viewWnd->isMinimized() && x.HasState(Xid(*g_viewWnd), "_NET_WM_STATE_HIDDEN"),
                                         kWait);
            },
            [&] {
                QVERIFY(Xdotool({QStringLiteral("windowminimize"), panelId}));
                QTRY_VERIFY_WITH_TIMEOUT(panel.isMinimized() && x.HasState(Xid(panel), "_NET_WM_STATE_HIDDEN"), kWait);
                QVERIFY(g_viewWnd->isMinimized());
            },
            [&] {
                QVERIFY(Xdotool({QStringLiteral("windowactivate"), activateViewer ? viewerId : panelId}));
                QTRY_VERIFY_WITH_TIMEOUT(!x.HasState(Xid(panel), "_NET_WM_STATE_HIDDEN") &&
                                             !x.HasState(Xid(*g_viewWnd), "_NET_WM_STATE_HIDDEN"),
                                         kWait);
                QTRY_VERIFY_WITH_TIMEOUT(!panel.isMinimized() && !g_viewWnd->isMinimized(), kWait);
            },
        });
        script.Run();
        QVERIFY(script.finished());
    }

    // The real Menu key and Shift+F10, as the display sends them (X11 also
    // sends a context-menu request for the Menu key), open the panel's menu
    // once each, with the focus in each of its lists.
    void menuKeysOpenTheMenuOnce_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("focus");  // 0 folder list, 1 kind list, 2 result list
        for (int focus = 0; focus < 3; ++focus) {
            QTest::addRow("Menu, list %d", focus) << QStringLiteral("Menu") << focus;
            QTest::addRow("Shift+F10, list %d", focus) << QStringLiteral("shift+F10") << focus;
        }
    }
    void menuKeysOpenTheMenuOnce() {
        QFETCH(QString, key);
        QFETCH(int, focus);
        X11Probe x;
        CKeyFilter keyRules;
        qApp->installEventFilter(&keyRules);
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel, x) && Framed(*g_viewWnd, x), kWait);
        int menus = 0;
        SetMenuFunction([&](QMenu&, const QPoint&) {
            ++menus;
            return static_cast<QAction*>(nullptr);
        });
        QWidget* lists[] = {panel.folderList(), panel.kindList(), panel.resultList()};
        ModalScript script(panel, {
            [&] {
                QVERIFY(Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(panel.winId())}));
                QTRY_VERIFY_WITH_TIMEOUT(panel.isActiveWindow(), kWait);
                lists[focus]->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY_WITH_TIMEOUT(lists[focus]->hasFocus(), kWait);
            },
            [&] { QVERIFY(Xdotool({QStringLiteral("key"), key})); },
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(menus >= 1, kWait);
                // Whatever else the key brings has arrived by the next key's turn.
                QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("shift")}));
                QTest::qWait(300);
                QCOMPARE(menus, 1);
            },
        });
        script.Run();
        SetMenuFunction({});
        qApp->removeEventFilter(&keyRules);
        QVERIFY(script.finished());
    }

    // The video window the media device opens for the panel is the panel's
    // transient, as the window manager sees it.
    void theVideoWindowIsTheTransientOfThePanel() {
        X11Probe x;
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel, x), kWait);
        // Half a second of colour bars.
        gst_init(nullptr, nullptr);
        const QString clip = m_pictures.filePath(QStringLiteral("clip.avi"));
        GstElement* maker = gst_parse_launch(
            QStringLiteral("videotestsrc num-buffers=5 ! video/x-raw,format=I420,width=64,height=48,framerate=10/1 ! "
                           "avimux ! filesink location=\"%1\"")
                .arg(clip).toUtf8().constData(),
            nullptr);
        QVERIFY(maker);
        gst_element_set_state(maker, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(maker);
        GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool made = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
        if (end) gst_message_unref(end);
        gst_object_unref(bus);
        gst_element_set_state(maker, GST_STATE_NULL);
        gst_object_unref(maker);
        QVERIFY(made);

        GstMciDevices devices(GstMciOptions::FakeSinks());
        MciOpenParams params;
        params.deviceType = "MPEGVideo";
        params.elementName = QFile::encodeName(clip).toStdString();
        params.windowStyle = MciWindowStyle::OverlappedVisible;
        params.parentWindow = &panel;
        MciDeviceId id = 0;
        QCOMPARE(devices.Open(params, id), MciError::None);
        CMciVideoWnd* video = devices.VideoWindow(id);
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(Framed(*video, x), kWait);
        QCOMPARE(x.Values(Xid(*video), "WM_TRANSIENT_FOR"), (std::vector<std::uint32_t>{Xid(panel)}));
        QCOMPARE(devices.Close(id), MciError::None);
    }

    // A video window that appears while the viewer has the keyboard leaves
    // it there: the viewer's keys go on working.
    void videoWindowLeavesTheKeysToTheViewer() {
        X11Probe x;
        ViewerHarness h;
        h.SetEntries({"/a.avi", "/b.avi"});
        h.view->Create(QRect(100, 100, 400, 300));
        QTRY_VERIFY_WITH_TIMEOUT(Framed(*h.view, x), kWait);
        h.view->activateWindow();
        h.view->centralWidget()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(x.InputFocus(), Xid(*h.view), kWait);

        CMciVideoWnd video(QStringLiteral("a.avi"));
        video.show();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(video, x), kWait);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
        QTRY_VERIFY_WITH_TIMEOUT(!h.posted.empty(), kWait);
        QCOMPARE(h.posted.front(), (PostedMessage{ViewerToPanel::WmMoveSelection, 1}));
        QCOMPARE(x.InputFocus(), Xid(*h.view));
    }
};

QTEST_MAIN(WmWindowsTest)
#include "wm_windows_test.moc"
