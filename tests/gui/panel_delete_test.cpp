// The panel's context menu and file deletion: marks and enabling, the two
// toggles, the refusal of programs and libraries, the confirmation, trash
// or removal (by the name's bytes, also when they are not UTF-8), a trash
// that cannot be written, and the list and icon indexes after a deletion.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "panel/file_delete.h"
#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"
#include "viewer_fixtures.h"
#include "viewer/view_wnd.h"

using namespace panel_test;
using namespace peekar;

namespace {

// Takes everything after the last slash, so "/x/t1/b.Exe" gives "b.Exe". Without a slash rfind
// returns npos, npos + 1 wraps to 0 and the whole string comes back.
std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Finds a menu entry by the command id kept in its data, not by its text or place, so the checks
// hold when entries are reordered. An action without data reads as 0, so only an id other than 0
// identifies an entry. The result is nullptr when no entry carries the id; the checks below use it
// at once, so they need ids the menu really has.
QAction* Item(QMenu& menu, int id) {
    for (QAction* a : menu.actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

}  // namespace

// Each test makes its own settings and panel, while the home folder and its trash are shared by
// all of them and live until cleanupTestCase. The settings object is declared before the panel in
// every test, because the panel works on that very object: tests change it after construction and
// read back what the panel wrote. Keep that order, so that the settings outlive the panel.
class PanelDeleteTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    // Raised before each use, so every search in the shared home gets a folder of its own (t1, t2,
    // and so on), also when one test runs for several data rows. The grid test draws its folder
    // number from the same counter.
    int m_tree = 0;

    // A panel whose result list holds the search result for `files`.
    std::string Search(CPanelDlg& panel, const std::vector<std::string>& files, int kind,
                       std::function<int(const std::string&)> counter = {}) {
        // The returned folder is the prefix of the paths in the result list, so callers can build
        // the full path of an entry as folder + "/" + name.
        const std::string t = MakeTree(m_home->path() + "/t" + std::to_string(++m_tree), files);
        if (counter) panel.SetIconCounter(std::move(counter));
        // The spy has to exist before the search starts, otherwise a WM_SEARCHDONE handled early
        // would not be counted and the wait below would run out. The same holds for the counter
        // above, which must be in place before files are looked at.
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, kind);
        // The QTest macros leave the enclosing function with a bare return when they fail, which
        // cannot stand in a function that returns a string. Inside the lambda such a return ends
        // only the lambda, so Search still returns the folder and the caller's own checks then
        // show what is missing.
        [&] { PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1); }();
        return t;
    }

    QString FileCount(CPanelDlg& panel) { return qobject_cast<QLabel*>(panel.control(PanelId::FileCount))->text(); }

