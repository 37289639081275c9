// The GIF decoder on small hand-made files: result codes and frame counts,
// LZW corner cases, row order, colour tables, delays and memory limits.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "gif_test_support.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

using gif_test::Bytes;
using gif_test::CodeWriter;
using gif_test::DecodeAll;
using gif_test::EncodeLzw;
using gif_test::GifBuilder;
using gif_test::TableColour;

// A 4x2 image (16-colour global table) holding 0..7 in reading order.
Bytes OneImage(const char* version = "GIF89a") {
    std::vector<int> v = {0, 1, 2, 3, 4, 5, 6, 7};
    return GifBuilder().Header(4, 2, 4, version).Image(0, 0, 4, 2).Data(4, EncodeLzw(4, v)).bytes();
}

Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

TEST(GifDecoder, ResultCodesAndCounts) {
    const Bytes image = OneImage();
    GifBuilder twoImages;
    twoImages.Raw(image).Image(0, 0, 4, 2).Data(4, EncodeLzw(4, {7, 6, 5, 4, 3, 2, 1, 0}));
    const Bytes twoImagesBytes = twoImages.bytes();

    struct Case {
        const char* what;
        Bytes file;
        int result;
        int count;
    };
    const Case cases[] = {
        // 13 bytes are too short to be a GIF at all.
        {"13 bytes", Cut(OneImage(), 13), 1, 0},
        // 14 bytes that do not begin with GIF are malformed.
        {"not GIF", Bytes(14, 'x'), 3, 0},
        // Only versions 87a and 89a are read.
        {"version 88a", OneImage("GIF88a"), 3, 0},
        {"version 87a", GifBuilder().Raw(OneImage("GIF87a")).Trailer().bytes(), 0, 1},
        // An unknown extension label after two images stops the walk there.
        {"label 0x02", GifBuilder().Raw(twoImagesBytes).Raw({0x21, 0x02, 0}).Trailer().bytes(), 3, 2},
        // No trailer: the end of the data ends the walk.
        {"no trailer", OneImage(), 0, 1},
        // Nothing after the trailer is looked at.
        {"after trailer",
         GifBuilder().Raw(OneImage()).Trailer().Raw({0x2C, 1, 2, 3, 0x21, 0x02}).bytes(), 0, 1},
        // Image data with no image descriptor before it.
        {"data first", GifBuilder().Header(4, 2, 4).Data(4, EncodeLzw(4, {1, 2})).bytes(), 3, 0},
        // Comments, application data and plain text are stepped over.
        {"extensions",
         GifBuilder()
             .Header(4, 2, 4)
             .Comment("hello")
             .Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0})
             .Raw({0x21, 0x01, 12, 0, 0, 0, 0, 4, 0, 2, 0, 1, 1, 0, 0, 2, 'h', 'i', 0})
             .Image(0, 0, 4, 2)
             .Data(4, EncodeLzw(4, {1}))
             .Trailer()
             .bytes(),
         0, 1},
        // A descriptor cut short ends the walk without an error.
        {"cut descriptor", Cut(GifBuilder().Raw(image).Image(0, 0, 4, 2).bytes(), image.size() + 5), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gif_test::Decoded d = DecodeAll(c.file);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.frames.size(), static_cast<std::size_t>(c.count));
    }
}

TEST(GifDecoder, FramesBeforeAnErrorAreComplete) {
    GifBuilder b;
    b.Raw(OneImage()).Image(0, 0, 4, 2).Data(4, EncodeLzw(4, {7, 6, 5, 4, 3, 2, 1, 0}));
    b.Raw({0x21, 0x02, 0}).Trailer();
    const gif_test::Decoded d = DecodeAll(b.bytes());
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(d.frames.at(0).Indexes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(d.frames.at(1).Indexes(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_FALSE(d.bitmaps[1].empty());
}

TEST(GifDecoder, CutOffImageKeepsWhatWasDecoded) {
    std::vector<int> v(64);
    for (int i = 0; i < 64; ++i) v[i] = 1 + i % 15;
    const Bytes full = GifBuilder().Header(8, 8, 4).Image(0, 0, 8, 8).Data(4, EncodeLzw(4, v)).bytes();
    // Keep the header, the descriptor, the code size, one sub-block length and 6 data bytes.
    const std::size_t dataStart = 13 + 48 + 10 + 1 + 1;
    const gif_test::Decoded d = DecodeAll(Cut(full, dataStart + 6));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.count, 1);
    const std::vector<int> got = d.frames.at(0).Indexes();
    // The first pixels are there; the rest stays at 0 (no value 0 was sent).
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got.back(), 0);
    EXPECT_EQ(d.frames.at(0).Rgb(7, 7), TableColour(0));
}

// Runs one image of hand-packed codes (minimum code size 2, 4x1 unless said).
std::vector<int> DecodeCodes(const std::vector<std::pair<int, int>>& codes, int width = 4,
                             int height = 1) {
    CodeWriter w;
    for (auto [code, bits] : codes) w.Put(code, bits);
    const Bytes file =
        GifBuilder().Header(width, height, 2).Image(0, 0, width, height).Data(2, w.Finish()).Trailer().bytes();
    const gif_test::Decoded d = DecodeAll(file);
    EXPECT_EQ(d.count, 1);
    return d.frames.count(0) ? d.frames.at(0).Indexes() : std::vector<int>{};
}

TEST(GifDecoder, LzwCornerCases) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> codes;
        std::vector<int> pixels;  // one row
    };
    const Case cases[] = {
        // Code 6 is the next free code: the previous string plus its first value.
        {"next free code", {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1, 0}},
        {"next free code after growth", {{4, 3}, {1, 3}, {2, 3}, {7, 3}, {5, 4}}, {1, 2, 2, 2}},
        // The table reaches 8 entries after the third code: the fourth is 4 bits wide.
        {"code size grows at 8 entries", {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}}, {1, 2, 3, 1}},
        // A clear code restarts the table: 6 is then (3, 3), no longer (1, 2).
        {"clear mid-stream", {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {3, 3}, {6, 3}, {5, 3}}, {1, 2, 3, 3, 3}},
        // A code far past the table yields nothing; decoding goes on.
        {"unknown code", {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}}, {1, 2, 0, 0}},
        // After the end code nothing more is decoded.
        {"end code", {{4, 3}, {1, 3}, {5, 3}, {2, 3}, {2, 3}}, {1, 0, 0, 0}},
        // With no end code the data simply runs out.
        {"no end code", {{4, 3}, {3, 3}, {2, 3}, {1, 3}}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeCodes(c.codes, static_cast<int>(c.pixels.size())), c.pixels);
    }
}

