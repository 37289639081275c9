// The folder walk: result order, extension matching, per-icon listing,
// aborting, unreadable folders and symbolic links.
#include "panel/search_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace fs = std::filesystem;
using namespace peekar;

namespace {

// A folder tree held in memory, each folder's entries in a chosen order.
class FakeSource final : public DirectorySource {
public:
    using Entries = std::vector<std::pair<std::string, DirEntryType>>;
    std::map<std::string, Entries> folders;
    std::vector<std::string> opened;

    std::unique_ptr<DirectoryReader> Open(const std::string& folder) override {
        opened.push_back(folder);
        auto it = folders.find(folder);
        if (it == folders.end()) return nullptr;
        return std::make_unique<Reader>(it->second);
    }

private:
    class Reader final : public DirectoryReader {
    public:
        explicit Reader(const Entries& e) : m_entries(e) {}
        bool Next(std::string_view& name, DirEntryType& type) override {
            if (m_next >= m_entries.size()) return false;
            name = m_entries[m_next].first;
            type = m_entries[m_next].second;
            ++m_next;
            return true;
        }

    private:
        const Entries& m_entries;
        std::size_t m_next = 0;
    };
};

constexpr auto F = DirEntryType::File;
constexpr auto D = DirEntryType::Folder;

struct Entry {
    std::string path;
    int count;
    bool operator==(const Entry&) const = default;
};

class RecordingSink : public SearchSink {
public:
    std::vector<std::string> folders;
    std::vector<Entry> files;
    std::atomic<int>* abortAfterFiles = nullptr;
    std::size_t abortAt = 0;

    void OnFolder(const std::string& folder) override { folders.push_back(folder); }
    void OnFile(const std::string& path, int count) override {
        files.push_back({path, count});
        if (abortAfterFiles != nullptr && files.size() == abortAt) abortAfterFiles->store(1);
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> p;
        for (const Entry& e : files) p.push_back(e.path);
        return p;
    }
};

SearchWalkRequest Request(std::string folder, std::vector<std::string> patterns) {
    SearchWalkRequest r;
    r.folder = std::move(folder);
    r.patterns = std::move(patterns);
    return r;
}

}  // namespace

TEST(SearchWalk, OwnFilesFirstThenEachSubtreeBeforeTheNextSibling) {
    FakeSource src;
    src.folders["/F"] = {{"A", D}, {"f1.txt", F}, {"B", D}, {"f2.txt", F}};
    src.folders["/F/A"] = {{"A1", D}, {"a1.txt", F}};
    src.folders["/F/A/A1"] = {{"x1.txt", F}};
    src.folders["/F/B"] = {{"b1.txt", F}};
    RecordingSink sink;
    SearchWalk(Request("/F", {"*.txt"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/F/f1.txt", "/F/f2.txt", "/F/A/a1.txt",
                                                      "/F/A/A1/x1.txt", "/F/B/b1.txt"}));
    EXPECT_EQ(sink.folders, (std::vector<std::string>{"/F", "/F/A", "/F/A/A1", "/F/B"}));
}

TEST(SearchWalk, JpegPatternsMatchExtensionsIgnoringCase) {
    struct Case {
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"a.jpg", true},      {"b.JPG", true},     {"c.jpeg", true},  {"d.JpEg", true},
        {"e.jpe", false},     {"f.jpg.bak", false}, {"jpg", false},   {"g.", false},
        {"h.tar.jpg", true},  {".jpg", true},      {"i.jpgx", false}, {"j.xjpg", false},
    };
    FakeSource src;
    for (const Case& c : cases) src.folders["/p"].push_back({c.name, F});
    RecordingSink sink;
    SearchWalk(Request("/p", {"*.jpg", "*.jpeg"}), src, sink);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        if (c.listed) expected.push_back(std::string("/p/") + c.name);
    }
    EXPECT_EQ(sink.Paths(), expected);
    for (const Entry& e : sink.files) EXPECT_EQ(e.count, 1);
}

TEST(SearchWalk, PerIconListingGivesOneEntryPerIconAndDropsFilesWithout) {
    FakeSource src;
    src.folders["/t"] = {{"a.ico", F}, {"b.exe", F}, {"c.dll", F}, {"d.txt", F}};
    std::vector<std::string> counted;
    SearchWalkRequest r = Request("/t", {"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"});
    r.perIconListing = true;
    r.iconCounter = [&](const std::string& path) {
        counted.push_back(path);
        if (path == "/t/a.ico") return 1;
        if (path == "/t/b.exe") return 3;
        return 0;
    };
    RecordingSink sink;
    SearchWalk(r, src, sink);
    EXPECT_EQ(sink.files, (std::vector<Entry>{{"/t/a.ico", 1}, {"/t/b.exe", 3}}));
    // Only matching files are opened for counting.
    EXPECT_EQ(counted, (std::vector<std::string>{"/t/a.ico", "/t/b.exe", "/t/c.dll"}));
}

