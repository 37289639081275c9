// The 766-byte, 16-colour icon files written for saved icons and cursor
// frames: classification on white and black, palette order, layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/icon_writer.h"
#include "files/icon_extract.h"
#include "codecs/icon_image.h"
#include "codecs/icon_reader.h"
#include "files/icon_files.h"

namespace fs = std::filesystem;
using namespace peekar;

namespace {

// The trailing slash matters: tests append bare file names such as "seq.ani" directly to this
// string.
const std::string kData = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/";

// The top byte is set to 0xFF in each pixel; the tests that compare colours mask it off or read
// the three colour bytes alone.
Raster Filled(std::uint32_t rgb) {
    return Raster{32, 32, RasterPixels(32 * 32, 0xFF000000u | rgb)};
}

// Colour index and mask bit of the pixel at column x, row y (row 0 on top).
int IndexAt(const std::vector<std::uint8_t>& f, int x, int y) {
    // Rows are stored bottom up, so pixel number 0 is (0, 31). For (5, 0), n = 31 * 32 + 5 = 997,
    // which is byte 126 + 498 = 624. 997 is odd, so the low nibble holds it; even pixels use the
    // high one.
    const int n = (31 - y) * 32 + x;
    const std::uint8_t b = f[126 + n / 2];
    return n % 2 == 0 ? b >> 4 : b & 0x0F;
}
int MaskAt(const std::vector<std::uint8_t>& f, int x, int y) {
    // Same numbering as IndexAt, but eight pixels to a byte with the leftmost in the top bit. (5,
    // 0) is n = 997: byte 638 + 124 = 762, shifted right by 7 - 5 = 2.
    const int n = (31 - y) * 32 + x;
    return (f[638 + n / 8] >> (7 - n % 8)) & 1;
}
std::uint32_t Entry(const std::vector<std::uint8_t>& f, int i) {
    // The colour table follows 22 bytes of icon headers and a 40-byte bitmap header. Entries are
    // stored blue, green, red, reserved, so e[2] is red; the reserved byte is left out of the
    // result.
    const std::uint8_t* e = f.data() + 62 + 4 * i;
    return (static_cast<std::uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
}

// The file read back with the icon reader and drawn on a given colour.
std::uint32_t ReadBackPixel(const std::vector<std::uint8_t>& f, int x, int y, std::uint32_t under) {
    const IconPtr icon = ExtractIconFromBytes(f, 0);
    EXPECT_NE(icon, nullptr);
    // EXPECT_NE does not leave the function, so a null icon must be caught before the dereference.
    // The value returned has bits above the low 24, so it cannot equal an expected colour.
    if (!icon) return 0xDEADBEEF;
    Raster r = Filled(under);
    DrawIcon(r, 0, 0, *icon);
    return r.at(x, y) & 0xFFFFFF;
}

TEST(IconWriter, HeaderAndLayoutAreFixed) {
    // The same picture on white and on black means each pixel is opaque, which leaves exactly one
    // colour for the table.
    const std::vector<std::uint8_t> f = MakeIconFileBytes(Filled(0x102030), Filled(0x102030));
    ASSERT_EQ(f.size(), kIconFileBytes);
    struct Field { std::size_t offset; int size; std::uint32_t value; const char* name; };
    // The sizes fit together: 40 header + 64 colour table + 512 colour + 128 mask bytes = 744, and
    // 22 more give 766. biHeight is 64 because it counts the colour rows and the mask rows.
    const Field fields[] = {
        {0, 2, 0, "idReserved"}, {2, 2, 1, "idType"}, {4, 2, 1, "idCount"},
        {6, 1, 32, "bWidth"}, {7, 1, 32, "bHeight"}, {8, 1, 16, "bColorCount"},
        {9, 1, 0, "bReserved"}, {10, 2, 0, "wPlanes"}, {12, 2, 0, "wBitCount"},
        {14, 4, 744, "dwBytesInRes"}, {18, 4, 22, "dwImageOffset"},
        {22, 4, 40, "biSize"}, {26, 4, 32, "biWidth"}, {30, 4, 64, "biHeight"},
        {34, 2, 1, "biPlanes"}, {36, 2, 4, "biBitCount"}, {38, 4, 0, "biCompression"},
        {42, 4, 640, "biSizeImage"}, {46, 4, 0, "biXPelsPerMeter"}, {50, 4, 0, "biYPelsPerMeter"},
        {54, 4, 0, "biClrUsed"}, {58, 4, 0, "biClrImportant"},
    };
    for (const Field& fd : fields) {
        const std::uint32_t v = fd.size == 1 ? f[fd.offset]
                                : fd.size == 2 ? Le16(f.data() + fd.offset)
                                               : Le32(f.data() + fd.offset);
        EXPECT_EQ(v, fd.value) << fd.name;
    }
    EXPECT_EQ(Entry(f, 0), 0x102030u);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(Entry(f, i), 0u) << "unused entry " << i;
    EXPECT_EQ(f[62 + 3], 0);  // RGBQUAD reserved byte
}

TEST(IconWriter, FullyTransparentIcon) {
    // White on white and black on black is a pixel that shows whatever is beneath it. Such pixels
    // take index 15 with the mask bit set and add no colour, so the table stays zero.
    const std::vector<std::uint8_t> f = MakeIconFileBytes(Filled(0xFFFFFF), Filled(0x000000));
    ASSERT_EQ(f.size(), kIconFileBytes);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(f[62 + i], 0) << "colour table byte " << i;
    for (int i = 0; i < 512; ++i) ASSERT_EQ(f[126 + i], 0xFF) << "colour byte " << i;
    for (int i = 0; i < 128; ++i) ASSERT_EQ(f[638 + i], 0xFF) << "mask byte " << i;
}

TEST(IconWriter, ClassifiesPixelsByTheirColoursOnWhiteAndOnBlack) {
    struct Case { std::uint32_t onWhite, onBlack; int index, mask; std::uint32_t entry; const char* what; };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 15, 1, 0, "transparent"},
        {0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF, "opaque white"},
        {0x000000, 0x000000, 0, 0, 0x000000, "opaque black"},
        {0x000000, 0xFFFFFF, 0, 0, 0x000000, "inverting: saved as opaque black"},
        {0xFFFFFF, 0x7F7F7F, 0, 0, 0xFFFFFF, "half transparent: its colour on white"},
    };
    for (const Case& c : cases) {
        // The background is the same in both pictures, hence opaque, so it needs a table entry of
        // its own after the pixel under test.
        Raster w = Filled(0x123456), b = Filled(0x123456);
        w.at(0, 31) = 0xFF000000u | c.onWhite;  // pixel number 0: met first
        b.at(0, 31) = 0xFF000000u | c.onBlack;
        const std::vector<std::uint8_t> f = MakeIconFileBytes(w, b);
        EXPECT_EQ(IndexAt(f, 0, 31), c.index) << c.what;
        EXPECT_EQ(MaskAt(f, 0, 31), c.mask) << c.what;
        // A transparent pixel stores no colour, so entry 0 then belongs to the background and is
        // not compared with the case.
        if (c.mask == 0) {
            EXPECT_EQ(Entry(f, 0), c.entry) << c.what;
        }
        // Pixel number 1 is background. It gets entry 0 if the transparent pixel before it took
        // none, and entry 1 if an opaque pixel had already claimed entry 0.
        EXPECT_EQ(IndexAt(f, 1, 31), c.mask ? 0 : 1) << c.what << ": the background colour";
    }
}

