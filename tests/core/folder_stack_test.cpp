// Folders below any depth: the walk and `peekar-tool search` over trees far
// deeper than the longest path the system accepts, with few descriptors
// (folders above give theirs back and get them again), a folder moved away
// during the walk, and long start folders.
#include "platform/folder_stack.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "folder_tree_support.h"
#include "files/search_walk.h"

using namespace peekar;
using namespace walk_test;

namespace {

constexpr int kDepth = 2000;  // 2000 x 11 bytes: far past PATH_MAX

std::string LevelName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "level-%04d", i);
    return name;
}

std::vector<std::string> Chain(int levels) {
    std::vector<std::string> c;
    for (int i = 1; i <= levels; ++i) c.push_back(LevelName(i));
    return c;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A comb `levels` deep below root: every level holds f.jpg, the next level,
// and a folder z (after the next level in name order) holding z.jpg; the
// top and the bottom level also hold a program with four icons. Returns the
// JPEG paths in the order the search must list them: each level's f.jpg
// going down, then each level's z/z.jpg coming back up.
std::vector<std::string> MakeComb(const std::string& root, int levels) {
    const std::string program = ReadWhole(std::string(PEEKAR_TEST_DATA_DIR) + "/icons/groups-pe32.exe");
    std::vector<std::string> down, up;
    std::string folder = root;
    int fd = MakeFolders(root, {});
    for (int i = 0; i <= levels && fd >= 0; ++i) {
        WriteFileAt(fd, "f.jpg");
        if (i == 0 || i == levels) WriteFileAt(fd, "four.exe", program);
        const int z = MakeFolders(fd, {"z"});
        WriteFileAt(z, "z.jpg");
        close(z);
        down.push_back(folder + "/f.jpg");
        up.insert(up.begin(), folder + "/z/z.jpg");
        if (i == levels) break;
        const int next = MakeFolders(fd, {LevelName(i + 1)});
        close(fd);
        fd = next;
        folder += "/" + LevelName(i + 1);
    }
    EXPECT_GE(fd, 0);
    if (fd < 0) return {};
    close(fd);
    down.insert(down.end(), up.begin(), up.end());
    return down;
}

class CallbackSink : public RecordingSink {
public:
    std::function<void(const std::string&)> onFile;
    void OnFile(const std::string& path, int count) override {
        RecordingSink::OnFile(path, count);
        if (onFile) onFile(path);
    }
};

// Runs peekar-tool with its arguments; returns its standard output.
std::string RunTool(const std::vector<std::string>& args, int& status) {
    std::string command = "'" + std::string(PEEKAR_TOOL_PATH) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    if (p == nullptr) {
        status = -1;
        return out;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    status = pclose(p);
    return out;
}

std::vector<std::string> SplitAt(const std::string& text, char end) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != end) continue;
        parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    EXPECT_EQ(start, text.size()) << "the last entry is not terminated";
    return parts;
}

class DeepTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_tmp = new TempFolder(true);
        s_jpegs = MakeComb(s_tmp->path(), kDepth);
    }
    static void TearDownTestSuite() {
        delete s_tmp;
        s_tmp = nullptr;
    }
    static const std::string& Root() { return s_tmp->path(); }

    static TempFolder* s_tmp;
    static std::vector<std::string> s_jpegs;
};

TempFolder* DeepTree::s_tmp = nullptr;
std::vector<std::string> DeepTree::s_jpegs;

}  // namespace