TEST(SearchWalk, AbortStopsSoonAndKeepsWhatWasFound) {
    FakeSource src;
    src.folders["/r"] = {{"s", D}, {"1.gif", F}, {"2.gif", F}, {"3.gif", F}};
    src.folders["/r/s"] = {{"4.gif", F}};
    std::atomic<int> abort{0};
    RecordingSink sink;
    sink.abortAfterFiles = &abort;
    sink.abortAt = 2;
    SearchWalkRequest r = Request("/r", {"*.gif"});
    r.abortFlag = &abort;
    SearchWalk(r, src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/r/1.gif", "/r/2.gif"}));
    EXPECT_EQ(src.opened, (std::vector<std::string>{"/r"}));
}

TEST(SearchWalk, AbortBeforeStartReadsNothing) {
    FakeSource src;
    src.folders["/r"] = {{"1.gif", F}};
    std::atomic<int> abort{1};
    SearchWalkRequest r = Request("/r", {"*.gif"});
    r.abortFlag = &abort;
    RecordingSink sink;
    SearchWalk(r, src, sink);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_TRUE(src.opened.empty());
}

TEST(SearchWalk, UnreadableFolderContributesNothingAndTheWalkGoesOn) {
    FakeSource src;
    src.folders["/u"] = {{"locked", D}, {"open", D}};
    src.folders["/u/open"] = {{"x.bmp", F}};
    RecordingSink sink;
    SearchWalk(Request("/u", {"*.bmp"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/u/open/x.bmp"}));
    EXPECT_EQ(src.opened, (std::vector<std::string>{"/u", "/u/locked", "/u/open"}));
}

TEST(SearchWalk, RootChildrenGetASingleSeparator) {
    FakeSource src;
    src.folders["/"] = {{"a.wav", F}, {"m", D}};
    src.folders["/m"] = {{"b.wav", F}};
    RecordingSink sink;
    SearchWalk(Request("/", {"*.WAV"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/a.wav", "/m/b.wav"}));
}

TEST(SearchWalk, EmptyPatternListStillWalksTheTreeAndListsNothing) {
    FakeSource src;
    src.folders["/e"] = {{"a.mid", F}, {"s", D}};
    src.folders["/e/s"] = {{"b.mid", F}};
    RecordingSink sink;
    SearchWalk(Request("/e", {}), src, sink);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_EQ(sink.folders, (std::vector<std::string>{"/e", "/e/s"}));
}

TEST(PatternExtensions, UpperCasedTextAfterTheLastDot) {
    EXPECT_EQ(PatternExtensions({"*.jpg", "*.JPEG", "*.Mid", "*", "a.b.cpl"}),
              (std::vector<std::string>{"JPG", "JPEG", "MID", "", "CPL"}));
}

// The real file system: links to folders are never followed, links to files
// are listed, and a folder's files come before its subfolders' files.
TEST(SearchWalkPosix, FollowsNoFolderLinksAndListsFileLinks) {
    const fs::path root = fs::temp_directory_path() /
                          ("peekar_walk_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub" / "deep");
    fs::create_directories(root / "outside");
    for (const fs::path& p : {root / "top.gif", root / "sub" / "s.GIF", root / "sub" / "deep" / "d.gif",
                              root / "outside" / "o.gif", root / "sub" / "note.txt"}) {
        std::ofstream(p) << "x";
    }
    fs::create_directory_symlink(root / "outside", root / "sub" / "linkdir.gif");
    fs::create_symlink(root / "outside" / "o.gif", root / "sub" / "linkfile.gif");
    fs::create_directory_symlink(root, root / "sub" / "loop");

    SearchWalkRequest r = Request(root.string(), {"*.gif"});
    RecordingSink sink;
    SearchWalk(r, PosixDirectorySource(), sink);
    std::vector<std::string> paths = sink.Paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), (root / "top.gif").string());
    auto pos = [&](const fs::path& p) {
        return std::find(paths.begin(), paths.end(), p.string()) - paths.begin();
    };
    const auto n = static_cast<long>(paths.size());
    EXPECT_LT(pos(root / "sub" / "s.GIF"), n);
    EXPECT_LT(pos(root / "sub" / "linkfile.gif"), n);
    EXPECT_LT(pos(root / "sub" / "s.GIF"), pos(root / "sub" / "deep" / "d.gif"));
    EXPECT_LT(pos(root / "sub" / "linkfile.gif"), pos(root / "sub" / "deep" / "d.gif"));
    EXPECT_LT(pos(root / "outside" / "o.gif"), n);
    EXPECT_EQ(pos(root / "sub" / "linkdir.gif" / "o.gif"), n);
    EXPECT_EQ(paths.size(), 5u);  // top, s, linkfile, d, o: nothing through the links
    for (const std::string& f : sink.folders) {
        EXPECT_EQ(f.find("loop"), std::string::npos) << f;
        EXPECT_EQ(f.find("linkdir"), std::string::npos) << f;
    }
    fs::remove_all(root);
}

TEST(SearchWalkPosix, MissingFolderGivesNothing) {
    RecordingSink sink;
    SearchWalk(Request("/nonexistent/peekar/folder", {"*.gif"}), PosixDirectorySource(), sink);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_EQ(sink.folders.size(), 1u);
}
