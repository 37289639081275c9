// The folder walk: result order, extension matching, per-icon listing,
// aborting, unreadable folders and symbolic links.
#include "files/search_walk.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "folder_tree_support.h"

namespace fs = std::filesystem;
using namespace peekar;
using namespace walk_test;

namespace {

// A folder tree held in memory, each folder's entries in a chosen order.
// It checks that the walk enters and leaves folders in stack order.
class FakeFolders final : public FolderStack {
public:
    using Entries = std::vector<std::pair<std::string, DirEntryType>>;
    // Keyed by full path. A folder that is listed as an entry but has no key here fails to open,
    // which is how a test makes an unreadable folder.
    std::map<std::string, Entries> folders;
    // Open records the path before looking it up, so failed attempts are in the list too.
    std::vector<std::string> opened;  // every folder the walk tried to open
    // EnterStart sets it as well, when folders of an earlier walk are still open.
    bool unbalanced = false;          // a Leave without an open folder

    std::size_t depth() const { return m_stack.size(); }

    // The stack is emptied even after an unbalanced walk, so the new walk starts from a known
    // state while the flag keeps the error visible.
    bool EnterStart(const std::string& folder) override {
        if (!m_stack.empty()) unbalanced = true;
        m_stack.clear();
        return Open(folder);
    }
    // The name is relative to the folder on top of the stack. The root already ends in a
    // separator, so "/" and "m" give "/m", while "/F" and "A" give "/F/A".
    bool Enter(std::string_view name) override {
        if (m_stack.empty()) return false;
        std::string path = m_stack.back().path;
        if (path.back() != '/') path += '/';
        return Open(path.append(name));
    }
    // Pairs with a successful EnterStart or Enter only. A failed one pushes nothing, so a Leave
    // after it would drop the parent and shift every later path.
    void Leave() override {
        if (m_stack.empty())
            unbalanced = true;
        else
            m_stack.pop_back();
    }
    // Needs an open folder, since the top of the stack is read without a check. The name is a view
    // into the stored entry and stays valid as long as the test leaves that entry list alone.
    bool Next(std::string_view& name, DirEntryType& type) override {
        Level& top = m_stack.back();
        if (top.next >= top.entries->size()) return false;
        name = (*top.entries)[top.next].first;
        type = (*top.entries)[top.next].second;
        ++top.next;
        return true;
    }
    // There are no real files behind the entries, so no descriptor can be handed out. The per-icon
    // test on this class therefore supplies its own iconCounter.
    UniqueFd OpenFile(std::string_view) override { return {}; }

private:
    struct Level {
        std::string path;
        // Points into the folders map. Map elements do not move when others are added, but the
        // list itself must not change while the folder is open.
        const Entries* entries;
        // Kept per level, so reading a parent resumes where it stopped after a subfolder has been
        // left.
        std::size_t next;
    };
    // Pushes a level only when the folder is known. On failure the parent stays on top and the
    // walk can go on reading or entering from there.
    bool Open(const std::string& path) {
        opened.push_back(path);
        const auto it = folders.find(path);
        if (it == folders.end()) return false;
        m_stack.push_back({path, &it->second, 0});
        return true;
    }
    std::vector<Level> m_stack;
};

constexpr auto F = DirEntryType::File;
constexpr auto D = DirEntryType::Folder;
constexpr auto S = DirEntryType::Skip;

}  // namespace

// The entries alternate between folders and files, so an answer in plain enumeration order would
// put A's files before f1.txt. Both files of /F must come first, then all of A including A1, and
// only then B.
TEST(SearchWalk, OwnFilesFirstThenEachSubtreeBeforeTheNextSibling) {
    FakeFolders src;
    src.folders["/F"] = {{"A", D}, {"f1.txt", F}, {"B", D}, {"f2.txt", F}};
    src.folders["/F/A"] = {{"A1", D}, {"a1.txt", F}};
    src.folders["/F/A/A1"] = {{"x1.txt", F}};
    src.folders["/F/B"] = {{"b1.txt", F}};
    RecordingSink sink;
    SearchWalk(Request("/F", {"*.txt"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/F/f1.txt", "/F/f2.txt", "/F/A/a1.txt",
                                                      "/F/A/A1/x1.txt", "/F/B/b1.txt"}));
    // Folders are reported to the sink in the order they are entered, the start folder included.
    EXPECT_EQ(sink.folders, (std::vector<std::string>{"/F", "/F/A", "/F/A/A1", "/F/B"}));
}

