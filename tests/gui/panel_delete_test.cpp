// The panel's context menu and file deletion: marks and enabling, the two
// toggles, the refusal of programs and libraries, the confirmation, trash
// or removal, and the list and icon indexes after a deletion.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "panel/file_delete.h"
#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"

using namespace panel_test;
using namespace peekar;

namespace {

std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

QAction* Item(QMenu& menu, int id) {
    for (QAction* a : menu.actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

}  // namespace

class PanelDeleteTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    int m_tree = 0;

    // A panel whose result list holds the search result for `files`.
    std::string Search(CPanelDlg& panel, const std::vector<std::string>& files, int kind,
                       std::function<int(const std::string&)> counter = {}) {
        const std::string t = MakeTree(m_home->path() + "/t" + std::to_string(++m_tree), files);
        if (counter) panel.SetIconCounter(std::move(counter));
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, kind);
        [&] { PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1); }();
        return t;
    }

    QString FileCount(CPanelDlg& panel) { return qobject_cast<QLabel*>(panel.control(PanelId::FileCount))->text(); }

private slots:
    void initTestCase() { m_home = std::make_unique<TempHome>(); }

    void menuMarksFollowTheSettings() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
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

    void togglingTwiceReturnsToTheFirstState() {
        AppSettings s = Settings(m_home->path());
        s.TopMost = 1;
        s.MainListFullPath = 1;
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        panel.OnCommand(ID_TOPMOST);
        QCOMPARE(s.TopMost, 0);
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
        panel.OnCommand(ID_TOPMOST);
        QCOMPARE(s.TopMost, 0);
    }

    void deleteEnabledOnlyForFilesOtherThanProgramsAndLibraries() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        const std::string t = Search(panel, {"a.BMP", "b.Exe", "c.dll", "d.ico"}, FileKind::Icon,
                                     [](const std::string&) { return 1; });
        // a.BMP is no icon kind: add it the way any entry is held
        panel.resultList()->AddString(t + "/a.BMP");
        MessageBoxes boxes;
        boxes.answer = QMessageBox::No;
        for (int i = 0; i < panel.resultList()->GetCount(); ++i) {
            panel.resultList()->SetCurSel(i);
            const std::string name = Name(panel.resultList()->GetText(i));
            const bool program = name == "b.Exe" || name == "c.dll";
            std::unique_ptr<QMenu> menu = panel.MakeContextMenu();
            QCOMPARE(Item(*menu, ID_DELETEFILE)->isEnabled(), !program);
            boxes.shown.clear();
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
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i) names.push_back("p" + std::to_string(i) + ".bmp");
        Search(panel, names, FileKind::Bitmap);
        const std::vector<std::string> before = Entries(panel);
        QCOMPARE(static_cast<int>(before.size()), files);
        panel.resultList()->SetCurSel(selected);
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        std::vector<std::string> expected = before;
        expected.erase(expected.begin() + selected);
        QCOMPARE(Entries(panel), expected);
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
        Search(panel, {"x.ico", "y.scr", "z.ico"}, FileKind::Icon,
               [](const std::string& p) { return Name(p) == "y.scr" ? 2 : 1; });
        std::vector<std::pair<std::string, unsigned>> pairs;
        for (int i = 0; i < panel.resultList()->GetCount(); ++i)
            pairs.push_back({Name(panel.resultList()->GetText(i)), panel.iconIndexes()[static_cast<std::size_t>(i)]});
        const auto x = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == "x.ico"; });
        QVERIFY(x != pairs.end());
        panel.resultList()->SetCurSel(static_cast<int>(x - pairs.begin()));
        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        pairs.erase(x);
        std::vector<std::pair<std::string, unsigned>> after;
        for (int i = 0; i < panel.resultList()->GetCount(); ++i)
            after.push_back({Name(panel.resultList()->GetText(i)), panel.iconIndexes()[static_cast<std::size_t>(i)]});
        QCOMPARE(after, pairs);
        QCOMPARE(panel.iconIndexes().size(), 3u);
    }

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
        panel.resultList()->SetCurSel(1);
        MessageBoxes boxes;
        boxes.answer = QMessageBox::No;
        panel.OnCommand(ID_DELETEFILE);
        QCOMPARE(Entries(panel), before);
        QVERIFY(std::filesystem::exists(before[1]));
        QCOMPARE(panel.resultList()->GetCurSel(), 1);
    }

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
        QCOMPARE(g_viewWnd->windowTitle(), QString::fromStdString(before[0]));
        const QPoint onLastRow = list->visualRect(list->model()->index(2, 0)).center();
        QVERIFY(list->viewport()->rect().contains(onLastRow));

        MessageBoxes boxes;
        int menus = 0;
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
        QCOMPARE(list->GetCurSel(), 0);
        QVERIFY(boxes.shown.empty());

        SetMenuFunction([&](QMenu& menu, const QPoint&) {
            ++menus;
            return Item(menu, ID_DELETEFILE);
        });
        const int menusBefore = menus;
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onLastRow);
        QTRY_COMPARE(menus, menusBefore + 1);
        SetMenuFunction({});
        QCOMPARE(Entries(panel), (std::vector<std::string>{before[1], before[2]}));
        QVERIFY(!std::filesystem::exists(before[0]));
        QVERIFY(std::filesystem::exists(before[2]));
    }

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
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts[4], QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Peekar) (&A)..."));
        QCOMPARE(s.MainListFullPath, before == 0 ? 1 : 0);
    }
};

QTEST_MAIN(PanelDeleteTest)
#include "panel_delete_test.moc"