// Cases where a string's values must come from the table rather than from
// where the string was written before: at the start of a later image, and
// when a string runs past the picture's last pixel into the top row.
TEST(GifDecoder, StringsAtImageStartsAndAcrossThePictureEnd) {
    // Image 1 ends on the two-value string (2, 2). Image 2 opens with the
    // next free code, which right after a clear stands for (0, 0): two
    // values, however long the last string of image 1 was.
    CodeWriter first;
    for (auto [code, bits] : std::vector<std::pair<int, int>>{{4, 3}, {2, 3}, {6, 3}, {5, 3}})
        first.Put(code, bits);
    CodeWriter second;
    for (auto [code, bits] : std::vector<std::pair<int, int>>{{4, 3}, {6, 3}, {1, 3}, {5, 3}})
        second.Put(code, bits);
    const Bytes two = GifBuilder()
                          .Header(4, 1, 2)
                          .Image(0, 0, 4, 1)
                          .Data(2, first.Finish())
                          .Image(0, 0, 4, 1)
                          .Data(2, second.Finish())
                          .Trailer()
                          .bytes();
    const gif_test::Decoded d = DecodeAll(two);
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(d.frames.at(0).Indexes(), (std::vector<int>{2, 2, 2, 0}));
    EXPECT_EQ(d.frames.at(1).Indexes(), (std::vector<int>{0, 0, 1, 0}));

    // 2x2: 1, 2, 3, then (1, 2) whose 2 is the fifth value and wraps to the
    // top row.
    CodeWriter wrap;
    for (auto [code, bits] : std::vector<std::pair<int, int>>{{4, 3}, {1, 3}, {2, 3}, {3, 3}, {6, 4}, {5, 4}})
        wrap.Put(code, bits);
    const Bytes wrapped = GifBuilder().Header(2, 2, 2).Image(0, 0, 2, 2).Data(2, wrap.Finish()).bytes();
    const gif_test::Decoded w = DecodeAll(wrapped);
    ASSERT_EQ(w.count, 1);
    EXPECT_EQ(w.frames.at(0).Indexes(), (std::vector<int>{2, 2, 3, 1}));
}

// A short pattern of distinct values repeated: the strings grow far past
// 16 values without being runs. The large pictures make strings refer back
// further than the decoder keeps its recent values, with the table kept full
// and never cleared.
TEST(GifDecoder, LongStringsOfMixedValues) {
    struct Case {
        int width, height;
        bool clearWhenFull, interlaced;
    };
    const Case cases[] = {
        {61, 40, true, false},
        {61, 40, true, true},
        {700, 400, false, false},
        {640, 480, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " clear " << c.clearWhenFull
                                        << " interlaced " << c.interlaced);
        std::vector<int> v;
        for (int i = 0; i < c.width * c.height; ++i) v.push_back((i * 7 + i / 5000) % 13);
        const Bytes file = GifBuilder()
                               .Header(c.width, c.height, 4)
                               .Image(0, 0, c.width, c.height, 0, c.interlaced)
                               .Data(4, EncodeLzw(4, v, c.clearWhenFull))
                               .bytes();
        const gif_test::Decoded d = DecodeAll(file);
        ASSERT_EQ(d.count, 1);
        std::vector<int> rows;
        if (c.interlaced) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < c.height; y += step) rows.push_back(y);
        } else {
            for (int y = 0; y < c.height; ++y) rows.push_back(y);
        }
        int mismatches = 0;
        for (int i = 0; i < c.height; ++i)
            for (int x = 0; x < c.width; ++x)
                mismatches += d.frames.at(0).Index(x, rows[i]) != v[static_cast<std::size_t>(i) * c.width + x];
        EXPECT_EQ(mismatches, 0);
    }
}