TEST(IconWriter, KeepsFifteenColoursAndDrawsLaterOnesWithEntryZero) {
    // Index 15 is kept for transparent pixels, so 15 colours just fill entries 0 to 14, and with
    // 17 the last two find no room.
    for (const int colours : {15, 17}) {
        SCOPED_TRACE(colours);
        Raster w = Filled(0xFFFFFF), b = Filled(0x000000);  // transparent around
        // Colour k goes to pixel k of the bottom row, so it is met k-th.
        for (int k = 0; k < colours; ++k) {
            // The multiples stay distinct because no byte overflows: the largest, for k = 16, is
            // 0x112233.
            const std::uint32_t c = 0xFF000000u | (0x010203u * static_cast<std::uint32_t>(k + 1));
            w.at(k, 31) = b.at(k, 31) = c;
        }
        // This is pixel number 997, met long after the others. It must find its colour in the
        // table again instead of claiming another entry.
        w.at(5, 0) = b.at(5, 0) = 0xFF010203u;  // colour 0 again, on the top row
        const std::vector<std::uint8_t> f = MakeIconFileBytes(w, b);
        ASSERT_EQ(f.size(), kIconFileBytes);
        for (int k = 0; k < colours; ++k) {
            const std::uint32_t c = 0x010203u * static_cast<std::uint32_t>(k + 1);
            const std::uint32_t expected = k < 15 ? c : 0x010203u;  // entry 0 from the 16th on
            EXPECT_EQ(IndexAt(f, k, 31), k < 15 ? k : 0) << "colour " << k;
            EXPECT_EQ(ReadBackPixel(f, k, 31, 0x808080), expected) << "colour " << k;
        }
        EXPECT_EQ(IndexAt(f, 5, 0), 0);
        EXPECT_EQ(Entry(f, 15), 0u);  // never given a picture colour
        EXPECT_EQ(ReadBackPixel(f, 20, 20, 0x808080), 0x808080u);  // transparent stays so
    }
}