// Only the text after the last dot counts: "h.tar.jpg" matches and "f.jpg.bak" does not. A name
// that is nothing but an extension, ".jpg", matches, while "jpg" has no dot and "g." has nothing
// after it.
TEST(SearchWalk, JpegPatternsMatchExtensionsIgnoringCase) {
    struct Case {
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {".jpg", true},       {"a.jpg", true},     {"b.JPG", true},   {"c.jpeg", true},
        {"d.JpEg", true},     {"e.jpe", false},    {"f.jpg.bak", false}, {"jpg", false},
        {"g.", false},        {"h.tar.jpg", true}, {"i.jpgx", false}, {"j.xjpg", false},
    };
    FakeFolders src;  // listed in name order, which is the table's
    for (const Case& c : cases) src.folders["/p"].push_back({c.name, F});
    RecordingSink sink;
    SearchWalk(Request("/p", {"*.jpg", "*.jpeg"}), src, sink);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        if (c.listed) expected.push_back(std::string("/p/") + c.name);
    }
    EXPECT_EQ(sink.Paths(), expected);
    // Without per-icon listing a file is reported with a count of 1.
    for (const Entry& e : sink.files) EXPECT_EQ(e.count, 1);
}

TEST(SearchWalk, PerIconListingGivesOneEntryPerIconAndDropsFilesWithout) {
    FakeFolders src;
    src.folders["/t"] = {{"a.ico", F}, {"b.exe", F}, {"c.dll", F}, {"d.txt", F}};
    std::vector<std::string> counted;
    SearchWalkRequest r = Request("/t", {"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"});
    r.perIconListing = true;
    // Records each path it is asked about, so the test can see which files were counted as well as
    // which were listed. c.dll gets 0 and must be counted but not listed; d.txt matches no pattern
    // and must not reach the counter.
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

// The flag goes up at the second file. 3.gif must not follow, and subfolder s, although enumerated
// before the files, must never be opened.
TEST(SearchWalk, AbortStopsSoonAndKeepsWhatWasFound) {
    FakeFolders src;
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

// The flag is already set when the walk begins, so not even the start folder may be opened.
TEST(SearchWalk, AbortBeforeStartReadsNothing) {
    FakeFolders src;
    src.folders["/r"] = {{"1.gif", F}};
    std::atomic<int> abort{1};
    SearchWalkRequest r = Request("/r", {"*.gif"});
    r.abortFlag = &abort;
    RecordingSink sink;
    SearchWalk(r, src, sink);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_TRUE(src.opened.empty());
}

// "/u/locked" has no key in the map, so opening it fails. The attempt shows in opened, and its
// sibling must still be searched.
TEST(SearchWalk, UnreadableFolderContributesNothingAndTheWalkGoesOn) {
    FakeFolders src;
    src.folders["/u"] = {{"locked", D}, {"open", D}};
    src.folders["/u/open"] = {{"x.bmp", F}};
    RecordingSink sink;
    SearchWalk(Request("/u", {"*.bmp"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/u/open/x.bmp"}));
    EXPECT_EQ(src.opened, (std::vector<std::string>{"/u", "/u/locked", "/u/open"}));
}

// Joining paths with a fixed separator would give "//a.wav" here. The upper-case pattern also
// shows that the case of the pattern does not matter.
TEST(SearchWalk, RootChildrenGetASingleSeparator) {
    FakeFolders src;
    src.folders["/"] = {{"a.wav", F}, {"m", D}};
    src.folders["/m"] = {{"b.wav", F}};
    RecordingSink sink;
    SearchWalk(Request("/", {"*.WAV"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/a.wav", "/m/b.wav"}));
}

// With no patterns nothing can match, yet the sink must still hear of each folder.
TEST(SearchWalk, EmptyPatternListStillWalksTheTreeAndListsNothing) {
    FakeFolders src;
    src.folders["/e"] = {{"a.mid", F}, {"s", D}};
    src.folders["/e/s"] = {{"b.mid", F}};
    RecordingSink sink;
    SearchWalk(Request("/e", {}), src, sink);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_EQ(sink.folders, (std::vector<std::string>{"/e", "/e/s"}));
}

// The result has one entry per pattern in the same order. A pattern without a dot gives an empty
// text instead of being dropped, and "a.b.cpl" gives only what follows its last dot.
TEST(PatternExtensions, UpperCasedTextAfterTheLastDot) {
    EXPECT_EQ(PatternExtensions({"*.jpg", "*.JPEG", "*.Mid", "*", "a.b.cpl"}),
              (std::vector<std::string>{"JPG", "JPEG", "MID", "", "CPL"}));
}

// The real file system: links to folders are never followed, links to files
// are listed, and a folder's files come before its subfolders' files.
TEST(SearchWalkPosix, FollowsNoFolderLinksAndListsFileLinks) {
    const fs::path root = fs::temp_directory_path() /
                          ("peekar_walk_" + std::to_string(::getpid()));
    // Process ids are reused, so a run that ended early may have left this folder behind.
    fs::remove_all(root);
    fs::create_directories(root / "sub" / "deep");
    fs::create_directories(root / "outside");
    for (const fs::path& p : {root / "top.gif", root / "sub" / "s.GIF", root / "sub" / "deep" / "d.gif",
                              root / "outside" / "o.gif", root / "sub" / "note.txt"}) {
        std::ofstream(p) << "x";
    }
    // The link's name matches the pattern, so it would show up if it were taken for a file, and
    // o.gif would appear a second time if it were followed.
    fs::create_directory_symlink(root / "outside", root / "sub" / "linkdir.gif");
    fs::create_symlink(root / "outside" / "o.gif", root / "sub" / "linkfile.gif");
    // Points back to the root: following it would search the same tree again and again.
    fs::create_directory_symlink(root, root / "sub" / "loop");

    SearchWalkRequest r = Request(root.string(), {"*.gif"});
    RecordingSink sink;
    DescriptorFolderStack folders;
    SearchWalk(r, folders, sink);
    std::vector<std::string> paths = sink.Paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), (root / "top.gif").string());
    // Gives the number of paths when the file is absent. A position below n therefore means
    // listed, and one equal to n means not listed.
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

// The start folder is reported to the sink even though it cannot be opened, hence one folder and
// no files.
TEST(SearchWalkPosix, MissingFolderGivesNothing) {
    RecordingSink sink;
    DescriptorFolderStack folders;
    SearchWalk(Request("/nonexistent/peekar/folder", {"*.gif"}), folders, sink);
    EXPECT_TRUE(sink.files.empty());
    EXPECT_EQ(sink.folders.size(), 1u);
}

// Names in the order the walk must give them, written out by hand: ASCII
// letters compare as upper case (so '_' and '[' come after every letter,
// unlike a lower-casing comparison), names equal but for case go by their
// raw bytes, digits compare as characters, and bytes above 0x7F (Shift_JIS,
// UTF-8, or neither) come last in byte order.
const std::vector<std::string> kNamesInOrder = {
    "!a.gif", "1.gif",  "10.gif", "9.gif",  "A.gif",  "a.gif",          "AB.gif",     "Ab.gif",
    "aB.gif", "ab.gif", "a_b.gif", "b.gif", "Z.gif",  "ZZ.gif",         "z_.gif",     "[.gif",
    "_x.gif", "`.gif",  "{.gif",  "~.gif",  "\x82\xa0.gif", "\xe3\x81\x82.gif", "\xff.gif",
};

TEST(SearchWalk, FilesAndSubfoldersInNameOrderWhateverTheEnumerationOrder) {
    // Enumerated backwards, rotated, with the folders among the files.
    std::vector<std::string> scrambled(kNamesInOrder.rbegin(), kNamesInOrder.rend());
    // The reversed list now starts at "[.gif", runs down to "!a.gif" and continues from "\xff.gif"
    // to "_x.gif", so neither a sorted nor a merely reversed listing would pass.
    std::rotate(scrambled.begin(), scrambled.begin() + 7, scrambled.end());
    FakeFolders src;
    // The reference stays valid while more folders are added below, because map elements do not
    // move.
    auto& top = src.folders["/n"];
    const std::vector<std::string> subfolders = {"_", "b", "A", "a", "\xff", "B0"};
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        top.push_back({scrambled[i], F});
        // One folder follows each of the first six files, in an order that is not name order
        // either.
        if (i < subfolders.size()) top.push_back({subfolders[i], D});
    }
    for (const std::string& sub : subfolders) src.folders["/n/" + sub] = {{"in.gif", F}};
    // Inside a subfolder too.
    src.folders["/n/b"] = {{"y.gif", F}, {"X.gif", F}, {"x.gif", F}};

    RecordingSink sink;
    SearchWalk(Request("/n", {"*.gif"}), src, sink);
    std::vector<std::string> expected;
    for (const std::string& n : kNamesInOrder) expected.push_back("/n/" + n);
    // Subfolders follow the same order as files. "A" and "a" are equal but for case, so the raw
    // byte decides; "b" comes before "B0" because, upper-cased, it is a prefix of it; "_" follows
    // the letters and "\xff" is last.
    for (const char* p : {"/n/A/in.gif", "/n/a/in.gif", "/n/b/X.gif", "/n/b/x.gif", "/n/b/y.gif",
                          "/n/B0/in.gif", "/n/_/in.gif", "/n/\xff/in.gif"})
        expected.push_back(p);
    EXPECT_EQ(sink.Paths(), expected);
    // Each folder that was opened, the start folder included, must have been left again by the
    // end.
    EXPECT_EQ(src.depth(), 0u);
    EXPECT_FALSE(src.unbalanced);
}

// "a" precedes "B" because A is below B once upper-cased, though the raw byte 0x61 is above 0x42.
// "aBc" and "abC" are equal in upper case, so their raw bytes decide: 0x42 before 0x62. The pairs
// with bytes from 0x80 up fail if char is compared as signed.
TEST(NameLess, IsAStrictOrderThatSeparatesEveryDistinctName) {
    struct Case {
        const char* a;
        const char* b;
    };
    // a comes strictly before b.
    const Case cases[] = {
        {"", "a"}, {"a", "ab"}, {"A", "a"}, {"a", "B"}, {"Z", "_"}, {"z", "["}, {"ABC", "abc"},
        {"aBc", "abC"}, {"a.b", "a0"}, {"~", "\x80"}, {"\x80", "\xff"}, {"a\xff", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_TRUE(NameLess(c.a, c.b));
        // Sorting needs an order in which two names never precede each other and no name precedes
        // itself.
        EXPECT_FALSE(NameLess(c.b, c.a));
        EXPECT_FALSE(NameLess(c.a, c.a));
    }
}

// The folder behind linkdir does exist in the map, so entering it despite its Skip type would show
// both in opened and as a listed file.
TEST(SearchWalk, SkippedEntriesAreNeitherListedNorSearched) {
    FakeFolders src;
    src.folders["/k"] = {{"fifo.jpg", S}, {"real.jpg", F}, {"linkdir", S}};
    src.folders["/k/linkdir"] = {{"inside.jpg", F}};
    RecordingSink sink;
    SearchWalk(Request("/k", {"*.jpg"}), src, sink);
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{"/k/real.jpg"}));
    EXPECT_EQ(src.opened, (std::vector<std::string>{"/k"}));
}

// The real file system: only regular files are listed, directly or through
// a link; nothing is ever opened that could block (a FIFO nobody writes to).
TEST(SearchWalkPosix, ListsOnlyRegularFilesAndLinksToThem) {
    TempFolder tmp;
    const fs::path root = tmp.path();
    fs::create_directories(root / "sub");
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "real.jpg") << "x";
    std::ofstream(root / "real.ico") << "x";
    std::ofstream(root / "elsewhere" / "target.jpg") << "x";
    std::ofstream(root / "elsewhere" / "target.ico") << "x";
    ASSERT_EQ(mkfifo((root / "x.jpg").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((root / "x.ico").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((root / "sub" / "deep.JPEG").c_str(), 0644), 0);
    {
        // Binding creates the socket's entry in the folder, and closing the descriptor does not
        // remove it, so the walk still meets a socket with a matching name.
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string p = (root / "sock.jpg").string();
        // Strictly less leaves room for the terminating zero, which the copy below includes.
        ASSERT_LT(p.size(), sizeof addr.sun_path);
        std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
        ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        close(s);
    }
    // A link counts by what it leads to. These lead to nothing, to a device and to a FIFO, so none
    // may be listed in spite of their names.
    fs::create_symlink(root / "missing.jpg", root / "broken.jpg");
    fs::create_symlink(root / "missing.ico", root / "broken.ico");
    fs::create_symlink("/dev/null", root / "device.jpg");
    fs::create_symlink("/dev/null", root / "device.ico");
    fs::create_symlink(root / "x.jpg", root / "tofifo.jpg");
    fs::create_symlink(root / "elsewhere" / "target.jpg", root / "sub" / "link.jpg");
    fs::create_symlink(root / "elsewhere" / "target.ico", root / "sub" / "link.ico");
    // One folder link has a matching name and one has not, so being listed as a file and being
    // entered as a folder are both covered.
    fs::create_directory_symlink(root / "elsewhere", root / "sub" / "folderlink.jpg");
    fs::create_directory_symlink(root / "elsewhere", root / "sub" / "folderlink");

    const std::string r = root.string();
    struct Case {
        std::vector<std::string> patterns;
        bool perIcon;
        std::vector<std::string> listed;
    };
    // The root's own files come first, then "elsewhere" before "sub" by name. A link to a file is
    // listed under its own path, so the same target appears twice.
    const Case cases[] = {
        {{"*.jpg", "*.jpeg"}, false,
         {r + "/real.jpg", r + "/elsewhere/target.jpg", r + "/sub/link.jpg"}},
        {{"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"}, true,
         {r + "/real.ico", r + "/elsewhere/target.ico", r + "/sub/link.ico"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns.front());
        SearchWalkRequest request = Request(r, c.patterns);
        request.perIconListing = c.perIcon;
        std::vector<std::string> counted;
        // Gives every file one icon, so an entry that should have been passed over is not hidden
        // by a count of zero.
        request.iconCounter = [&](const std::string& path) {
            counted.push_back(path);
            return 1;
        };
        RecordingSink sink;
        DescriptorFolderStack folders;
        SearchWalk(request, folders, sink);
        EXPECT_EQ(sink.Paths(), c.listed);
        if (c.perIcon) {
            EXPECT_EQ(counted, c.listed);  // nothing else was opened
        }
        for (const std::string& f : sink.folders) EXPECT_EQ(f.find("folderlink"), std::string::npos) << f;
    }
}

// The file system's own order is not name order (hash order on ext4,
// creation order backwards on tmpfs); the walk's is, in every folder.
TEST(SearchWalkPosix, NameOrderAgainstAnIndependentSort) {
    TempFolder tmp;
    const fs::path root = tmp.path();
    std::vector<std::string> names = kNamesInOrder;
    for (int i = 0; i < 150; ++i) {
        // 7919 shares no factor with 1000, so the 150 numbers are all different and jump about: 0,
        // 919, 838 and so on. No two names collide, which the later check on the number of entries
        // relies on.
        const std::string n = std::to_string(i * 7919 % 1000);
        names.push_back("f" + n + ".gif");
        // Differs from the name above after the number, where '_' sorts after '.', and in the case
        // of its first letter, which counts only between names otherwise equal.
        names.push_back("F" + n + "_.GIF");
        names.push_back((i % 2 ? "x_" : "X") + n + ".Gif");
        // Lead bytes run from 0x80 to 0xFE, most of them not valid UTF-8, so the names must be
        // handled as plain bytes.
        names.push_back(std::string(1, static_cast<char>(0x80 + i % 0x7f)) + n + ".gif");
    }
    // Made in an order that is neither name order nor its reverse.
    std::vector<std::string> creation = names;
    std::rotate(creation.begin(), creation.begin() + static_cast<long>(creation.size() / 3), creation.end());
    for (const std::string& n : creation) std::ofstream(root / n) << "x";
    fs::create_directories(root / "sub");
    for (const std::string& n : creation) std::ofstream(root / "sub" / n) << "x";

    // The independent sort: upper-cased bytes first, then the raw bytes,
    // each compared as unsigned bytes.
    using Bytes = std::basic_string<unsigned char>;
    // Pairs compare by their first part and look at the second only on a tie, which makes the raw
    // bytes the tie-breaker: "AB.gif" and "ab.gif" share the upper-cased part and are then ordered
    // by 0x41 against 0x61.
    auto key = [](const std::string& n) {
        Bytes upper, raw;
        for (char c : n) {
            const auto u = static_cast<unsigned char>(c);
            raw.push_back(u);
            upper.push_back(u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u);
        }
        return std::make_pair(upper, raw);
    };
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });

    std::vector<std::string> readdirOrder;
    for (const auto& e : fs::directory_iterator(root / "sub")) readdirOrder.push_back(e.path().filename().string());
    // Fewer entries would mean that two names fell together, as on a file system that ignores
    // case, and the expected list would be wrong.
    ASSERT_EQ(readdirOrder.size(), names.size());
    ASSERT_NE(readdirOrder, sorted) << "the file system gave name order; the test shows nothing";

    RecordingSink sink;
    DescriptorFolderStack folders;
    SearchWalk(Request(root.string(), {"*.gif"}), folders, sink);
    // The root's files all come before those of "sub", so the two folders are sorted separately
    // and not as one list of paths.
    std::vector<std::string> expected;
    for (const std::string& n : sorted) expected.push_back((root / n).string());
    for (const std::string& n : sorted) expected.push_back((root / "sub" / n).string());
    EXPECT_EQ(sink.Paths(), expected);
}

// Without a counter of its own, the walk opens each file relative to its
// folder and counts its icons as ExtractIconCount does.
TEST(SearchWalkPosix, CountsIconsOfTheFilesItLists) {
    TempFolder tmp;
    const fs::path root = tmp.path();
    const fs::path data = fs::path(PEEKAR_TEST_DATA_DIR) / "icons";
    fs::create_directories(root / "s");
    fs::copy_file(data / "groups-pe32.exe", root / "s" / "four.exe");
    fs::copy_file(data / "invert.ico", root / "one.ico");
    // The extension matches but there are no icons in it, so a per-icon listing must leave it out.
    std::ofstream(root / "none.dll") << "not a program";
    // Opening a FIFO for reading can wait for a writer, so the test would hang if the walk tried
    // to count this one.
    ASSERT_EQ(mkfifo((root / "x.ico").c_str(), 0644), 0);
    SearchWalkRequest request = Request(root.string(), {"*.ico", "*.exe", "*.dll"});
    request.perIconListing = true;
    RecordingSink sink;
    DescriptorFolderStack folders;
    SearchWalk(request, folders, sink);
    // one.ico is in the root and so precedes the program in the subfolder. The program appears as
    // one entry with a count of 4, not as four entries.
    EXPECT_EQ(sink.files, (std::vector<Entry>{{(root / "one.ico").string(), 1},
                                              {(root / "s" / "four.exe").string(), 4}}));
}
