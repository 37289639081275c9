// The panel without a mouse: the Menu key and Shift+F10 open the context
// menu wherever the focus is in the panel, Enter in the folder list opens the
// folder (and never ends the panel), and each list shows when it has the
// keyboard focus. Keys go through the application's own key rules.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "app/key_filter.h"
#include "panel_fixture.h"

using namespace panel_test;
using namespace peekar;

// Qt Test runs each test slot once per row of its _data slot, and each run builds its own
// CPanelDlg over a newly made folder. Only the temporary home and the key filter last for the
// whole run. The tests first bring the panel to the front with Activate, because a widget reports
// hasFocus() only in the active window, and then send keys or grab pictures.
class PanelKeyboardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CKeyFilter> m_keys;
    // Raised before each use and appended to the folder name, so no two rows share a folder and
    // the entry counts and search results never include another row's files.
    int m_tree = 0;

    // A shown, active panel with `folder` in its folder list.
    bool Activate(CPanelDlg& panel, const std::string& folder) {
        panel.folderList()->ShowFolder(folder, false);
        panel.show();
        panel.activateWindow();
        // Gives false when the window does not become active in time, so callers wrap the call in
        // QVERIFY and stop before any focus check.
        return QTest::qWaitForWindowActive(&panel);
    }

    // Any name other than "folder" and "kind" gives the result list.
    QWidget* List(CPanelDlg& panel, const QString& which) {
        if (which == QLatin1String("folder")) return panel.folderList();
        if (which == QLatin1String("kind")) return panel.kindList();
        return panel.resultList();
    }

