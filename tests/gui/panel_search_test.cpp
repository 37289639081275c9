// The folder search from the panel: results in the walk's order, one entry
// per icon with aligned icon indexes, extension matching, the status window,
// aborting with one completion message, and closing during a search.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/search_status_dlg.h"
#include "files/search_walk.h"
#include "model/mci_extensions.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"
#include "viewer/view_wnd.h"

using namespace panel_test;
using namespace peekar;

namespace {

std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Lets a held worker go when a test ends, also when a check fails while the
// worker waits: declared after the panel, it runs before the panel waits
// for its worker.
struct ReleaseOnExit {
    std::atomic<bool>& release;
    ~ReleaseOnExit() { release = true; }
};

}  // namespace

class PanelSearchTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;

private slots:
    void initTestCase() { m_home = std::make_unique<TempHome>(); }

    void depthFirstOwnFilesFirst() {
        const std::string f = MakeTree(m_home->path() + "/F", {"f1.txt", "f2.txt", "A/a1.txt", "A/A1/x1.txt", "B/b1.txt"});
        // the text kind does not exist: search GIFs named like the files
        for (const char* n : {"f1", "f2", "A/a1", "A/A1/x1", "B/b1"})
            std::filesystem::rename(f + "/" + n + ".txt", f + "/" + n + ".gif");
        AppSettings s = Settings(f);
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, f, FileKind::Gif);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        std::vector<std::string> names;
        for (const std::string& e : Entries(panel)) names.push_back(e.substr(f.size() + 1));
        // F's own files first, then each subtree whole, in name order.
        QCOMPARE(names, (std::vector<std::string>{"f1.gif", "f2.gif", "A/a1.gif", "A/A1/x1.gif", "B/b1.gif"}));
        // exactly the walk's order
        struct Collect : SearchSink {
            std::vector<std::string> files;
            void OnFolder(const std::string&) override {}
            void OnFile(const std::string& p, int) override { files.push_back(p); }
        } sink;
        SearchWalkRequest r;
        r.folder = f;
        r.patterns = {"*.gif"};
        DescriptorFolderStack folders;
        SearchWalk(r, folders, sink);
        QCOMPARE(Entries(panel), sink.files);
        QCOMPARE(s.LastAccessPath, f);
        QVERIFY(panel.iconIndexes().empty());
        QCOMPARE(qobject_cast<QLabel*>(panel.control(PanelId::FileCount))->text(), QStringLiteral("ファイル数 5"));
        QCOMPARE(panel.resultList()->GetCurSel(), 0);
        QVERIFY(panel.statusDlg() == nullptr);
        QCOMPARE(CountMessages(handled, WM_SEARCHDONE), 1);
    }

    void oneEntryPerIconWithAlignedIndexes() {
        const std::string t = MakeTree(m_home->path() + "/icons", {"a.ico", "b.exe", "c.dll", "d.txt", "sub/e.ICO"});
        AppSettings s = Settings(t);
        CPanelDlg panel(s);
        panel.SetIconCounter([](const std::string& path) {
            const std::string n = Name(path);
            if (n == "a.ico" || n == "e.ICO") return 1;
            if (n == "b.exe") return 3;
            return 0;
        });
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, FileKind::Icon);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        const std::vector<std::string> entries = Entries(panel);
        QCOMPARE(entries.size(), 5u);
        QCOMPARE(panel.iconIndexes().size(), entries.size());
        std::map<std::string, std::vector<unsigned>> indexes;
        for (std::size_t i = 0; i < entries.size(); ++i) indexes[Name(entries[i])].push_back(panel.iconIndexes()[i]);
        QCOMPARE(indexes["a.ico"], (std::vector<unsigned>{0}));
        QCOMPARE(indexes["b.exe"], (std::vector<unsigned>{0, 1, 2}));
        QCOMPARE(indexes["e.ICO"], (std::vector<unsigned>{0}));
        QCOMPARE(indexes.count("c.dll"), 0u);
        QCOMPARE(Name(entries.back()), std::string("e.ICO"));  // the subfolder comes last
        QCOMPARE(panel.kind(), FileKind::Icon);
        QCOMPARE(qobject_cast<QPushButton*>(panel.control(PanelId::Next))->text(), QStringLiteral("次ページ"));
    }

    void jpegKindMatchesJpgAndJpegInAnyCase() {
        const std::string t = MakeTree(m_home->path() + "/jpegs",
                                       {"a.jpg", "b.JPG", "c.jpeg", "d.JpEg", "e.jpe", "f.gif", "jpg", "g.jpg.txt"});
        AppSettings s = Settings(t);
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, FileKind::Jpeg);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        std::vector<std::string> names;
        for (const std::string& e : Entries(panel)) names.push_back(Name(e));
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (std::vector<std::string>{"a.jpg", "b.JPG", "c.jpeg", "d.JpEg"}));
        QCOMPARE(qobject_cast<QPushButton*>(panel.control(PanelId::Next))->text(), QStringLiteral("連続再生"));
        QCOMPARE(qobject_cast<QPushButton*>(panel.control(PanelId::Previous))->text(), QStringLiteral("停止"));
    }

    void emptyResultShowsZeroAndDisablesTheButtons() {
        const std::string t = MakeTree(m_home->path() + "/none", {"a.txt", "s/b.txt"});
        AppSettings s = Settings(t);
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, FileKind::Wave);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QCOMPARE(panel.resultList()->GetCount(), 0);
        QCOMPARE(qobject_cast<QLabel*>(panel.control(PanelId::FileCount))->text(), QStringLiteral("ファイル数 0"));
        for (int id : {PanelId::Next, PanelId::Previous, PanelId::Skip}) QVERIFY(!panel.control(id)->isEnabled());
    }

    // A picture search without results leaves nothing of the picture the
    // search before showed: no picture, no title of it.
    void pictureSearchWithoutResultsClearsTheViewer() {
        const std::string t = MakeTree(m_home->path() + "/pictures", {"q/none.txt"});
        const std::string bmp = t + "/p/a.bmp";
        fs::create_directories(t + "/p");
        {
            // 2 x 2, 24 bits, every pixel blue
            std::ofstream out(bmp, std::ios::binary);
            const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                              2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24};
            out.write(reinterpret_cast<const char*>(header), sizeof header);
            const unsigned char row[8] = {255, 0, 0, 255, 0, 0, 0, 0};
            out.write(reinterpret_cast<const char*>(row), 8);
            out.write(reinterpret_cast<const char*>(row), 8);
        }
        AppSettings s = Settings(t);
        CPanelDlg panel(s);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t + "/p", FileKind::Bitmap);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QVERIFY(g_viewWnd != nullptr);
        // Decoded on the viewer's worker, titled once on screen.
        PANEL_WAIT(g_viewWnd->windowTitle() == QString::fromStdString(bmp));
        QCOMPARE(g_viewWnd->Extent(), QRect(0, 0, 2, 2));

        StartSearch(panel, t + "/q", FileKind::Bitmap);
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 2);
        QCOMPARE(panel.resultList()->GetCount(), 0);
        QCOMPARE(g_viewWnd->windowTitle(), QStringLiteral("Peekar"));
        QVERIFY(g_viewWnd->Extent().isEmpty());
        QVERIFY(g_viewWnd->StoredDib().empty());
    }

    void abortKeepsTheEntriesFoundAndCompletesOnce() {
        std::vector<std::string> files;
        for (int i = 0; i < 40; ++i) files.push_back("f" + std::to_string(i) + ".ico");
        const std::string t = MakeTree(m_home->path() + "/abort", files);
        AppSettings s = Settings(m_home->path());
        std::atomic<int> calls{0};
        std::atomic<bool> release{false};
        CPanelDlg panel(s);
        const ReleaseOnExit releaseOnExit{release};
        panel.SetIconCounter([&](const std::string&) {
            if (++calls == 3) {
                while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return 2;
        });
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, FileKind::Icon);
        PANEL_WAIT(calls.load() == 3);
        // while it runs: the status window is up and a second search cannot start
        QVERIFY(panel.searching());
        QVERIFY(panel.statusDlg() != nullptr);
        QCOMPARE(panel.statusDlg()->windowTitle(), QStringLiteral("調査状況"));
        QVERIFY(!panel.control(PanelId::Search)->isEnabled());
        // The searched folder is the last folder from the start on.
        QCOMPARE(s.LastAccessPath, t);
        panel.statusDlg()->abortButton()->click();
        QCOMPARE(panel.statusDlg()->abortButton()->text(), QStringLiteral("中断"));
        release = true;
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QTest::qWait(50);
        QCOMPARE(CountMessages(handled, WM_SEARCHDONE), 1);
        QCOMPARE(calls.load(), 3);
        QCOMPARE(panel.resultList()->GetCount(), 6);  // three files of two icons each
        QCOMPARE(panel.iconIndexes(), (std::vector<unsigned>{0, 1, 0, 1, 0, 1}));
        QVERIFY(panel.control(PanelId::Search)->isEnabled());
        QVERIFY(panel.statusDlg() == nullptr);
        QCOMPARE(s.LastAccessPath, t);  // also when the search was aborted
    }

    // The list fills while the search runs: the entries found so far are in
    // the view and the count beside it says how many, before the search
    // ends; a second search starts from an empty list, not the old results.
    void theListFillsDuringTheSearch() {
        std::vector<std::string> files;
        for (int i = 0; i < 8; ++i) files.push_back("f" + std::to_string(i) + ".ico");
        const std::string t = MakeTree(m_home->path() + "/filling", files);
        AppSettings s = Settings(m_home->path());
        std::atomic<int> calls{0};
        std::atomic<int> holdAt{6};
        std::atomic<bool> release{false};
        CPanelDlg panel(s);
        const ReleaseOnExit releaseOnExit{release};
        panel.SetIconCounter([&](const std::string&) {
            // Past the worker's batch interval, so that every file found
            // before the held one has been handed to the panel.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (++calls == holdAt.load()) {
                while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return 1;
        });
        auto* count = qobject_cast<QLabel*>(panel.control(PanelId::FileCount));
        for (int round = 0; round < 2; ++round) {
            QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
            calls = 0;
            release = false;
            StartSearch(panel, t, FileKind::Icon);
            // Five files were found before the held sixth one.
            PANEL_WAIT(panel.resultList()->shownCount() == 5);
            QVERIFY(panel.searching());
            QCOMPARE(CountMessages(handled, WM_SEARCHDONE), 0);
            PANEL_WAIT(count->text() == QStringLiteral("ファイル数 5"));
            QVERIFY(panel.resultList()->GetText(4).ends_with("/f4.ico"));
            QVERIFY(panel.resultList()->updatesEnabled());
            release = true;
            PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
            QCOMPARE(panel.resultList()->shownCount(), 8);
            QCOMPARE(count->text(), QStringLiteral("ファイル数 8"));
        }
    }

    // A subfolder clicked once in the folder list is selected, not opened:
    // the search goes through that subfolder, and it becomes the last folder.
    void aSubfolderClickedOnceIsTheFolderSearched() {
        const std::string t = MakeTree(m_home->path() + "/clicked",
                                       {"top.gif", "a/a.gif", "sub/in.gif", "sub/deeper/d.gif", "z/z.gif"});
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        CFolderListBox* folders = panel.folderList();
        folders->ShowFolder(t, false);
        QCOMPARE(folders->GetText(2), t + "/sub");
        folders->scrollToItem(folders->item(2));
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualItemRect(folders->item(2)).center());
        QCOMPARE(folders->GetCurSel(), 2);
        QCOMPARE(folders->GetText(0), t);  // still the folder shown
        panel.kindList()->setCurrentRow(FileKind::Gif);
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        Button(panel, PanelId::Search)->click();
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QCOMPARE(Entries(panel), (std::vector<std::string>{t + "/sub/in.gif", t + "/sub/deeper/d.gif"}));
        QCOMPARE(s.LastAccessPath, t + "/sub");
    }

    void statusWindowShowsTheFolderAndFile() {
        const std::string t = MakeTree(m_home->path() + "/status", {"a.cur", "b.cur"});
        AppSettings s = Settings(t);
        std::atomic<bool> release{false};
        std::atomic<int> calls{0};
        CPanelDlg panel(s);
        const ReleaseOnExit releaseOnExit{release};
        panel.SetIconCounter([&](const std::string&) {
            if (++calls == 1) {
                // long enough for the first batch to go out after this file
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            } else {
                while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return 1;
        });
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, t, FileKind::Cursor);
        PANEL_WAIT(calls.load() == 2);
        QVERIFY(panel.statusDlg() != nullptr);
        PANEL_WAIT(!panel.statusDlg()->fileText().isEmpty());
        QCOMPARE(panel.statusDlg()->folderText(), QString::fromStdString(t));
        QVERIFY(panel.statusDlg()->fileText().startsWith(QString::fromStdString(t + "/")));
        QVERIFY(panel.statusDlg()->fileText().endsWith(QStringLiteral(".cur")));
        release = true;
        PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
        QCOMPARE(panel.resultList()->GetCount(), 2);
        QCOMPARE(panel.iconIndexes(), (std::vector<unsigned>{0, 0}));
    }

    // FIFOs nobody writes to, a tree deeper than the longest path, and a name
    // that is not UTF-8: the search finishes, lists only regular files with
    // their icons counted, and keeps the name's bytes.
    void specialFilesDeepFoldersAndRawNames() {
        const std::string t = MakeTree(m_home->path() + "/odd", {});
        QCOMPARE(mkfifo((t + "/x.ico").c_str(), 0644), 0);
        QCOMPARE(mkfifo((t + "/x.jpg").c_str(), 0644), 0);
        const std::string icon = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/invert.ico";
        const std::string raw = t + "/\x82\xa0.ico";
        std::filesystem::copy_file(icon, raw);
        std::ofstream(t + "/\x82\xa0.jpg") << "x";
        std::ofstream(t + "/0.jpg") << "x";  // shown first: a wrongly listed FIFO would fail the
                                             // comparison below rather than stop the viewer
        // 400 levels of 11 bytes: past 4,096 bytes below the temporary home.
        std::string deep = t;
        int fd = open(t.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < 400 && fd >= 0; ++i) {
            const std::string name = "level-" + std::to_string(1000 + i);
            mkdirat(fd, name.c_str(), 0755);
            const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            fd = next;
            deep += "/" + name;
        }
        QVERIFY(fd >= 0);
        QVERIFY(deep.size() > 4096);
        std::ifstream in(icon, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const int out = openat(fd, "deep.ico", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QCOMPARE(write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(out);
        QCOMPARE(mkfifoat(fd, "deep.jpg", 0644), 0);
        std::ofstream(t + "/level-1000/a.jpg") << "x";
        close(fd);

        struct Case {
            int kind;
            std::vector<std::string> entries;
            std::vector<unsigned> indexes;
        };
        const Case cases[] = {
            {FileKind::Icon, {raw, deep + "/deep.ico"}, {0, 0}},
            {FileKind::Jpeg, {t + "/0.jpg", t + "/\x82\xa0.jpg", t + "/level-1000/a.jpg"}, {}},
        };
        for (const Case& c : cases) {
            AppSettings s = Settings(t);
            CPanelDlg panel(s);  // no icon counter of the test's: the files' own icons
            QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
            StartSearch(panel, t, c.kind);
            PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
            QCOMPARE(Entries(panel), c.entries);
            QCOMPARE(panel.iconIndexes(), c.indexes);
        }
        // rm removes a tree of any depth
        QCOMPARE(std::system(("rm -rf '" + t + "'").c_str()), 0);
    }

    // A file given before the search (peekar FILE): once the search is done
    // its entry is selected and shown, not the first one; a file the search
    // does not list leaves the first entry; the file is used once.
    void aGivenFileIsShownWhenTheSearchIsDone() {
        const std::string jpeg = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/testorig.jpg";
        const std::string t = m_home->path() + "/given";
        for (const char* name : {"a.jpg", "b.JPG", "sub/c.jpg", "z.txt"}) {
            fs::create_directories(fs::path(t + "/" + name).parent_path());
            fs::copy_file(jpeg, t + "/" + name);
        }
        MakeTree(t, {"i/a.ico", "i/b.exe", "i/c.ico", "m/a.wav", "m/b.wav", "m/c.wav"});
        SetMciTable({"wav=WaveAudio"});
        struct Case {
            const char* what;
            std::string folder;
            int kind;
            std::string file;
            int selected;
        };
        const Case cases[] = {
            {"picture", t, FileKind::Jpeg, t + "/b.JPG", 1},
            {"picture in a subfolder", t, FileKind::Jpeg, t + "/sub/c.jpg", 2},
            {"the first icon of a program", t + "/i", FileKind::Icon, t + "/i/b.exe", 1},
            {"the icon after it", t + "/i", FileKind::Icon, t + "/i/c.ico", 4},
            {"media, not played", t + "/m", FileKind::Wave, t + "/m/c.wav", 2},
            {"a file not listed", t, FileKind::Jpeg, t + "/z.txt", 0},
            {"a file elsewhere", t, FileKind::Jpeg, jpeg, 0},
        };
        for (const Case& c : cases) {
            AppSettings s = Settings(c.folder);
            CPanelDlg panel(s);
            panel.SetIconCounter([](const std::string& path) { return Name(path) == "b.exe" ? 3 : 1; });
            QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
            panel.ShowFileAfterSearch(c.file);
            StartSearch(panel, c.folder, c.kind);
            PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 1);
            QVERIFY2(panel.resultList()->GetCurSel() == c.selected, c.what);
            QVERIFY(g_viewWnd != nullptr);
            const std::string shown = panel.resultList()->GetText(c.selected);
            if (c.kind == FileKind::Jpeg) {
                // Decoded on the viewer's worker, titled once on screen.
                PANEL_WAIT(g_viewWnd->windowTitle() == QString::fromStdString(shown));
            } else {
                int first = -1, last = -1;
                QVERIFY(g_viewWnd->GetVisibleRange(first, last));
                QVERIFY2(first <= c.selected && c.selected <= last, c.what);
                if (c.kind == FileKind::Icon) QCOMPARE(panel.iconIndexes()[static_cast<std::size_t>(c.selected)], 0u);
                QCOMPARE(panel.mciDevice(), 0);
            }
            // The next search starts at its first entry again.
            StartSearch(panel, c.folder, c.kind);
            PANEL_WAIT(CountMessages(handled, WM_SEARCHDONE) == 2);
            QVERIFY2(panel.resultList()->GetCurSel() == 0, c.what);
        }
        SetMciTable({});
    }

    void closingThePanelStopsTheSearch() {
        std::vector<std::string> files;
        for (int i = 0; i < 200; ++i) files.push_back("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".ico");
        const std::string t = MakeTree(m_home->path() + "/close", files);
        AppSettings s = Settings(t);
        auto* panel = new CPanelDlg(s);
        std::atomic<int> calls{0};
        panel->SetIconCounter([&](const std::string&) {
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 1;
        });
        StartSearch(*panel, t, FileKind::Icon);
        PANEL_WAIT(calls.load() >= 1);
        delete panel;  // waits for the worker, which stops at its next check
        const int after = calls.load();
        QVERIFY(after < 200);
        QTest::qWait(20);
        QCOMPARE(calls.load(), after);
    }
};

QTEST_MAIN(PanelSearchTest)
#include "panel_search_test.moc"
