// The application object: the start-up and shut-down sequence around the
// panel's modal run, where the media table comes from, and the help command.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "viewer/command_event.h"
#include "model/file_kind.h"
#include "app/help.h"
#include "model/program_paths.h"
#include "app/resources.h"
#include "app/viewer_app.h"
#include "panel/message_box.h"
#include "panel/panel_dlg.h"
#include "panel/panel_messages.h"
#include "panel/viewer_link.h"
#include "app_test_support.h"

using namespace std::string_literals;

using app_test::Native;
using app_test::WriteFile;

// Exercises one live CViewerApp, made in main and reached through qApp, so a setting changed by
// one case is still there in the next. The media table and wallpaper cases call plain functions on
// temporary folders, while the help cases send a command to the application and inspect the text
// browser it opens. The last case seeds an ini file, calls Run(), drives the modal panel from a
// timer and reads the ini file back. It depends on the temporary home set up first, and it
// replaces the program folder the help cases left in the settings.
class AppRunTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Comes before the cases because the last one writes its ini file and win.ini below m_home
        // and expects Run() to find them there.
        app_test::UseTemporaryHome(m_home);
    }

    void mediaTableSource_data() {
        QTest::addColumn<bool>("userFile");
        QTest::addColumn<bool>("programFile");
        QTest::addColumn<QString>("firstLine");
        // Each source starts with a different entry (ogg, flac, wav), so the first line of the
        // loaded table tells which one was used.
        QTest::newRow("user file wins") << true << true << QStringLiteral("ogg=WaveAudio");
        QTest::newRow("installed file next") << false << true << QStringLiteral("flac=WaveAudio");
        QTest::newRow("built-in copy last") << false << false << QStringLiteral("wav=WaveAudio");
    }
    void mediaTableSource() {
        QFETCH(bool, userFile);
        QFETCH(bool, programFile);
        QFETCH(QString, firstLine);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config"));
        const QString program = dir.filePath(QStringLiteral("bin"));
        // The config folder is not made here, so in the rows without a user file the reader also
        // has to cope with a folder that does not exist.
        QDir().mkpath(program);
        if (userFile) QVERIFY(WriteFile(config + QStringLiteral("/win.ini"), "[mci extensions]\nogg=WaveAudio\n"));
        if (programFile) QVERIFY(WriteFile(program + QStringLiteral("/win.ini"), "[mci extensions]\nflac=WaveAudio\n"));
        peekar::MciExtensionTable table;
        peekar::LoadMciExtensions(table, peekar::ReadMediaTableSection(Native(config), Native(program)));
        QVERIFY(!table.empty());
        QCOMPARE(QString::fromStdString(table.front()), firstLine);
        // Ties the test to the length of the built-in list; adding or removing an entry there
        // means changing this count.
        if (!userFile && !programFile) QCOMPARE(table.size(), std::size_t(18));
    }

    void wallpaperPathFallsBackWhenTheProgramFolderIsNotWritable() {
        QTemporaryDir dir;
        const std::string program = Native(dir.path());
        const std::string fallback = Native(dir.filePath(QStringLiteral("data/TOBELU Soft/peekar")));
        QCOMPARE(peekar::WallpaperPathFor(program, fallback), program + "/WALLP.BMP");
        // A folder that does not exist counts as not writable, so the path moves to the fallback.
        const std::string gone = Native(dir.filePath(QStringLiteral("no such folder")));
        QCOMPARE(peekar::WallpaperPathFor(gone, fallback), fallback + "/WALLP.BMP");
        // Nothing in the test creates the fallback folder, so the call must have made it, parents
        // included.
        QVERIFY(QFileInfo(QString::fromStdString(fallback)).isDir());
        // The root already ends in a slash, so joining must not give "//WALLP.BMP". Which folder
        // is expected depends on the user running the test: root may write to "/", an ordinary
        // user normally may not.
        QCOMPARE(peekar::WallpaperPathFor("/", fallback), ::access("/", W_OK) == 0 ? "/WALLP.BMP"s : fallback + "/WALLP.BMP");
    }

    // The help command shows the page in the program's own window: the copy
    // installed beside the program, else the one built in; one window,
    // raised again by the next request.
    void helpCommandShowsThePageInTheProgramsWindow() {
        // The cast holds because main creates a CViewerApp and not a plain QApplication.
        auto* app = static_cast<peekar::CViewerApp*>(qApp);
        QTemporaryDir program;
        const QString installed = program.filePath(QStringLiteral("peekar-help.html"));
        QVERIFY(WriteFile(installed, "<html><head><meta charset=\"utf-8\"><title>\xe8\xa6\x8b\xe6\x9c\xac</title></head>"
                                     "<body><p>\xe3\x82\xa4\xe3\x83\xb3\xe3\x82\xb9\xe3\x83\x88\xe3\x83\xbc\xe3\x83\xab</p></body></html>"));
        // The folder is read at each request, not once at start-up: the same setting leads to the
        // installed page now and to the built-in one after the file is removed.
        app->settings().programFolder = Native(program.path());
        QVERIFY(peekar::SendCommand(qApp, peekar::kCommandHelp));
        QTextBrowser* help = peekar::HelpWindow();
        QVERIFY(help);
        QVERIFY(help->isWindow());
        QVERIFY(help->isVisible());
        QCOMPARE(help->source(), QUrl::fromLocalFile(installed));
        QCOMPARE(help->windowTitle(), QStringLiteral("見本"));
        QCOMPARE(help->toPlainText(), QStringLiteral("インストール"));

        // Not installed: the built-in page, in the same window.
        QVERIFY(QFile::remove(installed));
        QVERIFY(peekar::SendCommand(qApp, peekar::kCommandHelp));
        QCOMPARE(peekar::HelpWindow(), help);
        QCOMPARE(help->source(), QUrl(QStringLiteral("qrc:/res/peekar-help.html")));
        QCOMPARE(help->windowTitle(), QStringLiteral("Peekar ヘルプ"));
        QVERIFY(help->toPlainText().contains(QStringLiteral("ｱｲｺﾝ")));
        int helpWindows = 0;
        // Equal pointers show that the known window was reused; counting the visible browsers also
        // shows that no second one was opened beside it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QTextBrowser*>(w) && w->isVisible()) ++helpWindows;
        QCOMPARE(helpWindows, 1);

        // Other commands are not the application's.
        QVERIFY(!peekar::SendCommand(qApp, peekar::kCommandCopy));

        // Closed, the next request makes a new window.
        help->close();
        // The window may go away only once the event loop runs, so the check is repeated until it
        // has.
        QTRY_VERIFY(!peekar::HelpWindow());
        QVERIFY(peekar::SendCommand(qApp, peekar::kCommandHelp));
        QVERIFY(peekar::HelpWindow());
        QVERIFY(peekar::HelpWindow()->isVisible());
        // Leaves no help window behind for the next case.
        peekar::CloseHelp();
        QTRY_VERIFY(!peekar::HelpWindow());
    }

    // A click on a link of the page's contents scrolls to that section.
    void helpPageLinksGoToTheirSections_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("keys") << QStringLiteral("キー操作") << QStringLiteral("キー操作（ビューア）") << QStringLiteral("keys");
        QTest::newRow("files") << QStringLiteral("設定ファイル") << QStringLiteral("設定ファイル") << QStringLiteral("files");
        QTest::newRow("licence") << QStringLiteral("ライセンス") << QStringLiteral("ライセンス") << QStringLiteral("license");
        QTest::newRow("viewer menu") << QStringLiteral("ビューアのメニュー") << QStringLiteral("ビューアのメニュー")
                                     << QStringLiteral("viewer-menu");
    }
    void helpPageLinksGoToTheirSections() {
        QFETCH(QString, link);
        QFETCH(QString, heading);
        QFETCH(QString, fragment);
        auto* app = static_cast<peekar::CViewerApp*>(qApp);
        QTemporaryDir program;  // no page installed: the built-in one
        app->settings().programFolder = Native(program.path());
        QVERIFY(peekar::SendCommand(qApp, peekar::kCommandHelp));
        QTextBrowser* help = peekar::HelpWindow();
        QVERIFY(help);
        // A small fixed size puts the section headings below the first screen, which the check
        // before the click relies on.
        help->resize(560, 420);
        // Sets the address without a fragment and scrolls to the top. A row that failed earlier
        // may have left its window open on some section, and this one must still start from the
        // beginning.
        help->setSource(QUrl(QStringLiteral("qrc:/res/peekar-help.html")));
        help->verticalScrollBar()->setValue(0);
        // Lets pending show and layout events run before positions are measured.
        QCoreApplication::processEvents();

        // The link in the contents near the top, and its section's heading
        // (a block of its own) below the first screen.
        QTextDocument* doc = help->document();
        // The search returns the first match, which has to be the entry in the contents; the
        // anchor check below confirms that it is a link.
        const QTextCursor linkText = doc->find(link);
        QVERIFY(!linkText.isNull());
        QVERIFY(linkText.charFormat().isAnchor());
        QTextCursor headingBlock;
        // Keeps the last matching block. Where link and heading share the same text, the contents
        // entry could match too, and the heading comes after it.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.text() == heading) headingBlock = QTextCursor(b);
        QVERIFY2(!headingBlock.isNull(), qPrintable(heading));
        const QRect view = help->viewport()->rect();
        QVERIFY(!view.intersects(help->cursorRect(headingBlock)));

        // The cursor found by the search stands at the end of its selection, so its rectangle lies
        // at the link's right edge; going four pixels left lands on the link text itself.
        QTest::mouseClick(help->viewport(), Qt::LeftButton, {}, help->cursorRect(linkText).center() - QPoint(4, 0));
        // The fragment shows that the link was followed; the two checks after it show that the
        // view really moved to the heading.
        QTRY_COMPARE(help->source().fragment(), fragment);
        QVERIFY(help->verticalScrollBar()->value() > 0);
        QVERIFY(view.contains(help->cursorRect(headingBlock)));
        peekar::CloseHelp();
        QTRY_VERIFY(!peekar::HelpWindow());
    }

    // Runs last: the whole start-up, a modal run and the shut-down. The
    // user turns TopMost off through the panel's menu and moves both
    // windows; what is saved at exit is what they left.
    void runLoadsRunsTheEventLoopAndSaves() {
        auto* app = static_cast<peekar::CViewerApp*>(qApp);
        const QString configFolder = m_home.filePath(QStringLiteral("config/TOBELU Soft"));
        const QString iniFile = configFolder + QStringLiteral("/gui_app_run_test.ini");
        const QString lastFolder = m_home.filePath(QStringLiteral("Last Folder"));
        QDir().mkpath(lastFolder);
        {
            // The inner scope matters: the destructor writes the file out before Run() reads it.
            QSettings seed(iniFile, QSettings::IniFormat);
            seed.setValue(QStringLiteral("Option/LastAccessPath"), lastFolder);
            seed.setValue(QStringLiteral("Option/FitToPicture"), 1);
            seed.setValue(QStringLiteral("WinPos/TopMost"), 1);
            // These positions differ from the ones set during the run, so a seeded value left in
            // the file at exit cannot pass for a saved one.
            const std::pair<const char*, int> places[] = {{"CLeft", 5},  {"CTop", 6},    {"VLeft", 7},
                                                         {"VTop", 8},   {"VRight", 109}, {"VBottom", 110}};
            for (const auto& [key, value] : places) seed.setValue(QStringLiteral("WinPos/") + QLatin1String(key), value);
        }
        // The line "bare" has no equals sign and must be dropped, so the table is expected to hold
        // the ogg entry alone.
        QVERIFY(WriteFile(configFolder + QStringLiteral("/win.ini"), "[mci extensions]\nogg=WaveAudio\nbare\n"));
        // Emptied so that a filled table can only come from Run().
        peekar::SetMciTable({});

        // Results are noted here and checked after Run() returns. A failing QVERIFY inside the
        // timer handler would return from the handler alone and leave the modal loop running.
        bool sawPanel = false, escapeKept = false, tableLoaded = false, settingsLoaded = false;
        bool startedOnTop = false, menuTookTopMostOff = false, leftTheTop = false;
        QRect viewerAtExit;
        QTimer poll;
        poll.setInterval(10);
        // Run() blocks in the panel's modal loop, so the user's actions have to come from inside
        // it. Each tick returns early until the panel is the active modal widget and visible.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* panel = qobject_cast<CPanelDlg*>(QApplication::activeModalWidget());
            if (!panel || !panel->isVisible()) return;
            // Stopped at once so that the steps below run a single time, even if one of them lets
            // events through.
            poll.stop();
            sawPanel = true;
            tableLoaded = peekar::MciTable() == peekar::MciExtensionTable{"ogg=WaveAudio"};
            settingsLoaded = app->settings().FitToPicture == 1 &&
                             app->settings().LastAccessPath == Native(lastFolder);
            startedOnTop = panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // A QDialog closes on Escape by default; the panel has to stay open.
            QTest::keyClick(panel, Qt::Key_Escape);
            escapeKept = panel->isVisible();
            panel->move(37, 41);
            g_viewWnd->move(50, 60);  // the outer corner
            g_viewWnd->resize(320, 240);
            // Taken after the move and the resize. The resize sets the inner size, while the saved
            // rectangle includes the frame, so the expected numbers must come from the frame
            // geometry.
            viewerAtExit = g_viewWnd->frameGeometry();
            // The panel's menu, opened by a right click, and its "常に手前".
            peekar::SetMenuFunction([](QMenu& menu, const QPoint&) -> QAction* {
                // Stands in for the user's choice: the action is recognised by the id in its data,
                // not by its label. If none matches, null is returned, as when a menu is
                // dismissed.
                for (QAction* a : menu.actions())
                    if (a->data().toInt() == peekar::ID_TOPMOST) return a;
                return nullptr;
            });
            QTest::mouseRelease(panel, Qt::RightButton, {}, QPoint(3, 3));
            // The replacement is shared state, so it is removed as soon as the click has been
            // handled.
            peekar::SetMenuFunction({});
            // The setting has changed by the time the click returns, but the window flag follows
            // with the posted message; that is why the two are checked at different moments.
            menuTookTopMostOff = app->settings().TopMost == 0;
            // The posted WM_SETTOPMOST takes the panel off the top; then close.
            QObject::connect(panel, &CPanelDlg::messageHandled, panel, [&, panel](unsigned msg) {
                // The panel pointer is captured by value because it is a local of the timer
                // handler, which may have returned by now. The flags belong to the test slot and
                // live as long as Run() blocks.
                if (msg != peekar::WM_SETTOPMOST) return;
                leftTheTop = !panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                static_cast<QDialog*>(panel)->done(0);  // the panel overrides done() as protected
            });
            // Without that message the run still ends, and the test fails.
            QTimer::singleShot(10000, panel, [panel] { static_cast<QDialog*>(panel)->done(0); });
        });
        // Started before the blocking call; the ticks arrive once the event loop runs.
        poll.start();
        QCOMPARE(app->Run(), 0);
        QVERIFY(sawPanel);
        QVERIFY(tableLoaded);
        QVERIFY(settingsLoaded);
        QVERIFY(escapeKept);
        QVERIFY(startedOnTop);
        QVERIFY(menuTookTopMostOff);
        QVERIFY(leftTheTop);
        // The help cases set this to temporary folders, so the value here shows that Run() sets it
        // itself.
        QCOMPARE(app->settings().programFolder, Native(QCoreApplication::applicationDirPath()));

        QSettings saved(iniFile, QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("WinPos/TopMost")).toInt(), 0);
        QCOMPARE(saved.value(QStringLiteral("WinPos/CLeft")).toInt(), 37);
        QCOMPARE(saved.value(QStringLiteral("WinPos/CTop")).toInt(), 41);
        // The viewer's outer rectangle (its frame included), right and
        // bottom just outside it.
        QCOMPARE(viewerAtExit.topLeft(), QPoint(50, 60));
        // Without a frame the size is exactly 320x240, and with one it is larger. In the first
        // case VRight is saved as 50 + 320 = 370 and VBottom as 60 + 240 = 300, one more than
        // QRect::right() and bottom() would give.
        QVERIFY(viewerAtExit.width() >= 320 && viewerAtExit.height() >= 240);
        QCOMPARE(saved.value(QStringLiteral("WinPos/VLeft")).toInt(), 50);
        QCOMPARE(saved.value(QStringLiteral("WinPos/VTop")).toInt(), 60);
        QCOMPARE(saved.value(QStringLiteral("WinPos/VRight")).toInt(), 50 + viewerAtExit.width());
        QCOMPARE(saved.value(QStringLiteral("WinPos/VBottom")).toInt(), 60 + viewerAtExit.height());
        QCOMPARE(saved.value(QStringLiteral("Option/FitToPicture")).toInt(), 1);
        QCOMPARE(saved.value(QStringLiteral("Option/LastAccessPath")).toString(), lastFolder);
        // This key was not seeded, so the 1 is the default, written out at exit with the rest.
        QCOMPARE(saved.value(QStringLiteral("Option/ReduceColor")).toInt(), 1);
    }
};

// Written by hand because QTEST_MAIN would create a standard application object, while the cases
// cast qApp to CViewerApp.
int main(int argc, char** argv) {
    peekar::CViewerApp app(argc, argv);
    AppRunTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "app_run_test.moc"
