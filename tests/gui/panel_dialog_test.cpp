// The panel dialog: its controls and texts, the kind list, placement of the
// panel and the viewer with the pull-back rules, minimising together, the
// about box, the drive box's message, and what closing stores.
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <climits>

#include "panel/drive_combo_box.h"
#include "panel/folder_list_box.h"
#include "panel_fixture.h"
#include "panel/viewer_link.h"
#include "platform/drive_types.h"

using namespace panel_test;
using namespace peekar;

// Most tests build a fresh panel from settings they filled in beforehand, because the constructor
// already places the windows, opens the viewer and fills the lists. The viewer is reached through
// the global g_viewWnd, which is set while a panel is open, so two panels must not be alive at
// once.
class PanelDialogTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    // The last folder given to most panels. It has exactly one subfolder, "sub", which lets the
    // folder list be checked by its first two entries.
    std::string m_folder;
    QRect Screen() const { return QGuiApplication::primaryScreen()->geometry(); }

private slots:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        m_folder = MakeTree(m_home->path() + "/pics", {"sub/a.gif"});
    }

    void controlsAndTexts() {
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QCOMPARE(panel.windowTitle(), QStringLiteral("Peekar"));
        struct Case {
            int id;
            const char* text;
            bool enabled;
        };
        // The state before any search: only the search button can be used. The text is passed to
        // the check below as well, so a missing control is reported by its caption.
        const Case buttons[] = {{PanelId::Search, "検索開始", true},
                                {PanelId::Next, "次へ", false},
                                {PanelId::Previous, "前へ", false},
                                {PanelId::Skip, "スキップ", false}};
        for (const Case& c : buttons) {
            auto* b = qobject_cast<QPushButton*>(panel.control(c.id));
            QVERIFY2(b, c.text);
            QCOMPARE(b->text(), QString::fromUtf8(c.text));
            QCOMPARE(b->isEnabled(), c.enabled);
        }
        QStringList labels;
        // The labels are found by their text among all labels of the panel, so neither ids nor
        // their order matter here.
        for (QLabel* l : panel.findChildren<QLabel*>()) labels << l->text();
        for (const char* t : {"ファイルの種類", "再生速度", "遅い", "速い"})
            QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
        auto* speed = qobject_cast<QSlider*>(panel.control(PanelId::Speed));
        QVERIFY(speed);
        QCOMPARE(speed->minimum(), 0);
        QCOMPARE(speed->maximum(), 1000);
        // The slider runs against the delay: 800 of 1000 gives 200, and the right end, 1000, gives
        // 0. Both pairs fit a delay of 1000 minus the slider's value.
        QCOMPARE(speed->value(), 800);
        QCOMPARE(speed->pageStep(), 100);
        QCOMPARE(panel.delay(), 200);
        speed->setValue(1000);
        QCOMPARE(panel.delay(), 0);
        QCOMPARE(panel.resultList()->toolTip(), QStringLiteral("ダブルクリックでファイル名をクリップボードにコピー"));
        QVERIFY(g_displayDone && g_displayDone->IsSet());
        // The result list lies inside the panel where dialog units 7,82 put it.
        QVERIFY(panel.rect().contains(panel.resultList()->geometry()));
        QVERIFY(panel.resultList()->geometry().top() > panel.control(PanelId::Search)->geometry().bottom());
    }

    void kindListRows() {
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        const QStringList expected = {"ｱｲｺﾝ", "ﾋﾞｯﾄﾏｯﾌﾟ", "WAVﾌｧｲﾙ", "ｶｰｿﾙ", "GIFﾌｧｲﾙ",
                                      "JPEGﾌｧｲﾙ", "MIDIﾌｧｲﾙ", "AVIﾌｧｲﾙ", "動画ﾌｧｲﾙ", "ｲﾒｰｼﾞ"};
        QListWidget* kinds = panel.kindList();
        QCOMPARE(kinds->count(), expected.size());
        for (int i = 0; i < kinds->count(); ++i) QCOMPARE(kinds->item(i)->text(), expected[i]);
        // Qt keeps the current row and the selected item separately, so both are checked: the
        // first kind has to be current and also marked.
        QCOMPARE(kinds->currentRow(), 0);
        QVERIFY(kinds->item(0)->isSelected());
    }

    void placement_data() {
        QTest::addColumn<QList<int>>("stored");    // CLeft CTop VLeft VTop VRight VBottom
        QTest::addColumn<QList<int>>("expected");  // panel x y, viewer left top width height
        const QRect sc = QGuiApplication::primaryScreen()->geometry();
        // The expected places are worked out from the size of the screen the test runs on, so the
        // rows hold for any screen large enough for the fixed values.
        const int w = sc.width(), h = sc.height();
        // With -1, -1 stored, the panel goes to the middle of the top edge. A viewer rectangle of
        // zero size becomes the upper left quarter of the screen.
        QTest::newRow("first run") << QList<int>{-1, -1, 0, 0, 0, 0}
                                   << QList<int>{w / 2, 0, 0, 0, w / 2, h / 2};
        // Stored are edges, expected are sizes: 330 - 30 = 300 wide and 240 - 40 = 200 high.
        QTest::newRow("stored places kept") << QList<int>{10, 20, 30, 40, 330, 240}
                                            << QList<int>{10, 20, 30, 40, 300, 200};
        // Each coordinate of the panel is judged on its own: the left edge goes back to the middle
        // of the screen while the valid top, 5, is kept. The next row does the same for the top.
        QTest::newRow("panel left beyond the screen") << QList<int>{w + 1, 5, 0, 0, 0, 0}
                                                      << QList<int>{w / 2, 5, 0, 0, w / 2, h / 2};
        QTest::newRow("panel top beyond the screen") << QList<int>{5, h + 1, 0, 0, 0, 0}
                                                     << QList<int>{5, 0, 0, 0, w / 2, h / 2};
        // The width is w + 10, wider than the screen, and is replaced by half the screen's width.
        // The height, 140 - 40 = 100, is fine and stays, as does the position.
        QTest::newRow("viewer wider than the screen") << QList<int>{0, 0, 30, 40, 30 + w + 10, 140}
                                                      << QList<int>{0, 0, 30, 40, w / 2, 100};
        QTest::newRow("viewer taller than the screen") << QList<int>{0, 0, 30, 40, 130, 40 + h + 1}
                                                       << QList<int>{0, 0, 30, 40, 100, h / 2};
        // An edge moved back keeps the other edge: the size follows.
        QTest::newRow("viewer above the screen") << QList<int>{0, 0, 30, -50, 130, 50}
                                                 << QList<int>{0, 0, 30, 0, 100, 50};
        // The left edge moves from -70 to 0 and the right edge stays at 30, so the width shrinks
        // from 100 to 30 instead of the whole window being shifted.
        QTest::newRow("viewer left of the screen") << QList<int>{0, 0, -70, 10, 30, 110}
                                                   << QList<int>{0, 0, 0, 10, 30, 100};
        // With the left edge put back to 0 and the right one still at w + 105, the viewer would be
        // wider than the screen, so the width becomes w / 2. The next row is the same case for top
        // and bottom.
        QTest::newRow("viewer right of the screen") << QList<int>{0, 0, w + 5, 10, w + 105, 110}
                                                    << QList<int>{0, 0, 0, 10, w / 2, 100};
        QTest::newRow("viewer below the screen, nothing left above") << QList<int>{0, 0, 10, h + 5, 110, h + 55}
                                                                     << QList<int>{0, 0, 10, 0, 100, h / 2};
        // Stored values at the ends of the int range: placed without overflow.
        QTest::newRow("viewer from the least to the greatest int") << QList<int>{0, 0, INT_MIN, 10, INT_MAX, 110}
                                                                   << QList<int>{0, 0, 0, 10, w / 2, 100};
        // 100 - INT_MIN does not fit into an int, so the width must not be computed from the
        // stored edges as they are. With the left edge at 0 first, it is simply 100 - 0 = 100.
        QTest::newRow("viewer from the least int to the screen") << QList<int>{0, 0, INT_MIN, 10, 100, 110}
                                                                 << QList<int>{0, 0, 0, 10, 100, 100};
        // Any place left of or above the screen is treated like the -1 of the first run.
        QTest::newRow("panel at the least int") << QList<int>{INT_MIN, INT_MIN, 0, 0, 0, 0}
                                                << QList<int>{w / 2, 0, 0, 0, w / 2, h / 2};
    }

    void placement() {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, expected);
        AppSettings s = Settings(m_folder);
        // All six values have to be set before the panel is made, as its constructor does the
        // placing. They are read again at the end, when they must hold the corrected rectangle.
        s.CLeft = stored[0];
        s.CTop = stored[1];
        s.VLeft = stored[2];
        s.VTop = stored[3];
        s.VRight = stored[4];
        s.VBottom = stored[5];
        CPanelDlg panel(s);
        QCOMPARE(panel.pos(), QPoint(expected[0], expected[1]));
        QVERIFY(panel.isVisible());
        QVERIFY(g_viewWnd != nullptr);
        // Built from position and size, whereas the settings hold edges with right and bottom just
        // outside. QRect made from two points includes both, hence the - 1 in the last check:
        // edges 30 and 330 give points 30 and 329, a width of 300.
        const QRect viewer(expected[2], expected[3], expected[4], expected[5]);
        // The rectangle is the viewer's outer one, the window frame included.
        QTRY_COMPARE(g_viewWnd->frameGeometry(), viewer);
        // The pulled-back rectangle is also what the settings hold now.
        QCOMPARE(QRect(QPoint(s.VLeft, s.VTop), QPoint(s.VRight - 1, s.VBottom - 1)), viewer);
    }

    void topMostFollowsTheSetting() {
        // The flag is set from the setting when the panel is made, so each value gets a new panel.
        // Switching while the panel is open is covered by the deletion tests.
        for (int top : {0, 1}) {
            AppSettings s = Settings(m_folder);
            s.TopMost = top;
            CPanelDlg panel(s);
            QCOMPARE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint), top == 1);
        }
    }

    void closingStoresThePanelPlaceAndEndsTheViewer() {
        AppSettings s = Settings(m_folder);
        s.CLeft = 15;
        s.CTop = 25;
        // Made with new, because the state has to be looked at between closing and destruction:
        // reject() alone must store the place and end the viewer.
        auto* panel = new CPanelDlg(s);
        panel->move(33, 44);
        QVERIFY(g_viewWnd != nullptr);
        panel->reject();
        QCOMPARE(s.CLeft, 33);
        QCOMPARE(s.CTop, 44);
        QVERIFY(g_viewWnd == nullptr);
        QVERIFY(!g_displayDone);
        delete panel;
        // Destroying a panel that was already closed must not change what closing has stored.
        QCOMPARE(s.CLeft, 33);
    }

    // A minimised window has no useful position to store, so closing it must leave the earlier 15,
    // 25 untouched.
    void minimisedPanelKeepsItsStoredPlace() {
        AppSettings s = Settings(m_folder);
        s.CLeft = 15;
        s.CTop = 25;
        auto* panel = new CPanelDlg(s);
        panel->showMinimized();
        panel->reject();
        QCOMPARE(s.CLeft, 15);
        QCOMPARE(s.CTop, 25);
        delete panel;
    }

    void minimisingAndRestoringTakeTheViewerAlong() {
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QVERIFY(!g_viewWnd->isMinimized());
        // The system commands take effect on both windows before the call returns, so the states
        // are compared directly. The viewer has to follow in either direction.
        panel.OnSysCommand(SC_MINIMIZE);
        QVERIFY(panel.isMinimized());
        QVERIFY(g_viewWnd->isMinimized());
        panel.OnSysCommand(SC_RESTORE);
        QVERIFY(!panel.isMinimized());
        QVERIFY(!g_viewWnd->isMinimized());
        // The window manager's own minimise button does the same.
        panel.showMinimized();
        QVERIFY(g_viewWnd->isMinimized());
        panel.showNormal();
        QVERIFY(!g_viewWnd->isMinimized());
    }

    // Restoring the panel brings the viewer back in the state it had.
    void restoringThePanelRestoresTheViewerState_data() {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void restoringThePanelRestoresTheViewerState() {
        QFETCH(bool, maximised);
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        // The viewer is maximised before the panel is minimised, and the test waits until the
        // state has arrived, since window states may be reported late.
        if (maximised) g_viewWnd->showMaximized();
        QTRY_COMPARE(g_viewWnd->isMaximized(), maximised);
        panel.showMinimized();
        QTRY_VERIFY(g_viewWnd->isMinimized());
        panel.OnSysCommand(SC_RESTORE);
        QTRY_VERIFY(!g_viewWnd->isMinimized());
        // A restore that merely showed the viewer as a normal window would pass the minimised
        // check but fail here for the row "maximised".
        QCOMPARE(g_viewWnd->isMaximized(), maximised);
        QVERIFY(g_viewWnd->isVisible());
    }

    void aboutBoxFromTheSystemCommandAndTheMenu() {
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QStringList captions;
        int result = -1;
        // Takes the place of running the dialog, which would wait for a user. The caption is
        // recorded first; a missing version text or default button returns early and leaves result
        // at -1, so the comparison with Accepted fails. open() shows the dialog without waiting,
        // so the click on OK can follow and end it.
        SetModalFunction([&](QDialog& dialog) {
            captions << dialog.windowTitle();
            QStringList texts;
            for (QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
            if (!texts.contains(QStringLiteral("Peekar Version 3.0"))) return -2;
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ctl1"));
            if (ok == nullptr || !ok->isDefault()) return -3;
            dialog.open();
            ok->click();
            result = dialog.result();
            return result;
        });
        // the viewer's "バージョン(&V)" posts system command 16
        PostMessageTo(&panel, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        // The command was posted and is handled only when events are processed, so it is waited
        // for.
        QTRY_COMPARE(captions.size(), 1);
        QCOMPARE(captions[0], QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 Peekar"));
        QCOMPARE(result, int(QDialog::Accepted));
        // the last item of the context menu
        SetMenuFunction([](QMenu& menu, const QPoint&) { return menu.actions().last(); });
        // This call opens the menu, takes its last item and runs the about box before it returns,
        // so the second caption can be compared at once.
        panel.OnRButtonUp(0, QPoint(1, 1));
        QCOMPARE(captions.size(), 2);
        // Both replacement functions stay installed beyond a single panel, and the modal one
        // refers to local variables, so they are taken out before the test ends.
        SetMenuFunction({});
        SetModalFunction({});
    }

    void driveBoxPostsDriveChangedWithItsId() {
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        CDriveComboBox* box = panel.driveBox();
        // The box and g_driveRoots belong together: row i of the box is root i. Both are emptied
        // here and filled in step below, replacing the machine's own drives.
        box->clear();
        g_driveRoots.clear();
        const std::string roots[] = {MakeTree(m_home->path() + "/d1", {"x/y"}), MakeTree(m_home->path() + "/d2", {}),
                                     MakeTree(m_home->path() + "/d3", {"only/f"})};
        for (const std::string& r : roots) {
            g_driveRoots.push_back(r);
            box->AddDrive(r, kDriveFixed);
        }
        box->SetCurSel(0);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        const std::string before = panel.folderList()->GetText(0);
        box->setFocus();
        // Two steps down from row 0 end at row 2. The third root is the one with a subfolder named
        // "only", so the folder list shows at the end whether it followed to the right drive.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->GetCurSel(), 2);
        // posted, not sent: the folder list waits for the panel
        QCOMPARE(panel.folderList()->GetText(0), before);
        // Key presses can cause more than one message, so the test waits for the first and then
        // requires every recorded one to be WM_DRIVECHANGED with the same id.
        QTRY_VERIFY(!handled.isEmpty());
        bool sawThird = false;
        for (const QList<QVariant>& m : handled) {
            QCOMPARE(m[0].toUInt(), WM_DRIVECHANGED);
            QCOMPARE(m[1].toULongLong(), 100ull);
            sawThird = true;
        }
        QVERIFY(sawThird);
        QCOMPARE(panel.folderList()->GetText(0), roots[2]);
        QCOMPARE(panel.folderList()->GetText(1), roots[2] + "/only");
    }

    // The drive box over fixed mount tables: the drive selected for the last
    // folder is the deepest mount point holding it, by whole names; without
    // one (or without a last folder), the first fixed drive; without drives,
    // none. The folder list shows the last folder, else that drive.
    void lastFolderChoosesItsDriveAndFolder_data() {
        QTest::addColumn<QString>("mounts");
        QTest::addColumn<QString>("lastFolder");
        QTest::addColumn<QString>("drive");   // the selected entry's text; empty: no selection
        QTest::addColumn<QString>("folder");  // the folder list's first entry
        // The lines have the form of a Linux mount table: device, mount point, file system type,
        // options and two numbers. Nothing in the table has to exist on the test machine.
        const QString common = QStringLiteral(
            "/dev/sda1 / ext4 rw 0 0\n"
            "proc /proc proc rw 0 0\n"
            "/dev/sda2 /home ext4 rw 0 0\n"
            "nas:/photos /home/u/nas nfs4 rw 0 0\n"
            "/dev/sdb1 /media/u/usb vfat rw 0 0\n"
            "/dev/sr0 /media/u/cd iso9660 ro 0 0\n"
            "tmpfs /tmp tmpfs rw 0 0\n");
        // "/", "/home" and "/home/u/nas" all hold this folder; the longest of them is the one to
        // select.
        QTest::newRow("nested mounts: the deepest") << common << "/home/u/nas/2024/july" << "/home/u/nas"
                                                    << "/home/u/nas/2024/july";
        QTest::newRow("the folder is a mount point") << common << "/media/u/cd" << "/media/u/cd" << "/media/u/cd";
        // "/media/u/usb2" begins with the text "/media/u/usb", but the next character is "2" and
        // not a slash, so it is another folder. Only "/" holds it.
        QTest::newRow("a mount point's name as a prefix") << common << "/media/u/usb2/a" << "/" << "/media/u/usb2/a";
        QTest::newRow("/home and /homework") << common << "/homework" << "/" << "/homework";
        QTest::newRow("one level below /home") << common << "/home/u" << "/home" << "/home/u";
        QTest::newRow("a RAM disk") << common << "/tmp/x" << "/tmp" << "/tmp/x";
        QTest::newRow("a pseudo file system is no drive") << common << "/proc/1" << "/" << "/proc/1";
        QTest::newRow("the root itself") << common << "/" << "/" << "/";
        // Without "/" in the table a folder can lie on no drive at all. The first line is a drive
        // under /media, which is not taken as fixed, so /srv is the first fixed drive although it
        // comes second.
        const QString noRoot = QStringLiteral(
            "/dev/sdb1 /media/u/usb vfat rw 0 0\n"
            "/dev/sda2 /srv ext4 rw 0 0\n"
            "/dev/sda3 /zz ext4 rw 0 0\n");
        QTest::newRow("held by no drive: the first fixed one") << noRoot << "/opt/pics" << "/srv" << "/opt/pics";
        QTest::newRow("no last folder: the first fixed drive") << noRoot << "" << "/srv" << "/srv";
        // The only drive is not a fixed one, so nothing is selected, and without a last folder the
        // folder list stays empty too.
        QTest::newRow("no fixed drive, no last folder")
            << QStringLiteral("/dev/sdb1 /media/u/usb vfat rw 0 0\n") << "" << "" << "";
        // Even without drives the last folder is shown: the folder list does not depend on a
        // selected drive.
        QTest::newRow("no drive at all") << QString() << "/home/u" << "" << "/home/u";
    }
    void lastFolderChoosesItsDriveAndFolder() {
        QFETCH(QString, mounts);
        QFETCH(QString, lastFolder);
        QFETCH(QString, drive);
        QFETCH(QString, folder);
        const std::string table = mounts.toStdString();
        // The lister has to be set before the panel is made, since the constructor fills the drive
        // box. It refers to the local table, so it is taken out again right after construction and
        // before any check could leave the test.
        SetDriveLister([&] { return ParseMountTable(table); });
        AppSettings s = Settings(lastFolder.toStdString());
        CPanelDlg panel(s);
        SetDriveLister({});
        CDriveComboBox* box = panel.driveBox();
        // With nothing selected GetCurSel() is negative, and the text for that row is expected to
        // be empty. The next check tells this case apart from a selected entry with an empty text.
        QCOMPARE(QString::fromStdString(box->GetLBText(box->GetCurSel())), drive);
        QCOMPARE(box->GetCurSel() >= 0, !drive.isEmpty());
        QCOMPARE(QString::fromStdString(panel.folderList()->GetText(0)), folder);
        QCOMPARE(panel.folderList()->GetCurSel(), folder.isEmpty() ? -1 : 0);
    }

    // A real folder: listed with its subfolders below it.
    void lastFolderIsListedWithItsSubfolders() {
        AppSettings s = Settings(m_folder);
        CPanelDlg panel(s);
        QCOMPARE(panel.folderList()->GetText(0), m_folder);
        QCOMPARE(panel.folderList()->GetText(1), m_folder + "/sub");
        QCOMPARE(panel.folderList()->GetCurSel(), 0);
    }

    void noLastFolderShowsTheFirstFixedDrive() {
        AppSettings s = Settings("");
        CPanelDlg panel(s);
        // This test uses the real drives of the machine. Some environments, such as containers,
        // may offer no fixed drive, and then there is nothing to compare. Otherwise
        // g_firstFixedDrive is an index valid for both the box and g_driveRoots.
        if (g_firstFixedDrive < 0) QSKIP("no fixed drive on this machine");
        QCOMPARE(panel.driveBox()->GetCurSel(), g_firstFixedDrive);
        QCOMPARE(panel.folderList()->GetText(0), g_driveRoots[static_cast<std::size_t>(g_firstFixedDrive)]);
    }
};

QTEST_MAIN(PanelDialogTest)
#include "panel_dialog_test.moc"