TEST(IconWriter, SavesExtractedIconsAndCursorFrames) {
    // invert.ico: left half inverts, right half transparent, (0, 31) red.
    const IconPtr inverting = ExtractIcon(kData + "invert.ico", 0);
    ASSERT_NE(inverting, nullptr);
    const std::vector<std::uint8_t> f = IconFileBytes(*inverting);
    ASSERT_EQ(f.size(), kIconFileBytes);
    EXPECT_EQ(Entry(f, 0), 0xFF0000u);  // pixel 0 is met first
    EXPECT_EQ(ReadBackPixel(f, 0, 31, 0x808080), 0xFF0000u);
    EXPECT_EQ(ReadBackPixel(f, 5, 5, 0x808080), 0x000000u);   // the inverting pixel
    EXPECT_EQ(ReadBackPixel(f, 20, 5, 0x808080), 0x808080u);  // transparent

    const IconPtr cursor = ExtractIcon(kData + "seq.ani", 0);
    ASSERT_NE(cursor, nullptr);
    // The animation has five steps, and colours repeat among them, so the frame number has to be
    // taken as a step and each step must give its own picture.
    const std::uint32_t stepColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00, 0xFF0000};
    for (int step = 0; step < 5; ++step) {
        std::vector<std::uint8_t> frame;
        ASSERT_TRUE(IconFrameFileBytes(*cursor, step, frame)) << step;
        ASSERT_EQ(frame.size(), kIconFileBytes);
        EXPECT_EQ(Entry(frame, 0), stepColours[step]) << step;
    }
    // A refused step must leave the caller's vector as it was; three bytes put there beforehand
    // make a cleared or resized result visible.
    std::vector<std::uint8_t> untouched{1, 2, 3};
    EXPECT_FALSE(IconFrameFileBytes(*cursor, 5, untouched));
    EXPECT_EQ(untouched.size(), 3u);
}

TEST(IconWriter, FilesAreCreatedReplacedOrRefused) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("peekar_icon_writer_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const IconPtr cursor = ExtractIcon(kData + "seq.ani", 0);
    ASSERT_NE(cursor, nullptr);

    const fs::path existing = dir / "old.ico";
    // The temporary stream is destroyed at the end of this statement, so the 5000 bytes are on
    // file before the writer opens it.
    std::ofstream(existing) << std::string(5000, 'x');
    EXPECT_EQ(WriteIconFile(*cursor, existing.string()), 1);
    EXPECT_EQ(fs::file_size(existing), kIconFileBytes);  // replaced, not appended

    // Step 4 is the last of five, and step 5 below is the first one past the end.
    EXPECT_EQ(WriteIconFrameFile(*cursor, 4, (dir / "walk4.ICO").string()), 1);
    EXPECT_EQ(fs::file_size(dir / "walk4.ICO"), kIconFileBytes);
    EXPECT_EQ(WriteIconFrameFile(*cursor, 5, (dir / "walk5.ICO").string()), 0);
    EXPECT_FALSE(fs::exists(dir / "walk5.ICO"));  // no file for a missing step

    // Missing parent folders are not created: the write fails and returns 0.
    EXPECT_EQ(WriteIconFile(*cursor, (dir / "no" / "such" / "a.ico").string()), 0);
    EXPECT_EQ(WriteIconFrameFile(*cursor, 0, (dir / "no" / "a.ico").string()), 0);
    fs::remove_all(dir);
}

}  // namespace