TEST_F(DeepTree, EveryFileIsListedWithItsFullPath) {
    ASSERT_EQ(s_jpegs.size(), 2u * (kDepth + 1));
    ASSERT_GT(s_jpegs[kDepth].size(), 4u * PATH_MAX);
    // A descriptor for every folder on the way down would pass the usual
    // limit of 1024 (here: 200); two (the start folder and the current one)
    // are enough.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 200);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (const std::size_t openLevels : {2u, 3u, 64u}) {
        SCOPED_TRACE(openLevels);
        RecordingSink sink;
        DescriptorFolderStack folders(openLevels);
        SearchWalk(Request(Root(), {"*.jpg"}), folders, sink);
        EXPECT_EQ(sink.Paths(), s_jpegs);
        EXPECT_EQ(sink.folders.size(), 2u * (kDepth + 1));
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

TEST_F(DeepTree, IconsOfDeepFilesAreCounted) {
    SearchWalkRequest request = Request(Root(), {"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"});
    request.perIconListing = true;
    RecordingSink sink;
    DescriptorFolderStack folders;
    SearchWalk(request, folders, sink);
    EXPECT_EQ(sink.files, (std::vector<Entry>{{Root() + "/four.exe", 4},
                                              {JoinPath(Root(), Chain(kDepth)) + "/four.exe", 4}}));
}

TEST_F(DeepTree, AStartFolderPastThePathLimitIsSearched) {
    const int from = kDepth - 3;
    const std::string start = JoinPath(Root(), Chain(from));
    ASSERT_GT(start.size(), static_cast<std::size_t>(PATH_MAX));
    RecordingSink sink;
    DescriptorFolderStack folders;
    SearchWalk(Request(start, {"*.jpg"}), folders, sink);
    std::vector<std::string> expected, up;
    std::vector<std::string> below;
    for (int k = 0; k <= 3; ++k) {
        if (k > 0) below.push_back(LevelName(from + k));
        expected.push_back(JoinPath(start, below) + "/f.jpg");
        up.insert(up.begin(), JoinPath(start, below) + "/z/z.jpg");
    }
    expected.insert(expected.end(), up.begin(), up.end());
    EXPECT_EQ(sink.Paths(), expected);
}

TEST_F(DeepTree, ToolListsEveryEntryEndedByNulOrNewline) {
    struct Case {
        std::vector<std::string> args;
        char end;
    };
    const Case cases[] = {
        {{"search", Root(), "5"}, '\n'},
        {{"search", "-0", Root(), "5"}, '\0'},
        {{"search", Root(), "5", "-0"}, '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        int status = 0;
        const std::string out = RunTool(c.args, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(SplitAt(out, c.end), s_jpegs);
    }
    int status = 0;
    const std::string start = JoinPath(Root(), Chain(kDepth - 1));
    const std::string out = RunTool({"search", start, "0"}, status);
    EXPECT_EQ(status, 0);
    const std::string deepest = JoinPath(Root(), Chain(kDepth)) + "/four.exe";
    std::string expected;
    for (int i = 0; i < 4; ++i) expected += deepest + "\t" + std::to_string(i) + "\n";
    EXPECT_EQ(out, expected);
}

// A folder moved out of its parent while the walk is inside it: the parent
// is found again by its names, and its other subfolders are still searched.
TEST(DescriptorFolderStack, AFolderMovedAwayDuringTheWalkLosesNothingElse) {
    TempFolder tmp;
    const std::string root = tmp.path();
    for (const char* dir : {"/a", "/a/b", "/a/b/c", "/a/m", "/a/z"}) mkdir((root + dir).c_str(), 0755);
    for (const char* file : {"/a/b/c/x.jpg", "/a/m/m.jpg", "/a/z/z.jpg"}) std::ofstream(root + file) << "x";
    for (const std::size_t openLevels : {2u, 64u}) {
        SCOPED_TRACE(openLevels);
        CallbackSink sink;
        sink.onFile = [&](const std::string& path) {
            if (path == root + "/a/b/c/x.jpg") {
                ASSERT_EQ(rename((root + "/a/b").c_str(), (root + "/moved").c_str()), 0);
            }
        };
        DescriptorFolderStack folders(openLevels);
        SearchWalk(Request(root, {"*.jpg"}), folders, sink);
        EXPECT_EQ(sink.Paths(), (std::vector<std::string>{root + "/a/b/c/x.jpg", root + "/a/m/m.jpg", root + "/a/z/z.jpg"}));
        ASSERT_EQ(rename((root + "/moved").c_str(), (root + "/a/b").c_str()), 0);
    }
}

TEST(OpenFolder, OpensOverlongPathsAsTheSystemWould) {
    TempFolder tmp(true);
    const int deep = MakeFolders(tmp.path(), Chain(500));
    ASSERT_GE(deep, 0);
    struct stat want {};
    ASSERT_EQ(fstat(deep, &want), 0);
    close(deep);
    const std::string chain = JoinPath(tmp.path(), Chain(500));
    ASSERT_GT(chain.size(), static_cast<std::size_t>(PATH_MAX));
    std::string withDots = tmp.path();
    for (const std::string& c : Chain(500)) withDots += "//./" + c;
    withDots += "/";
    std::ofstream(tmp.path() + "/file") << "x";

    struct Case {
        std::string path;
        bool opens;
        int error;
    };
    const Case cases[] = {
        {chain, true, 0},
        {withDots, true, 0},
        {chain + "/missing", false, ENOENT},
        {tmp.path() + "/file", false, ENOTDIR},
        {chain + "/" + std::string(300, 'x'), false, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(c.path.size() > 40 ? c.path.size() - 40 : 0));
        errno = 0;
        const UniqueFd fd = OpenFolder(c.path);
        EXPECT_EQ(static_cast<bool>(fd), c.opens);
        if (fd) {
            struct stat got {};
            ASSERT_EQ(fstat(fd.get(), &got), 0);
            EXPECT_EQ(got.st_ino, want.st_ino);
        } else {
            EXPECT_EQ(errno, c.error);
        }
    }
}