// Pseudo-random values with runs: a new value comes with chance 1/runs.
std::vector<int> Pattern(int n, int colours, int runs, unsigned seed) {
    std::vector<int> v;
    unsigned s = seed;
    int last = 0;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        if ((s >> 16) % runs == 0) last = static_cast<int>((s >> 8) % colours);
        v.push_back(last);
    }
    return v;
}

TEST(GifDecoder, MatchesAPlainEncoder) {
    struct Case {
        const char* what;
        int width, height, minimumCodeSize, runs;
        bool clearWhenFull;
        bool interlaced;
    };
    const Case cases[] = {
        // 256 colours, the table refilled after each clear.
        {"8 bit with clears", 97, 61, 8, 1, true, false},
        // The table fills up and 12-bit codes go on against it without a clear.
        {"full table, no clear", 200, 150, 4, 1, false, false},
        // Long runs of one value: long strings written by filling.
        {"long runs", 300, 20, 2, 200, true, false},
        {"2 colours", 33, 17, 2, 3, true, false},
        {"interlaced", 41, 29, 3, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int colours = 1 << c.minimumCodeSize;
        const std::vector<int> v = Pattern(c.width * c.height, colours, c.runs, 7u + c.width);
        const Bytes file = GifBuilder()
                               .Header(c.width, c.height, c.minimumCodeSize)
                               .Image(0, 0, c.width, c.height, 0, c.interlaced)
                               .Data(c.minimumCodeSize, EncodeLzw(c.minimumCodeSize, v, c.clearWhenFull))
                               .Trailer()
                               .bytes();
        const gif_test::Decoded d = DecodeAll(file);
        ASSERT_EQ(d.count, 1);
        const gif_test::Frame& f = d.frames.at(0);
        // The stream's rows arrive in interlaced order when the flag is set.
        std::vector<int> rows;
        if (c.interlaced) {
            for (int start : {0, 4, 2, 1})
                for (int y = start; y < c.height; y += (start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2))
                    rows.push_back(y);
        } else {
            for (int y = 0; y < c.height; ++y) rows.push_back(y);
        }
        int mismatches = 0;
        for (int i = 0; i < c.height; ++i)
            for (int x = 0; x < c.width; ++x)
                mismatches += f.Index(x, rows[i]) != v[static_cast<std::size_t>(i) * c.width + x];
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(GifDecoder, InterlacedRowOrder) {
    struct Case {
        int height;
        std::vector<int> rows;  // the row each successive value lands in
    };
    const Case cases[] = {
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
        {3, {0, 2, 1}},
        {1, {0}},
        {5, {0, 4, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Value i + 1 for the i-th row sent, then three surplus values.
        std::vector<int> v;
        for (int i = 0; i < c.height + 3; ++i) v.push_back(1 + i % 14);
        const Bytes file = GifBuilder()
                               .Header(1, c.height, 4)
                               .Image(0, 0, 1, c.height, 0, true)
                               .Data(4, EncodeLzw(4, v))
                               .bytes();
        const gif_test::Decoded d = DecodeAll(file);
        ASSERT_EQ(d.count, 1);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(d.frames.at(0).Index(0, c.rows[i]), v[i]) << "value " << i;
    }
}

TEST(GifDecoder, PixelPlacement) {
    struct Case {
        const char* what;
        int width, height, tableBits;
        std::vector<int> values;
        std::vector<int> pixels;
    };
    const Case cases[] = {
        // 5 has no entry in a 4-entry table: the following pixels move left.
        {"value outside the table", 4, 1, 2, {1, 5, 2, 3, 0}, {1, 2, 3, 0}},
        // Surplus pixels start over at the top row.
        {"surplus wraps", 2, 2, 2, {1, 1, 2, 2, 3, 0}, {3, 0, 2, 2}},
        // Without any colour table every value is discarded.
        {"no colour table", 2, 2, 0, {1, 2, 3, 1}, {0, 0, 0, 0}},
        // Odd widths: rows are padded to 4 bytes and must not bleed.
        {"odd width", 3, 3, 2, {1, 2, 3, 3, 2, 1, 1, 1, 2}, {1, 2, 3, 3, 2, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = GifBuilder()
                               .Header(c.width, c.height, c.tableBits)
                               .Image(0, 0, c.width, c.height)
                               .Data(3, EncodeLzw(3, c.values))
                               .bytes();
        const gif_test::Decoded d = DecodeAll(file);
        ASSERT_EQ(d.count, 1);
        EXPECT_EQ(d.frames.at(0).Indexes(), c.pixels);
    }
}

TEST(GifDecoder, NoColourTablesGiveBlack) {
    const Bytes file = GifBuilder().Header(3, 2, 0).Image(0, 0, 3, 2).Data(2, EncodeLzw(2, {1, 2, 3, 1, 2, 3})).bytes();
    const gif_test::Decoded d = DecodeAll(file);
    ASSERT_EQ(d.count, 1);
    ASSERT_EQ(d.bitmaps[0].width, 3);
    for (std::uint32_t p : d.bitmaps[0].pixels) EXPECT_EQ(p, 0xFF000000u);
    for (const PaletteEntry& e : d.palettes[0].entries) EXPECT_EQ(e, PaletteEntry{});
}

TEST(GifDecoder, ColourTablesPerFrame) {
    // Frame 0 has a local table, frame 1 none (global colours), frame 2
    // interlaced, frame 3 straight again after it.
    GifBuilder b;
    b.Header(4, 4, 3);
    b.Image(0, 0, 2, 2, 2).Data(2, EncodeLzw(2, {1, 2, 3, 0}));
    b.Image(0, 0, 2, 2).Data(3, EncodeLzw(3, {1, 2, 3, 0}));
    b.Image(0, 0, 1, 3, 0, true).Data(3, EncodeLzw(3, {1, 2, 3}));
    b.Image(0, 0, 1, 3).Data(3, EncodeLzw(3, {1, 2, 3}));
    b.Trailer();
    const gif_test::Decoded d = DecodeAll(b.bytes());
    ASSERT_EQ(d.count, 4);
    EXPECT_EQ(d.frames.at(0).Rgb(0, 0), TableColour(1, 1));
    EXPECT_EQ(d.frames.at(1).Rgb(0, 0), TableColour(1, 0));
    EXPECT_EQ(d.palettes[0].entries[1].red, TableColour(1, 1) >> 16);
    EXPECT_EQ(d.palettes[1].entries[1].red, TableColour(1, 0) >> 16);
    // Entries past the file's table stay black.
    EXPECT_EQ(d.palettes[0].entries[4], PaletteEntry{});
    EXPECT_EQ(d.palettes[1].entries[8], PaletteEntry{});
    EXPECT_EQ(d.bitmaps[1].at(1, 0), 0xFF000000u | TableColour(2, 0));
    EXPECT_EQ(d.frames.at(2).Indexes(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(d.frames.at(3).Indexes(), (std::vector<int>{1, 2, 3}));
}

TEST(GifDecoder, FrameBlockLayout) {
    const Bytes file = GifBuilder().Header(5, 3, 2).Image(0, 0, 5, 3).Data(2, EncodeLzw(2, {1, 2, 3})).bytes();
    const gif_test::Decoded d = DecodeAll(file);
    ASSERT_EQ(d.count, 1);
    const Bytes& dib = d.first.bytes;
    ASSERT_EQ(dib.size(), 1064u + 8 * 3);
    EXPECT_EQ(dib, d.frames.at(0).dib);
    const BitmapInfoHeader h = BitmapInfoHeader::Read(dib.data());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 5);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biSizeImage, 24u);
    EXPECT_EQ(h.biClrUsed, 0u);
    // Colour table entries are blue, green, red, 0.
    const std::uint32_t c2 = TableColour(2);
    EXPECT_EQ(dib[40 + 8], c2 & 0xFF);
    EXPECT_EQ(dib[40 + 9], (c2 >> 8) & 0xFF);
    EXPECT_EQ(dib[40 + 10], c2 >> 16);
    EXPECT_EQ(dib[40 + 11], 0);
    // The top row is stored last.
    EXPECT_EQ(dib[1064 + 2 * 8 + 1], 2);
}

TEST(GifDecoder, MinimumCodeSizeAboveEightGivesTrueColour) {
    // Minimum code size 9: 24-bit frame, each pixel the colour of its entry.
    const Bytes file = GifBuilder().Header(3, 1, 8).Image(0, 0, 3, 1).Data(9, EncodeLzw(9, {5, 300, 7, 255})).bytes();
    const gif_test::Decoded d = DecodeAll(file);
    ASSERT_EQ(d.count, 1);
    const gif_test::Frame& f = d.frames.at(0);
    EXPECT_EQ(f.bits(), 24);
    EXPECT_EQ(f.dib.size(), 40u + 12);
    // 300 has no entry in a 256-entry table and is skipped.
    EXPECT_EQ(f.Rgb(0, 0), TableColour(5));
    EXPECT_EQ(f.Rgb(1, 0), TableColour(7));
    EXPECT_EQ(f.Rgb(2, 0), TableColour(255));
    EXPECT_TRUE(d.palettes[0].entries.empty());
    EXPECT_EQ(d.bitmaps[0].at(2, 0), 0xFF000000u | TableColour(255));
}

TEST(GifDecoder, OversizedCodeSizesAreCountedNotDecoded) {
    // Minimum code sizes 12 and 255 cannot be decoded; the images still count.
    GifBuilder b;
    b.Header(4, 4, 8);
    b.Image(0, 0, 4, 4).Data(12, Bytes(40, 0xFF));
    b.Image(1, 1, 2, 2).Raw({0xFF, 3, 1, 2, 3, 0});
    b.Image(0, 0, 2, 1).Data(2, EncodeLzw(2, {1, 2}));
    b.Trailer();
    const gif_test::Decoded d = DecodeAll(b.bytes());
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.count, 3);
    EXPECT_TRUE(d.bitmaps[0].empty());
    EXPECT_TRUE(d.bitmaps[1].empty());
    EXPECT_EQ(d.rects[1], (FrameRect{1, 1, 3, 3}));
    EXPECT_EQ(d.frames.at(2).Indexes(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(d.first.empty());
}

TEST(GifDecoder, DelaysStayInForceUntilTheNextControlBlock) {
    const Bytes img = GifBuilder().Image(0, 0, 1, 1).Data(2, EncodeLzw(2, {1})).bytes();
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::uint32_t> delays;
    };
    const Case cases[] = {
        {"before frames 1 and 3",
         GifBuilder().Header(1, 1, 2).Gce(10).Raw(img).Raw(img).Gce(30).Raw(img).Trailer().bytes(),
         {10, 10, 30}},
        {"none", GifBuilder().Header(1, 1, 2).Raw(img).Raw(img).Trailer().bytes(), {0, 0}},
        {"after the last frame", GifBuilder().Header(1, 1, 2).Raw(img).Gce(7).Trailer().bytes(), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeAll(c.file).delays, c.delays);
    }
}

TEST(GifDecoder, CountingCallDecodesNothing) {
    const Bytes file = GifBuilder()
                           .Header(20, 10, 2)
                           .Image(3, 4, 5, 6)
                           .Data(2, EncodeLzw(2, std::vector<int>(30, 1)))
                           .Image(0, 0, 20, 10)
                           .Data(2, EncodeLzw(2, std::vector<int>(200, 2)))
                           .Trailer()
                           .bytes();
    const ByteSpan span(file.data(), file.size());
    std::vector<Raster> none;
    std::vector<std::uint32_t> delays;
    int sunk = 0;
    GifFrameSet counting;
    counting.bitmaps = &none;  // no slots: nothing is decoded
    counting.delays = &delays;
    counting.frameDibSink = [&](int, ByteSpan) { ++sunk; };
    PackedDib first;
    first.bytes = {1, 2, 3};
    EXPECT_EQ(DecodeGif(span, nullptr, &counting, &first), 0);
    EXPECT_EQ(counting.frameCount, 2);
    EXPECT_EQ(sunk, 0);
    EXPECT_TRUE(first.empty());  // emptied on entry, nothing decoded
    EXPECT_EQ(delays.size(), 2u);

    GifFrameSet bare;
    EXPECT_EQ(DecodeGif(span, nullptr, &bare, nullptr), 0);
    EXPECT_EQ(bare.frameCount, 2);

    const gif_test::Decoded d = DecodeAll(file);
    EXPECT_EQ(d.rects[0], (FrameRect{3, 4, 8, 10}));
    EXPECT_EQ(d.rects[1], (FrameRect{0, 0, 20, 10}));
    EXPECT_EQ(d.bitmaps[0].width, 5);
    EXPECT_EQ(d.bitmaps[0].height, 6);
}

TEST(GifDecoder, OnlyFramesWithSlotsAreDecoded) {
    const Bytes img = GifBuilder().Image(0, 0, 2, 1).Data(2, EncodeLzw(2, {1, 2})).bytes();
    const Bytes file = GifBuilder().Header(2, 1, 2).Raw(img).Raw(img).Raw(img).Trailer().bytes();
    std::vector<Raster> bitmaps(2);
    std::vector<Palette> palettes(2);
    GifFrameSet fs;
    fs.bitmaps = &bitmaps;
    fs.palettes = &palettes;
    EXPECT_EQ(DecodeGif(ByteSpan(file.data(), file.size()), nullptr, &fs, nullptr), 0);
    EXPECT_EQ(fs.frameCount, 3);
    EXPECT_EQ(bitmaps.size(), 2u);
    EXPECT_FALSE(bitmaps[1].empty());
}

TEST(GifDecoder, FramesOverTheMemoryBudgetGetNoBitmap) {
    // Fifty 65535 x 65535 frames with almost no data: counted, never allocated.
    GifBuilder b;
    b.Header(65535, 65535, 2);
    for (int i = 0; i < 50; ++i) b.Image(0, 0, 65535, 65535).Data(2, EncodeLzw(2, {1, 1, 1}));
    b.Image(0, 0, 2, 1).Data(2, EncodeLzw(2, {1, 2}));
    b.Trailer();
    const gif_test::Decoded d = DecodeAll(b.bytes());
    EXPECT_EQ(d.result, 2);  // frames it was asked for got no bitmap
    EXPECT_EQ(d.count, 51);
    EXPECT_TRUE(d.bitmaps[0].empty());
    EXPECT_TRUE(d.bitmaps[49].empty());
    EXPECT_FALSE(d.bitmaps[50].empty());

    // Frames that fit one by one stop getting bitmaps once the whole set's
    // limit is spent.
    GifLimits small;
    small.frameBytes = 1 << 20;
    small.frameSetBytes = 3 << 20;
    GifBuilder m;
    m.Header(400, 400, 2);
    for (int i = 0; i < 10; ++i) m.Image(0, 0, 400, 400).Data(2, EncodeLzw(2, {1}));
    const gif_test::Decoded s = DecodeAll(m.bytes(), small);
    EXPECT_EQ(s.count, 10);
    EXPECT_FALSE(s.bitmaps[0].empty());
    EXPECT_TRUE(s.bitmaps[9].empty());
}

TEST(GifDecoder, ControlBlocksGiveTransparencyAndDisposalToTheNextImageOnly) {
    const Bytes img = GifBuilder().Image(0, 0, 1, 1).Data(2, EncodeLzw(2, {1})).bytes();
    const GifFrameControl opaque{};
    struct Case {
        const char* what;
        Bytes file;
        std::vector<GifFrameControl> controls;
        std::vector<std::uint32_t> delays;
    };
    const Case cases[] = {
        // Disposal 2 with transparent index 3; the next image has no block of its own.
        {"one block, two images",
         GifBuilder().Header(1, 1, 2).Gce(5, 0x09, 3).Raw(img).Raw(img).Trailer().bytes(),
         {{true, 3, 2}, opaque},
         {5, 5}},
        // The index is reported as stored also when the flag is clear.
        {"restore, no transparency",
         GifBuilder().Header(1, 1, 2).Gce(0, 0x0C, 7).Raw(img).Trailer().bytes(),
         {{false, 7, 3}},
         {0}},
        {"disposal 7 and the user input flag",
         GifBuilder().Header(1, 1, 2).Gce(0, 0x1E, 0).Raw(img).Trailer().bytes(),
         {{false, 0, 7}},
         {0}},
        {"the later of two blocks",
         GifBuilder().Header(1, 1, 2).Gce(1, 0x05, 2).Gce(2, 0x08, 1).Raw(img).Trailer().bytes(),
         {{false, 1, 2}},
         {2}},
        {"a block after the last image",
         GifBuilder().Header(1, 1, 2).Raw(img).Gce(9, 0x0D, 1).Trailer().bytes(),
         {opaque},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gif_test::Decoded d = DecodeAll(c.file);
        EXPECT_EQ(d.controls, c.controls);
        EXPECT_EQ(d.delays, c.delays);
    }
}

TEST(GifDecoder, TransparentPixelsHaveAlphaZeroWhenAskedFor) {
    // Entries 1 and 3 hold the same colour; index 3 is transparent.
    const Bytes table = {10, 20, 30, 200, 100, 50, 7, 8, 9, 200, 100, 50};
    GifBuilder header;
    header.Raw({'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0x81, 0, 0}).Raw(table);
    const Bytes image = GifBuilder().Image(0, 0, 4, 2).Data(2, EncodeLzw(2, {0, 1, 2, 3, 3, 3, 1, 0})).bytes();
    const Bytes transparent = GifBuilder().Raw(header.bytes()).Gce(0, 0x01, 3).Raw(image).bytes();
    const Bytes opaque = GifBuilder().Raw(header.bytes()).Gce(0, 0x00, 3).Raw(image).bytes();

    const gif_test::Decoded plain = DecodeAll(transparent);
    const gif_test::Decoded masked = DecodeAll(transparent, GifLimits{}, true);
    const gif_test::Decoded unflagged = DecodeAll(opaque, GifLimits{}, true);
    ASSERT_FALSE(masked.bitmaps[0].empty());
    const std::uint32_t e1 = 0xC86432;  // the colour of entries 1 and 3
    const std::vector<std::uint32_t> want = {0xFF0A141E, 0xFF000000 | e1, 0xFF070809, e1,
                                             e1,         e1,              0xFF000000 | e1, 0xFF0A141E};
    EXPECT_EQ(masked.bitmaps[0].pixels, want);
    for (const gif_test::Decoded* d : {&plain, &unflagged}) {
        for (std::uint32_t p : d->bitmaps[0].pixels) EXPECT_EQ(p >> 24, 0xFFu);
    }
    // The frame's block and the first-frame copy do not change.
    EXPECT_EQ(masked.frames.at(0).dib, plain.frames.at(0).dib);
    EXPECT_EQ(masked.first.bytes, plain.first.bytes);
}

TEST(GifDecoder, EachFrameIsChargedItsWholeCost) {
    // 1 x 1 frames with bitmaps: 4 bytes of pixels, but a palette and the
    // frame's records besides. A budget for ten such frames gives ten.
    const Bytes file = gif_test::TinyImages(100);
    const std::uint64_t perFrame = 4 + 1024 + kGifFrameRecordBytes;
    GifLimits limits;
    limits.frameSetBytes = 10 * perFrame + perFrame / 2;
    std::vector<Raster> bitmaps(100);
    std::vector<Palette> palettes(100);
    std::vector<FrameRect> rects(100);
    GifFrameSet fs;
    fs.bitmaps = &bitmaps;
    fs.palettes = &palettes;
    fs.rects = &rects;
    EXPECT_EQ(DecodeGif(ByteSpan(file.data(), file.size()), nullptr, &fs, nullptr, limits), 2);
    EXPECT_EQ(fs.frameCount, 100);
    EXPECT_FALSE(bitmaps[9].empty());
    EXPECT_FALSE(palettes[9].empty());
    EXPECT_TRUE(bitmaps[10].empty());
    EXPECT_TRUE(palettes[10].empty());
    EXPECT_EQ(rects[99], (FrameRect{0, 0, 1, 1}));
}

TEST(GifDecoder, AtMostTheBitmapLimitOfFramesGetBitmaps) {
    struct Case {
        int images;
        int limit;
        int withBitmap;
        int result;
    };
    const Case cases[] = {
        {kGifMaxBitmapFrames + 2, kGifMaxBitmapFrames, kGifMaxBitmapFrames, 2},
        {kGifMaxBitmapFrames, kGifMaxBitmapFrames, kGifMaxBitmapFrames, 0},
        {5, 3, 3, 2},
        {3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.images << " images, limit " << c.limit);
        const Bytes file = gif_test::TinyImages(c.images);
        const ByteSpan span(file.data(), file.size());
        GifLimits limits;
        limits.bitmapFrames = c.limit;
        GifFrameSet counting;
        EXPECT_EQ(DecodeGif(span, nullptr, &counting, nullptr, limits), 0);
        ASSERT_EQ(counting.frameCount, c.images);

        // The slots a caller makes: bitmaps only up to the limit.
        std::vector<Raster> bitmaps;
        std::vector<FrameRect> rects;
        std::vector<std::uint32_t> delays;
        std::vector<GifFrameControl> controls;
        GifFrameSet fs;
        fs.bitmaps = &bitmaps;
        fs.rects = &rects;
        fs.delays = &delays;
        fs.controls = &controls;
        ASSERT_TRUE(MakeGifFrameSlots(fs, counting.frameCount, limits));
        EXPECT_EQ(bitmaps.size(), static_cast<std::size_t>(c.withBitmap));
        EXPECT_EQ(rects.size(), static_cast<std::size_t>(c.images));
        EXPECT_EQ(controls.size(), static_cast<std::size_t>(c.images));
        int sunk = 0, last = -1;
        fs.frameDibSink = [&](int index, ByteSpan) {
            ++sunk;
            last = index;
        };
        EXPECT_EQ(DecodeGif(span, nullptr, &fs, nullptr, limits), c.result);
        EXPECT_EQ(fs.frameCount, c.images);
        EXPECT_EQ(sunk, c.withBitmap);
        EXPECT_EQ(last, c.withBitmap - 1);
        // Every image is counted with its rectangle and delay.
        EXPECT_EQ(delays.size(), static_cast<std::size_t>(c.images));
        EXPECT_EQ(rects.back(), (FrameRect{0, 0, 1, 1}));
    }
}

TEST(GifDecoder, FrameSlotsStayWithinTheBudget) {
    std::vector<Raster> bitmaps(3);
    std::vector<FrameRect> rects(3);
    std::vector<std::uint32_t> delays(3);
    GifFrameSet fs;
    fs.bitmaps = &bitmaps;
    fs.rects = &rects;
    fs.delays = &delays;
    GifLimits limits;
    limits.frameSetBytes = 1000 * kGifFrameSlotBytes;
    EXPECT_TRUE(MakeGifFrameSlots(fs, 1000, limits));
    EXPECT_EQ(rects.size(), 1000u);
    EXPECT_TRUE(delays.empty());
    EXPECT_GE(delays.capacity(), 1000u);
    // One image more than the budget holds: no slots at all.
    EXPECT_FALSE(MakeGifFrameSlots(fs, 1001, limits));
    EXPECT_TRUE(bitmaps.empty());
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(rects.capacity(), 0u);
}

TEST(GifDecoder, AnAllocationFailureInTheHandOutIsNoMemory) {
    // The caller's own sink fails for frame 1: that frame is lost, the walk
    // goes on, and the call answers "no memory" instead of throwing.
    const Bytes img = GifBuilder().Image(0, 0, 2, 1).Data(2, EncodeLzw(2, {1, 2})).bytes();
    const Bytes file = GifBuilder().Header(2, 1, 2).Raw(img).Raw(img).Raw(img).Trailer().bytes();
    std::vector<Raster> bitmaps(3);
    std::vector<Palette> palettes(3);
    std::vector<int> sunk;
    GifFrameSet fs;
    fs.bitmaps = &bitmaps;
    fs.palettes = &palettes;
    fs.frameDibSink = [&](int index, ByteSpan) {
        if (index == 1) throw std::bad_alloc();
        sunk.push_back(index);
    };
    EXPECT_EQ(DecodeGif(ByteSpan(file.data(), file.size()), nullptr, &fs, nullptr), 2);
    EXPECT_EQ(fs.frameCount, 3);
    EXPECT_EQ(sunk, (std::vector<int>{0, 2}));
    EXPECT_FALSE(bitmaps[2].empty());
}

// Decodes a file of 1 x 1 images with no limits of its own in an address
// space limited to a little more than the process holds now, so that the
// frames' palettes (a kilobyte each) run out of memory for real. Exits 0
// when the call answered "no memory" after counting and handing out every
// image it could.
[[noreturn]] void DecodeOutOfMemory(const Bytes& file, int images) {
    std::vector<Raster> bitmaps(static_cast<std::size_t>(images));
    std::vector<Palette> palettes(static_cast<std::size_t>(images));
    std::vector<std::uint32_t> delays;
    delays.reserve(static_cast<std::size_t>(images));
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const auto bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                       (32u << 20);
    const rlimit limit{bytes, bytes};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    GifLimits unlimited;
    unlimited.frameSetBytes = UINT64_MAX;
    unlimited.bitmapFrames = images;
    GifFrameSet fs;
    fs.bitmaps = &bitmaps;
    fs.palettes = &palettes;
    fs.delays = &delays;
    const int result = DecodeGif(ByteSpan(file.data(), file.size()), nullptr, &fs, nullptr, unlimited);
    const bool someDecoded = !palettes.front().empty() && palettes.back().empty();
    const bool everyImage =
        fs.frameCount == images && delays.size() == static_cast<std::size_t>(images);
    std::_Exit(result == 2 && everyImage && someDecoded ? 0 : 1);
}

// Address space limits do not mix with AddressSanitizer's shadow memory.
TEST(GifDecoderDeathTest, RunningOutOfMemoryIsNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "under AddressSanitizer";
#endif
#endif
    GTEST_FLAG_SET(death_test_style, "fast");
    const int images = 100000;
    const Bytes file = gif_test::TinyImages(images);
    EXPECT_EXIT(DecodeOutOfMemory(file, images), ::testing::ExitedWithCode(0), "");
}

// A decode over bytes read a window at a time (as peekar-tool reads a file)
// gives the frames, rectangles, delays and results of a decode over the
// whole buffer: for the fixtures, for files cut anywhere in a block, and
// for files longer than a window, whose tables, descriptors and sub-blocks
// fall across its edges.
TEST(GifDecoder, WindowedReadingGivesTheSameFrames) {
    struct Result {
        int result = -1;
        int count = -1;
        std::vector<FrameRect> rects;
        std::vector<std::uint32_t> delays;
        std::map<int, Bytes> frames;
        bool operator==(const Result&) const = default;
    };
    auto decode = [](const Bytes& file, bool windowed) {
        Result r;
        const ByteSpan span(file.data(), file.size());
        const SpanSource source(span);
        GifFrameSet counting;
        if (windowed) {
            DecodeGif(source, &counting);
        } else {
            DecodeGif(span, nullptr, &counting, nullptr);
        }
        std::vector<Raster> bitmaps;
        GifFrameSet fs;
        fs.bitmaps = &bitmaps;
        fs.rects = &r.rects;
        fs.delays = &r.delays;
        EXPECT_TRUE(MakeGifFrameSlots(fs, counting.frameCount));
        fs.frameDibSink = [&](int i, ByteSpan dib) { r.frames[i].assign(dib.begin(), dib.end()); };
        r.result = windowed ? DecodeGif(source, &fs) : DecodeGif(span, nullptr, &fs, nullptr);
        r.count = fs.frameCount;
        return r;
    };

    std::vector<std::pair<std::string, Bytes>> files;
    const std::filesystem::path data = std::filesystem::path(PEEKAR_TEST_DATA_DIR) / "gif";
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().extension() != ".gif") continue;
        Bytes bytes(std::filesystem::file_size(entry.path()));
        std::FILE* f = std::fopen(entry.path().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        files.emplace_back(entry.path().filename().string(), bytes);
    }
    ASSERT_GE(files.size(), 5u);
    // Noise does not compress: 600 x 600 of it is some 400 KB of data, more
    // than a window, with a second frame after it.
    std::vector<int> noise(600 * 600);
    std::uint32_t seed = 12345;
    for (int& v : noise) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<int>((seed >> 16) & 255);
    }
    const Bytes large = GifBuilder()
                            .Header(600, 600, 8)
                            .Image(0, 0, 600, 600)
                            .Data(8, EncodeLzw(8, noise))
                            .Gce(7)
                            .Image(10, 20, 4, 2, 4)
                            .Data(4, EncodeLzw(4, {0, 1, 2, 3, 4, 5, 6, 7}))
                            .Trailer()
                            .bytes();
    ASSERT_GT(large.size(), 300u * 1024);
    files.emplace_back("large", large);
    files.emplace_back("many tiny images", gif_test::TinyImages(140000));
    const std::size_t uncut = files.size();
    for (std::size_t i = 0; i < uncut; ++i) {
        const Bytes& f = files[i].second;
        for (const std::size_t cut : {std::size_t{14}, f.size() / 3, f.size() / 2 + 1, f.size() - 1}) {
            if (cut < f.size()) files.emplace_back(files[i].first + " cut at " + std::to_string(cut), Cut(f, cut));
        }
    }
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Result whole = decode(file, false);
        EXPECT_EQ(decode(file, true), whole);
    }
}

TEST(GifDecoder, ReadGifFileReadsTheFile) {
    const std::string path = ::testing::TempDir() + "/peekar-gif-read.gif";
    const Bytes file = OneImage();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::vector<Raster> bitmaps(1);
    std::vector<Palette> palettes(1);
    GifFrameSet fs;
    fs.bitmaps = &bitmaps;
    fs.palettes = &palettes;
    PackedDib first;
    EXPECT_EQ(ReadGifFile(path, nullptr, &fs, &first), 0);
    EXPECT_EQ(fs.frameCount, 1);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(bitmaps[0].width, 4);
    std::filesystem::remove(path);

    GifFrameSet missing;
    missing.frameCount = 5;
    EXPECT_EQ(ReadGifFile(path, nullptr, &missing, nullptr), 1);
    EXPECT_EQ(missing.frameCount, 0);
}

}  // namespace
}  // namespace peekar
