// file:// URIs of raw path bytes: what is escaped (GLib's rule), and the way back.
#include "model/file_uri.h"

#include <gtest/gtest.h>

using namespace peekar;
using namespace std::string_literals;

TEST(FileUri, EscapesEveryByteAPathCannotHoldAsItIs) {
    const struct {
        std::string path;
        std::string uri;
    } rows[] = {
        {"/", "file:///"},
        {"/tmp/a b.gif", "file:///tmp/a%20b.gif"},
        {"/A-Z_a.z~0/9", "file:///A-Z_a.z~0/9"},
        // Shift_JIS bytes that are not UTF-8 keep their values.
        {"/cd/\x82\xA0.jpg", "file:///cd/%82%A0.jpg"},
        // UTF-8 text is escaped byte by byte, as any file URI is.
        {"/x/\xE7\x94\xBB.jpg", "file:///x/%E7%94%BB.jpg"},
        // '%', '?', '#' and ';' are escaped; the other sub-delimiters, ':' and
        // '@' may stand in a path as they are.
        {"/%41?#;=,+&@:!'()*$", "file:///%2541%3F%23%3B=,+&@:!'()*$"},
        {"/new\nline\x7F\xFF", "file:///new%0Aline%7F%FF"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.uri);
        EXPECT_EQ(FileUriFromPath(r.path), r.uri);
        EXPECT_EQ(PathFromFileUri(r.uri), r.path);
    }
}

TEST(FileUri, EveryByteValueRoundTrips) {
    std::string path = "/";
    for (int b = 1; b < 256; ++b) path.push_back(static_cast<char>(b));
    EXPECT_EQ(PathFromFileUri(FileUriFromPath(path)), path);
}

TEST(FileUri, ReadsOnlyLocalAbsoluteFileUris) {
    const struct {
        std::string uri;
        std::optional<std::string> path;
    } rows[] = {
        {"file:///a/b", "/a/b"},
        {"FILE:///a", "/a"},
        {"file://localhost/a", "/a"},
        // A '/' inside a name cannot be: an escaped one is no file of this machine.
        {"file://localhost/a%2f", std::nullopt},
        {"file:///a#b", std::nullopt},
        {"file:///lower%e3%81%82", "/lower\xE3\x81\x82"},
        {"file://host/a", std::nullopt},
        {"file:a", std::nullopt},
        {"file://", std::nullopt},
        {"/a/b", std::nullopt},
        {"http:///a", std::nullopt},
        {"file:///a%", std::nullopt},
        {"file:///a%4", std::nullopt},
        {"file:///a%4G", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.uri);
        EXPECT_EQ(PathFromFileUri(r.uri), r.path);
    }
}