private slots:
    void initTestCase() { m_home = std::make_unique<TempHome>(); }
    // QDir cannot remove names that are not UTF-8; the standard library can.
    void cleanupTestCase() { std::filesystem::remove_all(m_home->path()); }

    void menuMarksFollowTheSettings() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        // One panel serves all four combinations, and the settings are changed behind its back.
        // The marks can only be right if MakeContextMenu reads the settings anew each time it
        // builds a menu. The texts must stay the same in all four cases: the state is told by the
        // check mark alone.
        for (int top : {0, 1}) {
            for (int full : {0, 1}) {
                s.TopMost = top;
                s.MainListFullPath = full;
                std::unique_ptr<QMenu> menu = panel.MakeContextMenu();
                QCOMPARE(Item(*menu, ID_TOPMOST)->text(), QStringLiteral("常に手前"));
                QCOMPARE(Item(*menu, ID_FULLPATH)->text(), QStringLiteral("ﾌｧｲﾙ名をﾌﾙﾊﾟｽ"));
                QCOMPARE(Item(*menu, ID_DELETEFILE)->text(), QStringLiteral("選択したﾌｧｲﾙを削除"));
                QCOMPARE(Item(*menu, ID_TOPMOST)->isChecked(), top == 1);
                QCOMPARE(Item(*menu, ID_FULLPATH)->isChecked(), full == 1);
                QVERIFY(!Item(*menu, ID_DELETEFILE)->isEnabled());  // nothing selected
            }
        }
    }

    // OnCommand changes the setting before it returns, so that is compared at once. The window
    // flag and the list's full-path mode follow later, through the event loop, so those are waited
    // for.
    void togglingTwiceReturnsToTheFirstState() {
        AppSettings s = Settings(m_home->path());
        s.TopMost = 1;
        s.MainListFullPath = 1;
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        panel.OnCommand(ID_TOPMOST);
        QCOMPARE(s.TopMost, 0);
        // The count runs on over the whole test: 1 after the first toggle, 2 after the second.
        // Waiting for it first makes sure that the window flag is read after the message was
        // handled, not before.
        QTRY_COMPARE(CountMessages(handled, WM_SETTOPMOST), 1);
        QVERIFY(!panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        panel.OnCommand(ID_TOPMOST);
        QCOMPARE(s.TopMost, 1);
        QTRY_COMPARE(CountMessages(handled, WM_SETTOPMOST), 2);
        QVERIFY(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        panel.OnCommand(ID_FULLPATH);
        QCOMPARE(s.MainListFullPath, 0);
        QTRY_VERIFY(!panel.resultList()->fullPath());
        panel.OnCommand(ID_FULLPATH);
        QTRY_VERIFY(panel.resultList()->fullPath());
        QCOMPARE(s.MainListFullPath, 1);
        // a value other than 0 and 1 counts as on
        s.TopMost = 5;
        // With 5 stored, the toggle has to give 0, as it would from 1. Flipping the lowest bit
        // would give 4, and comparing with 1 would turn the setting on again.
        panel.OnCommand(ID_TOPMOST);
        QCOMPARE(s.TopMost, 0);
    }

    void deleteEnabledOnlyForFilesOtherThanProgramsAndLibraries() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        // The search yields b.Exe, c.dll and d.ico with one icon each; with a.BMP added by hand
        // the list holds the four entries counted at the end. The mixed case of "b.Exe" and
        // "a.BMP" shows that the case of the extension makes no difference.
        const std::string t = Search(panel, {"a.BMP", "b.Exe", "c.dll", "d.ico"}, FileKind::Icon,
                                     [](const std::string&) { return 1; });
        // a.BMP is no icon kind: add it the way any entry is held
        panel.resultList()->AddString(t + "/a.BMP");
        MessageBoxes boxes;
        // Declining each confirmation keeps every file and entry, so the loop can run by index
        // over a list that does not shrink.
        boxes.answer = QMessageBox::No;
        for (int i = 0; i < panel.resultList()->GetCount(); ++i) {
            panel.resultList()->SetCurSel(i);
            const std::string name = Name(panel.resultList()->GetText(i));
            // The names are judged here by the list's own entries, so the test does not depend on
            // the order in which the search found them.
            const bool program = name == "b.Exe" || name == "c.dll";
            std::unique_ptr<QMenu> menu = panel.MakeContextMenu();
            QCOMPARE(Item(*menu, ID_DELETEFILE)->isEnabled(), !program);
            // Emptied for each entry, so that shown[0] below is the box of this command and not
            // that of an earlier one.
            boxes.shown.clear();
            // The greyed menu entry is not the only barrier: the command itself has to refuse
            // programs and libraries. Such a file gets one box with nothing but OK, so there is no
            // answer that could lead to the deletion.
            panel.OnCommand(ID_DELETEFILE);  // sent anyway
            QCOMPARE(boxes.shown.size(), 1u);
            if (program) {
                QCOMPARE(boxes.shown[0].text, QStringLiteral("指定されたファイルの削除は危険です。"));
                QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            } else {
                QVERIFY(boxes.shown[0].buttons & QMessageBox::Yes);  // the confirmation, declined
            }
            QVERIFY(std::filesystem::exists(panel.resultList()->GetText(i)));
        }
        QCOMPARE(panel.resultList()->GetCount(), 4);
    }

    // The selection keeps its index when an entry has moved up into it, goes to 0 when the last
    // entry was deleted, and is -1 for an empty list. With 10 files and index 3 deleted, the
    // former index 4 is now at 3. With 3 files and index 2 deleted, only 0 and 1 are left, so it
    // becomes 0.
    void deletionSelectsTheNextEntry_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expectedSelection");
        QTest::newRow("last entry: back to the first") << 3 << 2 << 0;
        QTest::newRow("only entry: empty list") << 1 << 0 << -1;
        QTest::newRow("entry 3 of 10: the former entry 4") << 10 << 3 << 3;
        QTest::newRow("first entry") << 2 << 0 << 0;
    }

    void deletionSelectsTheNextEntry() {
        QFETCH(int, files);
        QFETCH(int, selected);
        QFETCH(int, expectedSelection);
        AppSettings s = Settings(m_home->path());
        // 0 removes the file for good, so nothing is added to the shared trash, and the question
        // at the end is the one for removal.
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i) names.push_back("p" + std::to_string(i) + ".bmp");
        Search(panel, names, FileKind::Bitmap);
        // The list is copied as the search left it and every expectation is derived from this
        // copy, so the test does not rely on the files being found in name order.
        const std::vector<std::string> before = Entries(panel);
        QCOMPARE(static_cast<int>(before.size()), files);
        // The user picks the entry: the viewer shows it.
        panel.resultList()->SetCurSel(selected);
        // The test sends the list's selection message itself, as a user's click would cause it.
        // Waiting for the title afterwards makes sure that the viewer really shows the file about
        // to be deleted; otherwise the title checks after the deletion would prove little.
        panel.OnCommand(PanelId::ResultList, static_cast<int>(LBN_SELCHANGE));
        PANEL_WAIT(g_viewWnd->windowTitle() == QString::fromStdString(before[static_cast<std::size_t>(selected)]));
        // No answer is set, and the deletion goes ahead: without one, the recorded boxes accept
        // the question. Tests that want a refusal set the answer to No.
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        std::vector<std::string> expected = before;
        // Only the chosen entry may go, and the order of the others must not change.
        expected.erase(expected.begin() + selected);
        QCOMPARE(Entries(panel), expected);
        // The entry now selected is the one on screen; with none left, the
        // viewer lets go of the deleted file (no title, nothing to draw).
        if (expectedSelection >= 0)
            PANEL_WAIT(g_viewWnd->windowTitle() ==
                       QString::fromStdString(expected[static_cast<std::size_t>(expectedSelection)]));
        else
            QCOMPARE(g_viewWnd->windowTitle(), QStringLiteral("Peekar"));
        QVERIFY(!std::filesystem::exists(before[static_cast<std::size_t>(selected)]));
        QCOMPARE(panel.resultList()->GetCurSel(), expectedSelection);
        QCOMPARE(FileCount(panel), QStringLiteral("ファイル数 %1").arg(files - 1));
        QCOMPARE(boxes.shown.size(), 1u);
        QCOMPARE(boxes.shown[0].text,
                 QStringLiteral("'%1' を削除しますか?").arg(QString::fromStdString(Name(before[static_cast<std::size_t>(selected)]))));
    }

    void iconIndexesStayAlignedAfterADeletion() {
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        // x.ico and z.ico count one icon each and y.scr two, so the list has 1 + 2 + 1 = 4 entries
        // and 3 remain at the end. The two entries of y.scr share a path and differ only in their
        // icon index.
        Search(panel, {"x.ico", "y.scr", "z.ico"}, FileKind::Icon,
               [](const std::string& p) { return Name(p) == "y.scr" ? 2 : 1; });
        // Entry i of the list and element i of iconIndexes describe the same icon, so both are
        // read as pairs. If only the list lost x.ico, the indexes 0, 0, 1, 0 would stay and, in
        // name order, z.ico would be paired with 1.
        std::vector<std::pair<std::string, unsigned>> pairs;
        for (int i = 0; i < panel.resultList()->GetCount(); ++i)
            pairs.push_back({Name(panel.resultList()->GetText(i)), panel.iconIndexes()[static_cast<std::size_t>(i)]});
        const auto x = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == "x.ico"; });
        QVERIFY(x != pairs.end());
        panel.resultList()->SetCurSel(static_cast<int>(x - pairs.begin()));
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        // The iterator is no longer valid after this line, which is why the list row was computed
        // from it earlier.
        pairs.erase(x);
        std::vector<std::pair<std::string, unsigned>> after;
        for (int i = 0; i < panel.resultList()->GetCount(); ++i)
            after.push_back({Name(panel.resultList()->GetText(i)), panel.iconIndexes()[static_cast<std::size_t>(i)]});
        QCOMPARE(after, pairs);
        QCOMPARE(panel.iconIndexes().size(), 3u);
    }

    // After a deletion every cell of the page shows the entry the list holds
    // there: the page is drawn anew, not only the mark moved.
    void theGridIsRedrawnAfterADeletion_data() {
        QTest::addColumn<QString>("deleted");
        QTest::newRow("first of three") << QStringLiteral("a.ico");
        QTest::newRow("middle of three") << QStringLiteral("b.ico");
        QTest::newRow("last of three") << QStringLiteral("c.ico");
    }
    void theGridIsRedrawnAfterADeletion() {
        QFETCH(QString, deleted);
        const std::map<std::string, std::uint32_t> colours = {
            {"a.ico", 0xFF0000}, {"b.ico", 0x00FF00}, {"c.ico", 0x0000FF}};
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        const std::string folder = m_home->path() + "/grid" + std::to_string(++m_tree);
        std::filesystem::create_directories(folder);
        // The files are written as real icons, each in one plain colour, because this test looks
        // at the drawn pixels. No icon counter is set here, unlike in the other icon tests.
        for (const auto& [name, rgb] : colours) QVERIFY(viewer_fixtures::WriteIco(folder + "/" + name, rgb));
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, folder, FileKind::Icon);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QCOMPARE(panel.resultList()->GetCount(), 3);
        g_viewWnd->resize(400, 300);
        // Reads the colour that is drawn in a cell now. The repaint is done at once instead of
        // being queued, the sample lies 16 pixels right of and below the cell's origin, and the
        // mask drops the alpha byte, so 0xFFFF0000 compares equal to the 0xFF0000 in the table.
        const auto cellColour = [&](int cell) {
            g_viewWnd->Client()->repaint();
            const QImage shown = g_viewWnd->Client()->grab().toImage();
            return shown.pixel(g_viewWnd->CellOrigin(cell) + QPoint(16, 16)) & 0xFFFFFFu;
        };
        // Proves that the page was drawn with the old entries before the deletion, so that a page
        // left as it was can be noticed afterwards.
        QCOMPARE(cellColour(0), colours.at("a.ico"));

        const std::vector<std::string> before = Entries(panel);
        const auto at = std::find_if(before.begin(), before.end(),
                                     [&](const std::string& p) { return Name(p) == deleted.toStdString(); });
        QVERIFY(at != before.end());
        panel.resultList()->SetCurSel(static_cast<int>(at - before.begin()));
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        QCOMPARE(panel.resultList()->GetCount(), 2);
        // When b.ico is deleted, cell 0 stays red and cell 1 has to turn from green to blue. When
        // a.ico is deleted, both cells change.
        for (int i = 0; i < 2; ++i) {
            const std::string name = Name(panel.resultList()->GetText(i));
            QCOMPARE(cellColour(i), colours.at(name));
        }
    }

    // The buttons follow the list after a deletion: with the only picture
    // gone, "連続再生" can start nothing.
    void buttonsFollowTheListAfterADeletion() {
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        Search(panel, {"only.gif"}, FileKind::Gif);
        // The pointer is taken once and used again after the deletion, so the same button has to
        // change its state. It must be enabled first, or the later check would pass without the
        // deletion doing anything.
        QPushButton* next = Button(panel, PanelId::Next);
        QCOMPARE(next->text(), QStringLiteral("連続再生"));
        QVERIFY(next->isEnabled());
        panel.resultList()->SetCurSel(0);
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        QCOMPARE(panel.resultList()->GetCount(), 0);
        QVERIFY(!next->isEnabled());
        QVERIFY(!Button(panel, PanelId::Previous)->isEnabled());
    }

    // The two entries stand for one file. Deleting one of them removes the file from the disk, but
    // takes only the selected entry and its icon index out of the panel. The entry with index 0
    // stays, and it becomes the selection because the deleted one was the last.
    void deletingOneEntryOfAMultiIconFileKeepsTheOther() {
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        Search(panel, {"y.scr"}, FileKind::Icon, [](const std::string&) { return 2; });
        QCOMPARE(panel.resultList()->GetCount(), 2);
        const std::string path = panel.resultList()->GetText(0);
        panel.resultList()->SetCurSel(1);
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        QVERIFY(!std::filesystem::exists(path));
        QCOMPARE(panel.resultList()->GetCount(), 1);
        QCOMPARE(panel.iconIndexes(), (std::vector<unsigned>{0}));
        QCOMPARE(panel.resultList()->GetCurSel(), 0);
    }

    void declinedConfirmationChangesNothing() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        Search(panel, {"k.gif", "l.gif"}, FileKind::Gif);
        const std::vector<std::string> before = Entries(panel);
        // Row 1 is chosen because a search leaves row 0 selected: a selection that was reset would
        // be noticed.
        panel.resultList()->SetCurSel(1);
        MessageBoxes boxes;
        boxes.answer = QMessageBox::No;
        panel.OnCommand(ID_DELETEFILE);
        QCOMPARE(Entries(panel), before);
        QVERIFY(std::filesystem::exists(before[1]));
        QCOMPARE(panel.resultList()->GetCurSel(), 1);
    }

    // Calls DeleteFiles directly, without a panel or parent window. The last argument chooses the
    // trash (1) or removal (0); the result is 1 when the work is done and 0 when a file could not
    // be deleted. The trash is shared with the other tests and checked by name, so the names used
    // here should not be used elsewhere.
    void trashOrRemoval() {
        const std::string dir = MakeTree(m_home->path() + "/del", {"to-trash.jpg", "for-good.jpg"});
        MessageBoxes boxes;
        QCOMPARE(DeleteFiles(nullptr, {dir + "/to-trash.jpg"}, 1), 1);
        QVERIFY(!std::filesystem::exists(dir + "/to-trash.jpg"));
        QVERIFY(std::filesystem::exists(m_home->trashFiles() + "/to-trash.jpg"));
        QCOMPARE(boxes.shown.back().text, QStringLiteral("'to-trash.jpg' をごみ箱に移しますか?"));
        QCOMPARE(DeleteFiles(nullptr, {dir + "/for-good.jpg"}, 0), 1);
        QVERIFY(!std::filesystem::exists(dir + "/for-good.jpg"));
        QVERIFY(!std::filesystem::exists(m_home->trashFiles() + "/for-good.jpg"));
        // nothing to delete: done without asking
        const std::size_t asked = boxes.shown.size();
        QCOMPARE(DeleteFiles(nullptr, {}, 1), 1);
        QCOMPARE(boxes.shown.size(), asked);
        // a file that is not there cannot be deleted: the user is told
        QCOMPARE(DeleteFiles(nullptr, {dir + "/never.jpg"}, 0), 0);
        QCOMPARE(boxes.shown.back().caption, QStringLiteral("ファイルの削除エラー"));
    }

    // A right click in the result list leaves the selection where it is, so
    // the delete command acts on the entry the viewer shows; a right double
    // click neither selects nor offers to copy.
    void rightClickInTheListKeepsTheShownEntry() {
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        Search(panel, {"r0.bmp", "r1.bmp", "r2.bmp"}, FileKind::Bitmap);
        const std::vector<std::string> before = Entries(panel);
        CFileListBox* list = panel.resultList();
        QCOMPARE(list->GetCurSel(), 0);
        PANEL_WAIT(g_viewWnd->windowTitle() == QString::fromStdString(before[0]));
        // The click goes to row 2 while row 0 is selected, so a click that moved the selection
        // would show. The row must lie within the visible part of the list, or the simulated click
        // would not hit it.
        const QPoint onLastRow = list->visualRect(list->model()->index(2, 0)).center();
        QVERIFY(list->viewport()->rect().contains(onLastRow));

        MessageBoxes boxes;
        int menus = 0;
        // Stands in for opening the menu: it counts the call and returns no action, like a user
        // who closes the menu without choosing. The cast is needed because a plain nullptr would
        // give the lambda the wrong return type.
        SetMenuFunction([&](QMenu&, const QPoint&) {
            ++menus;
            return static_cast<QAction*>(nullptr);
        });
        // a double click as the system sends it: click, then press again
        // (as a double click) and release
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onLastRow);
        QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, onLastRow);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, onLastRow);
        QTRY_COMPARE(menus, 2);
        // Neither the clicks nor the double click may have moved the selection, and no box may
        // have offered to copy the name.
        QCOMPARE(list->GetCurSel(), 0);
        QVERIFY(boxes.shown.empty());

        SetMenuFunction([&](QMenu& menu, const QPoint&) {
            ++menus;
            return Item(menu, ID_DELETEFILE);
        });
        // The counter already stands at 2 from the first part, so the next menu is awaited
        // relative to its present value.
        const int menusBefore = menus;
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onLastRow);
        QTRY_COMPARE(menus, menusBefore + 1);
        // Takes out the function before the test ends, since it refers to the local counter.
        SetMenuFunction({});
        // The click was on row 2, yet the entry that goes is row 0, the one selected and shown.
        QCOMPARE(Entries(panel), (std::vector<std::string>{before[1], before[2]}));
        QVERIFY(!std::filesystem::exists(before[0]));
        QVERIFY(std::filesystem::exists(before[2]));
    }

    // A name that is not UTF-8 is deleted by its bytes: that file goes, and
    // the file whose name is the text the question shows stays, with its
    // entry. Shift_JIS (CP932) bytes show as the Japanese they spell; other
    // bytes show as U+FFFD each.
    void aNameThatIsNotUtf8DeletesThatFileOnly_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("useDustBox");
        QTest::addColumn<QString>("question");
        // Each name is used with both settings, because removal and trash ask different questions
        // and both have to reach the file by its bytes. The second name has two bytes before the
        // extension that are neither encoding, so its question shows two U+FFFD.
        const QByteArray cp932("\x83\x73\x81\x5b\x83\x4a\x81\x5b.jpg");  // ピーカー.jpg
        const QByteArray neither("\xff\xfe.jpg");
        QTest::newRow("CP932, for good") << cp932 << 0 << QStringLiteral("'ピーカー.jpg' を削除しますか?");
        QTest::newRow("CP932, to the trash") << cp932 << 1 << QStringLiteral("'ピーカー.jpg' をごみ箱に移しますか?");
        QTest::newRow("neither, for good") << neither << 0 << QStringLiteral("'\uFFFD\uFFFD.jpg' を削除しますか?");
        QTest::newRow("neither, to the trash") << neither << 1
                                               << QStringLiteral("'\uFFFD\uFFFD.jpg' をごみ箱に移しますか?");
    }
    void aNameThatIsNotUtf8DeletesThatFileOnly() {
        QFETCH(QByteArray, name);
        QFETCH(int, useDustBox);
        QFETCH(QString, question);
        const std::string raw = name.toStdString();
        // The file named with the text the question shows.
        const std::string twin = question.mid(1, question.indexOf(u'\'', 1) - 1).toStdString();
        // The twin is the text between the first two quotes of the question. For 'ピーカー.jpg' the
        // second quote is at position 9, so the 8 characters from position 1 are taken. Both files
        // lie in one folder; if their names were the same bytes there would be a single file and
        // the test would prove nothing.
        QVERIFY(twin != raw);
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = useDustBox;
        CPanelDlg panel(s);
        const std::string t = Search(panel, {raw, twin}, FileKind::Jpeg);
        std::vector<std::string> entries = Entries(panel);
        // Compares the entries as bytes, which tells the two files apart although the list
        // displays them alike.
        const auto at = std::find(entries.begin(), entries.end(), t + "/" + raw);
        QVERIFY(at != entries.end());
        QVERIFY(std::find(entries.begin(), entries.end(), t + "/" + twin) != entries.end());
        panel.resultList()->SetCurSel(static_cast<int>(at - entries.begin()));
        // The list shows the name as the question does.
        QCOMPARE(panel.resultList()->DisplayText(static_cast<int>(at - entries.begin())),
                 QString::fromStdString(t + "/" + twin));
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        QCOMPARE(boxes.shown.size(), 1u);  // the question, and no error after it
        QCOMPARE(boxes.shown[0].text, question);
        QVERIFY(!std::filesystem::exists(t + "/" + raw));
        QVERIFY(std::filesystem::exists(t + "/" + twin));
        entries.erase(at);
        QCOMPARE(Entries(panel), entries);
        // The trashed file keeps its original bytes as its name, not the text that was displayed.
        if (useDustBox == 1) QVERIFY(std::filesystem::exists(m_home->trashFiles() + "/" + raw));
    }

    // When the trash cannot take the file, the file, its entry and the
    // selection stay, the user is told why, and nothing is made in the
    // working folder instead.
    void aTrashThatCannotBeWrittenKeepsTheFileAndItsEntry() {
        const std::string trash = m_home->path() + "/home/.local/share/Trash";
        const std::string kept = trash + ".kept";
        // Earlier tests may have left a trash with files in it, so it is moved aside and put back
        // afterwards. A plain file in its place makes writing into the trash fail whatever the
        // user's rights are, which taking away permissions would not do for root.
        if (std::filesystem::exists(trash)) std::filesystem::rename(trash, kept);
        std::ofstream(trash) << "a file where the trash folder belongs";
        const std::filesystem::path cwd = std::filesystem::current_path();
        const std::string work = MakeTree(m_home->path() + "/work", {});
        // The working folder is an empty one, so that anything created by a relative path would
        // land there and be found by the is_empty check at the end.
        std::filesystem::current_path(work);

        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 1;
        CPanelDlg panel(s);
        Search(panel, {"keep1.gif", "keep2.gif"}, FileKind::Gif);
        const std::vector<std::string> before = Entries(panel);
        panel.resultList()->SetCurSel(1);
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);

        // Everything shared is put back before the first check, because a failing check leaves the
        // test at once and the tests after it would run in the wrong folder and without their
        // trash. The plain file has to go first: a folder cannot be renamed onto it.
        std::filesystem::current_path(cwd);
        std::filesystem::remove(trash);
        if (std::filesystem::exists(kept)) std::filesystem::rename(kept, trash);

        QCOMPARE(Entries(panel), before);
        QCOMPARE(panel.resultList()->GetCurSel(), 1);
        QVERIFY(std::filesystem::exists(before[1]));
        // The first box is the question, the second the error. The error is compared only by its
        // beginning, so further detail may follow.
        QCOMPARE(boxes.shown.size(), 2u);
        QCOMPARE(boxes.shown[1].caption, QStringLiteral("ファイルの削除エラー"));
        const QString expected = QStringLiteral("'%1' をごみ箱に移せません: ごみ箱に書き込めません。")
                                     .arg(QString::fromStdString(Name(before[1])));
        QVERIFY2(boxes.shown[1].text.startsWith(expected), qPrintable(boxes.shown[1].text));
        QVERIFY(std::filesystem::is_empty(work));
    }

    // A file whose path is longer than the system's limit (a deep tree the
    // search went through) is removed for good; the trash, whose records
    // hold the whole path, refuses it and the file stays.
    void aFileBeyondThePathLimit_data() {
        QTest::addColumn<int>("useDustBox");
        QTest::addColumn<int>("result");
        QTest::newRow("for good") << 0 << 1;
        QTest::newRow("to the trash") << 1 << 0;
    }
    void aFileBeyondThePathLimit() {
        QFETCH(int, useDustBox);
        QFETCH(int, result);
        const std::string name(200, 'd');
        std::string path = MakeTree(m_home->path() + "/deep" + std::to_string(useDustBox), {});
        // A path beyond PATH_MAX cannot be given to the system in one piece, so the tree is built
        // step by step, each folder relative to the open descriptor of its parent. Element 0 is
        // the starting folder and the last element the deepest one.
        std::vector<int> chain{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        // Each level adds 201 bytes, a slash and 200 letters. With PATH_MAX at 4096 the loop ends
        // once the path is longer than 4396, after at most 22 levels. A level that cannot be
        // opened puts -1 at the end of the chain, which stops the loop and is reported by the
        // check below.
        while (path.size() <= PATH_MAX + 300 && chain.back() >= 0) {
            ::mkdirat(chain.back(), name.c_str(), 0700);
            chain.push_back(::openat(chain.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            path += "/" + name;
        }
        QVERIFY(chain.back() >= 0);
        ::close(::openat(chain.back(), "far.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        MessageBoxes boxes;
        const int deleted = DeleteFiles(nullptr, {path + "/far.jpg"}, useDustBox);
        struct stat st {};
        // Asked through the deepest folder's descriptor, since a stat by full path would fail for
        // its length alone and look like a deleted file. The answer is kept because the tree is
        // taken down before anything is compared.
        const bool stays = ::fstatat(chain.back(), "far.jpg", &st, 0) == 0;
        ::unlinkat(chain.back(), "far.jpg", 0);
        // Goes from the deepest level upwards, as a folder can only be removed when empty. For a
        // chain of three, i is 2 and then 1: the folder is closed and then removed through its
        // parent. Element 0 has no parent here and is closed after the loop.
        for (std::size_t i = chain.size(); i-- > 1;) {
            ::close(chain[i]);
            ::unlinkat(chain[i - 1], name.c_str(), AT_REMOVEDIR);
        }
        ::close(chain[0]);
        QCOMPARE(deleted, result);
        QCOMPARE(stays, result == 0);
        if (result == 0) {
            QCOMPARE(boxes.shown.size(), 2u);
            QVERIFY2(boxes.shown[1].text.startsWith(QStringLiteral("'far.jpg' をごみ箱に移せません: パスが長すぎます。")),
                     qPrintable(boxes.shown[1].text));
        }
    }

    // The release of the right button alone opens the menu, and the chosen action's command has
    // run by the time the event returns, so nothing is waited for. The starting value of the
    // setting is read instead of assumed, and the check asks for its opposite.
    void rightClickOnThePanelOpensTheMenu() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        QStringList texts;
        SetMenuFunction([&](QMenu& menu, const QPoint&) {
            for (QAction* a : menu.actions()) texts << a->text();
            return Item(menu, ID_FULLPATH);
        });
        const int before = s.MainListFullPath;
        QTest::mouseRelease(&panel, Qt::RightButton, {}, QPoint(3, 3));
        SetMenuFunction({});
        // actions() also returns separators, so the five texts count every action in the menu, and
        // the version entry is the last.
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts[4], QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Peekar) (&A)..."));
        QCOMPARE(s.MainListFullPath, before == 0 ? 1 : 0);
    }
};

// Supplies main with an application object and runs the private slots. The class is declared in a
// source file, so its generated moc code has to be included below it.
QTEST_MAIN(PanelDeleteTest)
#include "panel_delete_test.moc"
