// Starting the program with a folder, and with a kind to search it for: the
// real start-up and panel, offscreen, as `peekar [--kind KIND] FOLDER` runs.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

#include "model/build_info.h"
#include "app/command_line.h"
#include "app/viewer_app.h"
#include "panel/drive_combo_box.h"
#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/panel_dlg.h"
#include "panel/panel_messages.h"
#include "app_test_support.h"

namespace {

using app_test::Native;
using app_test::WriteFile;

// What the panel showed once it had started (and finished the search, if
// one was asked for).
struct Seen {
    // Stays false when `Run` returns before a visible panel was read. The other fields then hold
    // only their defaults, so the tests check this one first.
    bool panel = false;
    std::string firstFolder;   // the folder list's first entry
    std::string selectedFolder;
    std::string driveRoot;     // the drive box's selected root
    int kindRow = -1;
    int searchedKind = -1;
    std::vector<std::string> results;
    bool statusWindowLeft = false;
    QString fileCount;         // empty until a search has ended
};

// The missing-label text is deliberately not empty: a wait for a non-empty count ends at once, and
// the later comparison fails with a readable value.
QString FileCountText(const CPanelDlg& panel) {
    auto* label = qobject_cast<QLabel*>(panel.control(peekar::PanelId::FileCount));
    return label ? label->text() : QStringLiteral("(no label)");
}

}  // namespace

// QtTest stores table columns as QVariant, so `addColumn` and `QFETCH` need this type registered.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<std::string>)

class AppStartTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QString m_tree;

    // Runs the whole program with `start`; reads the panel once `ready`
    // holds, then closes it. A panel that never gets ready is closed after
    // a bound, so a fault fails the checks instead of hanging the test.
    Seen RunWith(const peekar::StartRequest& start, const std::function<bool(CPanelDlg&)>& ready) {
        auto* app = static_cast<peekar::CViewerApp*>(qApp);
        Seen seen;
        QTimer poll;
        poll.setInterval(10);
        QElapsedTimer bound;
        // The clock starts before `Run`, so the 30 seconds cover start-up as well as the search.
        bound.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Yields null while no modal widget is up or when another dialog is the active one;
            // the tick is then skipped and the next one looks again.
            auto* panel = qobject_cast<CPanelDlg*>(QApplication::activeModalWidget());
            if (!panel || !panel->isVisible()) return;
            // `ready` is asked on each tick, even after the bound. Once 30000 ms have passed, the
            // panel is read in whatever state it is in.
            if (!ready(*panel) && bound.elapsed() < 30000) return;
            // Stopped before anything is read, so no later tick can overwrite the result or close
            // the panel twice.
            poll.stop();
            seen.panel = true;
            seen.firstFolder = panel->folderList()->GetText(0);
            seen.selectedFolder = panel->folderList()->GetText(panel->folderList()->GetCurSel());
            const int drive = panel->driveBox()->GetCurSel();
            // With no selection or an index beyond the roots, `driveRoot` stays empty, which the
            // folder test reports as a failure.
            if (drive >= 0 && drive < static_cast<int>(g_driveRoots.size())) seen.driveRoot = g_driveRoots[drive];
            seen.kindRow = panel->kindList()->currentRow();
            seen.searchedKind = panel->kind();
            for (int i = 0; i < panel->resultList()->GetCount(); ++i)
                seen.results.push_back(panel->resultList()->GetText(i));
            // True if either sign of a running search remains: the status window or the searching
            // flag.
            seen.statusWindowLeft = panel->statusDlg() != nullptr || panel->searching();
            seen.fileCount = FileCountText(*panel);
            // Ends the modal loop, which lets `Run` return. `done` is virtual, so calling it
            // through the base class still reaches an override.
            static_cast<QDialog*>(panel)->done(0);
        });
        poll.start();
        const int status = app->Run(start);
        // A nonzero status is only logged; the test's outcome rests on what was seen.
        if (status != 0) qWarning("Run returned %d", status);
        return seen;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Sets the configuration folder to `config/` under the home, which is where the tests
        // below seed and read their ini file.
        app_test::UseTemporaryHome(m_home);
        // The space in the name sends a path with a blank through start-up, search and settings.
        m_tree = m_home.filePath(QStringLiteral("Pictures 2024"));
        // Covers an upper-case extension, the longer `.jpeg` spelling and two levels of
        // subfolders. `notes.txt` is expected by no row, so it must never turn up in a result.
        for (const char* file : {"a.jpg", "b.bmp", "inner/c.JPG", "inner/deeper/d.jpeg", "notes.txt", "z.gif"})
            QVERIFY(WriteFile(m_tree + u'/' + QLatin1String(file), "x"));
        QDir().mkpath(m_tree + QStringLiteral("/empty folder"));
    }

    void desktopFileNameIsTheApplicationId() {
        QCOMPARE(QGuiApplication::desktopFileName(), QString::fromLatin1(peekar::kAppId));
    }

    // Each `kind` is both the number passed to the program and the row expected in the kind list;
    // -1 asks for no search. The order of `expected` matters, because the lists are compared
    // element by element.
    void startsInTheGivenFolder_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::vector<std::string>>("expected");  // names below the tree, in list order
        QTest::newRow("folder only: shown, nothing searched") << -1 << std::vector<std::string>{};
        QTest::newRow("--kind jpeg: searched at once")
            << 5 << std::vector<std::string>{"a.jpg", "inner/c.JPG", "inner/deeper/d.jpeg"};
        QTest::newRow("--kind bitmap") << 1 << std::vector<std::string>{"b.bmp"};
        QTest::newRow("--kind gif") << 4 << std::vector<std::string>{"z.gif"};
        // Differs from the first row although both expect no files: here the count label must read
        // 0, there it must stay empty.
        QTest::newRow("--kind wav: searched, nothing found") << 2 << std::vector<std::string>{};
    }
    void startsInTheGivenFolder() {
        QFETCH(int, kind);
        QFETCH(std::vector<std::string>, expected);
        const std::string tree = Native(m_tree);

        // The stored last folder is another existing one: the argument wins.
        const QString iniFile = m_home.filePath(QStringLiteral("config/TOBELU Soft/gui_app_start_test.ini"));
        const QString stored = m_home.filePath(QStringLiteral("cache"));
        QDir().mkpath(stored);
        {
            // The inner scope destroys this object before the program starts, which writes the
            // seeded value to disk.
            QSettings seed(iniFile, QSettings::IniFormat);
            // All rows share one ini file, so whatever the previous run saved is removed first.
            seed.clear();
            seed.setValue(QStringLiteral("Option/LastAccessPath"), stored);
        }

        // An idle panel without a status window could also be one whose search has not begun, so
        // the file count must have appeared too. Without a kind there is nothing to wait for.
        const Seen seen = RunWith({tree, kind}, [&](CPanelDlg& panel) {
            if (kind < 0) return true;
            return !panel.searching() && panel.statusDlg() == nullptr && !FileCountText(panel).isEmpty();
        });
        QVERIFY(seen.panel);
        QCOMPARE(seen.firstFolder, tree);
        QCOMPARE(seen.selectedFolder, tree);
        QVERIFY(!seen.driveRoot.empty());
        // `rfind` with position 0 can match only at the start, making this a prefix test: the
        // selected drive must contain the folder.
        QVERIFY2(tree.rfind(seen.driveRoot, 0) == 0, seen.driveRoot.c_str());
        // Without a kind the list rests on its first row, so -1 maps to 0, while 5 is expected at
        // row 5.
        QCOMPARE(seen.kindRow, kind < 0 ? 0 : kind);
        QStringList want, got;
        for (const std::string& name : expected) want << QString::fromStdString(tree + "/" + name);
        for (const std::string& path : seen.results) got << QString::fromStdString(path);
        QCOMPARE(got, want);
        // Checked only after a search; without one the panel's kind is left open.
        if (kind >= 0) QCOMPARE(seen.searchedKind, kind);
        QVERIFY(!seen.statusWindowLeft);
        QCOMPARE(seen.fileCount, kind < 0 ? QString() : QStringLiteral("ファイル数 %1").arg(expected.size()));

        // The folder is kept as the last folder used.
        QSettings saved(iniFile, QSettings::IniFormat);
        // Before the run this key held the `cache` folder, so finding the tree here proves that
        // the program wrote it.
        QCOMPARE(saved.value(QStringLiteral("Option/LastAccessPath")).toString(), m_tree);
    }

    // The counterpart of the test above: with an empty request, the seeded `inner` folder has to
    // become the first entry, and no search may run.
    void withoutAFolderTheStoredOneIsUsed() {
        const QString iniFile = m_home.filePath(QStringLiteral("config/TOBELU Soft/gui_app_start_test.ini"));
        const QString stored = m_tree + QStringLiteral("/inner");
        {
            QSettings seed(iniFile, QSettings::IniFormat);
            seed.clear();
            seed.setValue(QStringLiteral("Option/LastAccessPath"), stored);
        }
        // Ready at once, since no search is expected; the panel is read on the first tick that
        // finds it visible.
        const Seen seen = RunWith({}, [](CPanelDlg&) { return true; });
        QVERIFY(seen.panel);
        QCOMPARE(seen.firstFolder, Native(stored));
        QCOMPARE(seen.kindRow, 0);
        QVERIFY(seen.results.empty());
    }
};

// Written by hand because `RunWith` casts `qApp` to `CViewerApp`, whereas the QtTest macros would
// create a plain QApplication. The one application object serves every run, so `Run` is called
// repeatedly on it.
int main(int argc, char** argv) {
    peekar::CViewerApp app(argc, argv);
    AppStartTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "app_start_test.moc"