private slots:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        m_keys = std::make_unique<CKeyFilter>();
        // A filter on the application object sees a widget's events before the widget does.
        // Without it, keys sent by QTest::keyClick would reach the lists without passing the key
        // rules.
        qApp->installEventFilter(m_keys.get());
    }
    void cleanupTestCase() { qApp->removeEventFilter(m_keys.get()); }

    void menuKeysOpenTheContextMenu_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Three lists times two keys give six rows. Key and modifiers travel as int and are cast
        // back where the key is sent.
        for (const char* focus : {"folder", "kind", "result"}) {
            QTest::addRow("Menu key in the %s list", focus) << QString::fromLatin1(focus) << int(Qt::Key_Menu) << 0;
            QTest::addRow("Shift+F10 in the %s list", focus)
                << QString::fromLatin1(focus) << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        }
        // The counter-case: the test recognises it by F10 with no modifiers and expects that no
        // menu was recorded.
        QTest::newRow("plain F10 opens nothing") << QStringLiteral("result") << int(Qt::Key_F10) << 0;
    }
    void menuKeysOpenTheContextMenu() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        const std::string folder = MakeTree(m_home->path() + "/m" + std::to_string(++m_tree), {"a.gif", "b.gif"});
        // The spy has to exist before the search starts, or the WM_SEARCHDONE it waits for could
        // be missed.
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, folder, FileKind::Gif);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QVERIFY(Activate(panel, folder));
        // Selects the second of the two found files, so a menu placed at the first row would fail
        // the position check.
        panel.resultList()->SetCurSel(1);
        QWidget* list = List(panel, focus);
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());

        QStringList items;
        QPoint where;
        // Takes the place of the real menu: it records the texts and the position, then returns
        // null, meaning no action was chosen. No menu loop runs, so the test is not blocked.
        SetMenuFunction([&](QMenu& menu, const QPoint& at) {
            for (QAction* a : menu.actions())
                if (!a->isSeparator()) items << a->text();
            where = at;
            return static_cast<QAction*>(nullptr);
        });
        // Nothing below waits, so the menu has to be opened while this call is still running.
        QTest::keyClick(list, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        // The function holds references to items and where, so it is taken out before any check
        // can return and end their lifetime.
        SetMenuFunction({});
        if (modifiers == 0 && key == Qt::Key_F10) {
            QVERIFY(items.isEmpty());
            return;
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(items, (QStringList{QStringLiteral("常に手前"), QStringLiteral("ﾌｧｲﾙ名をﾌﾙﾊﾟｽ"),
                                     QStringLiteral("選択したﾌｧｲﾙを削除"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Peekar) (&A)...")}));
        // At the selected entry's row of the result list.
        const QRect row = panel.resultList()->visualRect(panel.resultList()->model()->index(1, 0));
        // visualRect() is in viewport coordinates while the menu position is in screen
        // coordinates, so the row is mapped before comparing. The same row is expected whichever
        // list had the focus.
        const QRect rowOnScreen(panel.resultList()->viewport()->mapToGlobal(row.topLeft()), row.size());
        QVERIFY2(where.y() >= rowOnScreen.top() && where.y() <= rowOnScreen.bottom(),
                 qPrintable(QStringLiteral("%1 not in %2..%3").arg(where.y()).arg(rowOnScreen.top()).arg(rowOnScreen.bottom())));
        QVERIFY(panel.isVisible());
    }

    // Enter opens the current folder-list entry as a double click does: a
    // subfolder, or (the first entry) the folder above. The panel stays.
    void enterInTheFolderListOpensTheFolder_data() {
        QTest::addColumn<bool>("up");
        QTest::newRow("a subfolder") << false;
        QTest::newRow("the folder above") << true;
    }
    void enterInTheFolderListOpensTheFolder() {
        QFETCH(bool, up);
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        const std::string root = MakeTree(m_home->path() + "/e" + std::to_string(++m_tree), {"inner/x.gif"});
        QVERIFY(Activate(panel, root));
        CFolderListBox* folders = panel.folderList();
        // The folder's own entry plus "inner"; the row numbers used below depend on this.
        QCOMPARE(folders->GetCount(), 2);
        folders->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(folders->hasFocus());
        folders->setCurrentRow(up ? 0 : 1);
        QTest::keyClick(folders, Qt::Key_Return);
        const std::string expected = up ? m_home->path() : root + "/inner";
        QCOMPARE(folders->GetText(0), expected);
        QVERIFY(panel.isVisible());
        // Accepting the dialog would set the result to 1. Rejecting it leaves 0, which is why
        // visibility is checked as well.
        QCOMPARE(panel.result(), 0);
        // The keypad's Enter does the same.
        folders->setCurrentRow(0);
        // Row 0 now stands for the folder reached by the first Enter, so this goes up from there:
        // from root/inner back to root, or from the temporary home to its parent.
        QTest::keyClick(folders, Qt::Key_Enter, Qt::KeypadModifier);
        // Cuts at the last slash: "/a/b" gives "/a", while "/a" would give an empty string and so
        // becomes "/".
        const auto parent = [](const std::string& path) {
            const std::string above = path.substr(0, path.rfind('/'));
            return above.empty() ? std::string("/") : above;
        };
        QCOMPARE(folders->GetText(0), parent(expected));
        QVERIFY(panel.isVisible());
    }

    // The list that has the keyboard focus looks different from the same
    // list without it: full, and (for the result list) empty.
    void theFocusedListShowsIt_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("searched");
        QTest::newRow("folder list") << QStringLiteral("folder") << false;
        QTest::newRow("kind list") << QStringLiteral("kind") << false;
        QTest::newRow("empty result list") << QStringLiteral("result") << false;
        QTest::newRow("result list with entries") << QStringLiteral("result") << true;
    }
    void theFocusedListShowsIt() {
        QFETCH(QString, which);
        QFETCH(bool, searched);
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        const std::string folder = MakeTree(m_home->path() + "/f" + std::to_string(++m_tree), {"sub/a.gif", "b.gif"});
        if (searched) {
            QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
            StartSearch(panel, folder, FileKind::Gif);
            PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        }
        QVERIFY(Activate(panel, folder));
        QWidget* list = List(panel, which);
        // The focus is parked on the Search button for the first picture. The window stays active
        // for both pictures, so a difference cannot come from window activation.
        QWidget* other = qobject_cast<QWidget*>(panel.control(PanelId::Search));
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other->hasFocus());
        const QImage without = list->grab().toImage();
        // As the Tab key brings it there.
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        const QImage with = list->grab().toImage();
        QVERIFY(with != without);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(PanelKeyboardTest)
#include "panel_keyboard_test.moc"
