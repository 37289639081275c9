// The panel and the viewer's commands together: the options sheet and the
// panel's menu changing the same settings, and commands sent to the viewer by
// number (the application's copy key, help).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "viewer/command_event.h"
#include "model/file_kind.h"
#include "viewer/option_sheet.h"
#include "commands_dialogs.h"
#include "panel/file_list_box.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"

using namespace panel_test;
using namespace peekar;

namespace {

bool MenuChecked(CPanelDlg& panel, int id) {
    std::unique_ptr<QMenu> menu = panel.MakeContextMenu();
    for (QAction* a : menu->actions())
        if (a->data().toInt() == id) return a->isChecked();
    return false;
}

// Records the commands that reach the application object.
struct AppCommands : QObject {
    std::vector<int> ids;
    AppCommands() { qApp->installEventFilter(this); }
    ~AppCommands() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == CommandEvent::EventType())
            ids.push_back(static_cast<CommandEvent*>(event)->id());
        return false;
    }
};

}  // namespace

class PanelOptionsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;
    std::string m_tree;

private slots:
    void initTestCase() {
        m_home = std::make_unique<TempHome>();
        SetMciTable({"wav=WaveAudio"});
        m_tree = MakeTree(m_home->path() + "/waves", {"one.wav", "two.wav"});
    }

    // Full paths switched in the sheet show in the list and the menu's mark;
    // switched back from the menu, the sheet shows the new value.
    void fullPathAgreesBetweenSheetAndMenu() {
        AppSettings s = Settings(m_tree);
        s.MainListFullPath = 1;
        CPanelDlg panel(s);
        QVERIFY(panel.resultList()->fullPath());
        QVERIFY(MenuChecked(panel, ID_FULLPATH));

        FakeDialogs dialogs;
        bool boxShown = true;
        dialogs.modal = [&](QDialog& dialog) {
            dialog.show();
            auto& sheet = static_cast<COptionSheet&>(dialog);
            boxShown = sheet.Page().CheckBox(COptionPage1::IdFullPath)->isChecked();
            sheet.Page().CheckBox(COptionPage1::IdFullPath)->click();
            dialog.accept();
            return dialog.result();
        };
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        g_viewWnd->OnCommand(CViewWnd::IdOptions);
        PANEL_WAIT(CountMessages(handled, WM_SETFULLPATH) == 1);
        QVERIFY(boxShown);
        QCOMPARE(s.MainListFullPath, 0);
        QVERIFY(!panel.resultList()->fullPath());
        QVERIFY(!MenuChecked(panel, ID_FULLPATH));

        panel.OnCommand(ID_FULLPATH);
        PANEL_WAIT(CountMessages(handled, WM_SETFULLPATH) == 2);
        QCOMPARE(s.MainListFullPath, 1);
        QVERIFY(panel.resultList()->fullPath());
        QVERIFY(MenuChecked(panel, ID_FULLPATH));
        dialogs.modal = [&](QDialog& dialog) {
            dialog.show();
            boxShown = static_cast<COptionSheet&>(dialog).Page().CheckBox(COptionPage1::IdFullPath)->isChecked();
            dialog.reject();
            return dialog.result();
        };
        boxShown = false;
        g_viewWnd->OnCommand(CViewWnd::IdOptions);
        QVERIFY(boxShown);
    }

    // Always-on-top switched from the panel's menu and from the options
    // sheet while the panel runs modally, twice each way: the panel's loop
    // goes on, the panel stays shown where it was, and the flag follows.
    void alwaysOnTopInsideTheModalLoop() {
        AppSettings s = Settings(m_tree);
        s.TopMost = 1;
        s.CLeft = 40;
        s.CTop = 30;
        CPanelDlg panel(s);
        const QPoint corner = panel.pos();
        FakeDialogs dialogs;
        dialogs.modal = [&](QDialog& dialog) {
            dialog.show();
            static_cast<COptionSheet&>(dialog).Page().CheckBox(COptionPage1::IdTopMost)->click();
            dialog.accept();
            return dialog.result();
        };
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        int toggles = 0;
        const auto fromMenu = [&] { panel.OnCommand(ID_TOPMOST); };
        const auto fromSheet = [&] { g_viewWnd->OnCommand(CViewWnd::IdOptions); };
        const auto expect = [&](int topMost) {
            ++toggles;
            QTRY_COMPARE(CountMessages(handled, WM_SETTOPMOST), toggles);
            QCOMPARE(s.TopMost, topMost);
            QCOMPARE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topMost == 1);
            QVERIFY(panel.isVisible());
            QCOMPARE(QApplication::activeModalWidget(), &panel);
            QCOMPARE(panel.pos(), corner);
        };
        ModalScript script(panel, {fromMenu, [&] { expect(0); }, fromMenu, [&] { expect(1); },
                                   fromSheet, [&] { expect(0); }, fromSheet, [&] { expect(1); }});
        script.Run();
        QVERIFY(script.finished());
        QCOMPARE(s.CLeft, corner.x());
        QCOMPARE(s.CTop, corner.y());
    }

    // The copy key reaches the viewer as command 57634 and copies the
    // selected entry's path; help goes on to the application.
    void commandsSentToTheViewer() {
        AppSettings s = Settings(m_tree);
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, m_tree, FileKind::Wave);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        panel.resultList()->SetCurSel(1);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(SendCommand(g_viewWnd, kCommandCopy));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(panel.resultList()->GetText(1)));

        AppCommands app;
        QVERIFY(SendCommand(g_viewWnd, kCommandHelp));
        QCOMPARE(app.ids, std::vector<int>{kCommandHelp});
    }
};

QTEST_MAIN(PanelOptionsTest)
#include "panel_options_test.moc"
