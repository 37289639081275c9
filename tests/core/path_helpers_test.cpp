#include "model/path_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace peekar;

namespace {

struct PathCase {
    const char* path;
    const char* extension;
    const char* fileName;
    const char* folder;
};

// One row per path shape: root, trailing separator, no separator, dots in
// folder names, a file directly under the root.
const PathCase kPathCases[] = {
    {"/home/user/pics/cat.JPG", "JPG", "cat.JPG", "/home/user/pics"},
    {"/home/user.d/readme", "", "readme", "/home/user.d"},
    {"/home/user.d/archive.tar.gz", "gz", "archive.tar.gz", "/home/user.d"},
    {"/srv/a.b/", "", "", "/srv/a.b"},
    {"/vmlinuz", "", "vmlinuz", "/"},
    {"/WALLP.BMP", "BMP", "WALLP.BMP", "/"},
    {"/", "", "", "/"},
    {"cat.gif", "gif", "cat.gif", "cat.gif"},
    {"noext", "", "noext", "noext"},
    {"", "", "", ""},
    {"/tmp/.hidden", "hidden", ".hidden", "/tmp"},
    {"/tmp/trailing.", "", "trailing.", "/tmp"},
    {"/home/山田/写真.jpeg", "jpeg", "写真.jpeg", "/home/山田"},
};

TEST(PathHelpers, ExtensionFileNameFolder) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathExtension(c.path), c.extension);
        EXPECT_EQ(PathFileName(c.path), c.fileName);
        EXPECT_EQ(PathFolder(c.path), c.folder);
    }
}

struct FolderCase {
    const char* folder;
    const char* last;
    const char* parent;
};

const FolderCase kFolderCases[] = {
    {"/", "/", "/"},
    {"/etc", "etc", "/"},
    {"/etc/", "etc", "/"},
    {"/usr/share/icons", "icons", "/usr/share"},
    {"/usr/share/icons/", "icons", "/usr/share"},
    {"/opt/app.v2/lib.d", "lib.d", "/opt/app.v2"},
    {"relative", "relative", "relative"},
    {"a/b", "b", "a"},
    {"/home/山田/", "山田", "/home"},
};

TEST(PathHelpers, LastComponentAndParent) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(PathLastComponent(c.folder), c.last);
        EXPECT_EQ(PathParent(c.folder), c.parent);
    }
}

TEST(PathHelpers, ParentWalksUpToTheRootAndStays) {
    std::string folder = "/a/b/c";
    const char* expected[] = {"/a/b", "/a", "/", "/"};
    for (const char* e : expected) {
        folder = PathParent(folder);
        EXPECT_EQ(folder, e);
    }
}

TEST(PathHelpers, JoinNeverDoublesTheSeparator) {
    struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/", "etc", "/etc"},
        {"/", "/etc", "/etc"},
        {"/usr", "lib", "/usr/lib"},
        {"/usr/", "lib", "/usr/lib"},
        {"/usr/", "/lib", "/usr/lib"},
        {"/usr", "/lib", "/usr/lib"},
        {"/opt/peekar", "WALLP.BMP", "/opt/peekar/WALLP.BMP"},
        {"", "name", "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(PathJoin(c.folder, c.name), c.joined);
    }
}

TEST(PathHelpers, AsciiUpperLeavesOtherBytesAlone) {
    EXPECT_EQ(AsciiUpper("abc.Jpeg-09_z"), "ABC.JPEG-09_Z");
    // Multi-byte UTF-8 and half-width katakana keep every byte.
    EXPECT_EQ(AsciiUpper("ｱｲｺﾝ写真a"), "ｱｲｺﾝ写真A");
    EXPECT_EQ(AsciiUpper(""), "");
}

}  // namespace
