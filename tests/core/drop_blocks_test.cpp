// The clipboard text block and the drop-file block, byte for byte.
#include "transfer/drop_blocks.h"

#include <gtest/gtest.h>

using namespace peekar;

namespace {

// A DROPFILES header of 20 bytes: the first field is the offset of the names, 20, low byte first.
// Byte 12 starts the non-client flag, set to 1, and byte 16 the wide-character flag, 0 for byte
// strings.
ByteBlock Header() { return {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}; }

// No terminator is added, so the expected blocks spell out each zero.
ByteBlock Bytes(std::string_view s) { return ByteBlock(s.begin(), s.end()); }

ByteBlock Concat(std::initializer_list<ByteBlock> parts) {
    ByteBlock out;
    for (const ByteBlock& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(TextBlock, TextAndOneZeroByte) {
    struct Case {
        std::string text;
        ByteBlock expected;
    };
    const Case cases[] = {
        {"abc", {'a', 'b', 'c', 0}},
        {"", {0}},
        // UTF-8 bytes count as bytes of length
        {"\xE3\x81\x82", {0xE3, 0x81, 0x82, 0}},
    };
    for (const Case& c : cases) {
        std::optional<ByteBlock> b = MakeTextBlock(c.text);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(*b, c.expected) << c.text;
    }
}

TEST(DropFiles, HeaderNamesClosingZeroAndSpareZero) {
    struct Case {
        std::vector<std::string> names;
        ByteBlock expected;
    };
    // After the last name come three zeros: its terminator, the end of the list and a spare. An
    // empty list has no name to terminate and keeps two.
    const Case cases[] = {
        {{"/a/b.gif"}, Concat({Header(), Bytes("/a/b.gif"), {0, 0, 0}})},
        {{"/a/bc", "/d/efgh"}, Concat({Header(), Bytes("/a/bc"), {0}, Bytes("/d/efgh"), {0, 0, 0}})},
        {{}, Concat({Header(), {0, 0}})},
    };
    for (const Case& c : cases) {
        std::optional<ByteBlock> b = MakeDropFiles(c.names);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(*b, c.expected);
    }
}

TEST(DropFiles, SizesOfTheUsualBlocks) {
    // The sums are 20 + 8 + 3 = 31, 20 + 5 + 1 + 7 + 3 = 36 and 20 + 2 = 22.
    EXPECT_EQ(MakeDropFile("12345678")->size(), 31u);
    EXPECT_EQ(MakeDropFiles({"12345", "1234567"})->size(), 36u);
    EXPECT_EQ(MakeDropFiles({})->size(), 22u);
    const ByteBlock two = *MakeDropFiles({"12345", "1234567"});
    // The second name starts at 20 + 5 + 1 = 26 and is read up to its own zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(two.data()) + 26), "1234567");
}

TEST(DropFiles, OneNameBlockEqualsTheListOfOne) {
    EXPECT_EQ(*MakeDropFile("/x/y z.bmp"), *MakeDropFiles({"/x/y z.bmp"}));
}

TEST(DropFileNames, ReadsBackWhatWasWritten) {
    const std::vector<std::vector<std::string>> lists = {
        {}, {"/a"}, {"/a/b c.jpg", "/\xE7\x94\xBB/\xE5\x83\x8F.gif", "/z"}};
    for (const auto& names : lists) {
        const ByteBlock b = *MakeDropFiles(names);
        EXPECT_EQ(DropFileNames(b), names);
    }
}

TEST(DropFileNames, MalformedBlocksGiveNoNames) {
    ByteBlock wide = *MakeDropFile("/a");
    // This sets the wide-character flag.
    wide[16] = 1;
    ByteBlock pastEnd = *MakeDropFile("/a");
    // The names would start at byte 200 of a 25-byte block.
    pastEnd[0] = 200;
    ByteBlock unterminated = Concat({Header(), Bytes("/abc")});
    const ByteBlock shortBlock(10, 0);
    for (const ByteBlock& b : {wide, pastEnd, unterminated, shortBlock}) {
        EXPECT_TRUE(DropFileNames(b).empty());
    }
}
