// The DIB rasteriser: hand-built DIBs for each format rule, then the BMP
// Suite's good files against their reference renderings.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/bmp_file.h"
#include "codecs/byte_reader.h"
#include "codecs/dib_raster.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// These colours carry an alpha byte of 0xFF because the tests compare pixels as whole 0xAARRGGBB
// words, and drawn pixels are expected to be opaque.
constexpr std::uint32_t K = 0xFF000000;  // black
constexpr std::uint32_t R = 0xFFFF0000;
constexpr std::uint32_t G = 0xFF00FF00;
constexpr std::uint32_t B = 0xFF0000FF;
constexpr std::uint32_t W = 0xFFFFFFFF;

// Low byte first, as a DIB stores its numbers: 0x7C00 becomes 00 7C.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A 40-byte (or longer, zero-extended) info header.
Bytes InfoHeader(int w, int h, int bits, std::uint32_t compression = kBiRgb,
                 std::uint32_t clrUsed = 0, std::uint32_t size = 40) {
    Bytes b;
    Put32(b, size);
    Put32(b, static_cast<std::uint32_t>(w));
    // A negative height marks a top-down DIB and is stored in two's complement, so -2 goes in as
    // 0xFFFFFFFE.
    Put32(b, static_cast<std::uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<std::uint16_t>(bits));
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, clrUsed);
    Put32(b, 0);
    // The fields above fill exactly 40 bytes, so the default size changes nothing. A size of 108
    // appends 68 zero bytes, which is where the V4 case then puts its masks; a size below 40 would
    // cut fields off.
    b.resize(size, 0);
    return b;
}

// Table: red, green, blue, white (as RGBQUADs).
Bytes WithTable(Bytes info, int entries = 4) {
    // Put32 turns 0xFF0000 into 00 00 FF 00, the blue, green, red, reserved order of an RGBQUAD.
    const std::uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // The header's clrUsed is not adjusted here. Left at 0, it declares the full table for the
    // depth, 256 colours for 8 bits, even when only four follow.
    for (int i = 0; i < entries; ++i) Put32(info, colours[i % 4]);
    return info;
}

std::vector<std::uint32_t> Rasterise(const Bytes& info, const Bytes& bits, bool* ok = nullptr) {
    Raster r;
    const bool made = RasteriseDib(ByteSpan(info.data(), info.size()),
                                   ByteSpan(bits.data(), bits.size()), r);
    if (ok) *ok = made;
    // A refused DIB gives an empty list, the same value FormatCase::expected uses to mean a
    // refusal.
    if (!made) return {};
    return {r.pixels.begin(), r.pixels.end()};
}

struct FormatCase {
    const char* name;
    Bytes info;
    Bytes bits;
    std::vector<std::uint32_t> expected;  // top row first; empty: refused
};

std::vector<FormatCase> FormatCases() {
    Bytes core = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0};  // 2x2, 1 bit
    // A core header has 16-bit sizes and a table of three-byte entries, blue first, with no
    // reserved byte. One bit per pixel needs just these two entries.
    for (std::uint8_t c : {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}) core.push_back(c);  // red, white triples
    Bytes v4 = InfoHeader(2, 1, 16, kBiBitfields, 0, 108);
    // Masks inside a V4 header: 5-6-5.
    PutLe32(v4.data() + 40, 0xF800);
    PutLe32(v4.data() + 44, 0x07E0);
    PutLe32(v4.data() + 48, 0x001F);
    // The declared size stays 40, so the masks appended next follow the header instead of lying
    // inside it as in the V4 case.
    Bytes bf40 = InfoHeader(2, 1, 32, kBiBitfields);
    for (std::uint32_t m : {0x000000FFu, 0x0000FF00u, 0x00FF0000u}) Put32(bf40, m);  // R in the low byte
    // The RLE8 case starts with the bottom row: 2,1 draws two greens, the delta 0,2,1,0 skips one
    // pixel and leaves it black, and 3,2 has room for just one blue, giving G G K B. After the end
    // of line, 0,3 copies indexes 0, 3, 0 literally, with a pad byte to keep the stream even,
    // giving R W R K. The end of bitmap leaves the top row black. In the short-data case a row
    // takes 8 bytes (6 padded), so 11 bytes hold the bottom row and one pixel of the middle one.
    return {
        {"8-bit bottom-up rows, padded to 4", WithTable(InfoHeader(3, 2, 8)),
         {0, 1, 2, 0xAA, 3, 3, 3, 0xAA}, {W, W, W, R, G, B}},
        {"8-bit top-down", WithTable(InfoHeader(3, -2, 8)),
         {0, 1, 2, 0, 3, 3, 3, 0}, {R, G, B, W, W, W}},
        {"index past biClrUsed is black", WithTable(InfoHeader(4, 1, 8, kBiRgb, 2), 2),
         {0, 1, 2, 255}, {R, G, K, K}},
        {"1-bit, most significant bit first", WithTable(InfoHeader(9, 1, 1), 2),
         {0x5A, 0x80, 0, 0}, {R, G, R, G, G, R, G, R, G}},
        {"4-bit, high nibble first", WithTable(InfoHeader(3, 1, 4)), {0x12, 0x30, 0, 0}, {G, B, W}},
        {"24-bit, blue green red", InfoHeader(2, 1, 24), {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}, {B, R}},
        {"16-bit default 5-5-5", InfoHeader(2, 1, 16), {0x00, 0x7C, 0xFF, 0x7F}, {R, W}},
        {"16-bit masks in a V4 header", v4, {0x00, 0xF8, 0xE0, 0x07}, {R, G}},
        {"32-bit masks after a 40-byte header", bf40, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0}, {R, B}},
        {"32-bit default 8-8-8, top byte ignored", InfoHeader(1, 1, 32), {1, 2, 3, 0x99}, {0xFF030201}},
        {"core header with RGB triples", core, {0x80, 0, 0, 0, 0x40, 0, 0, 0}, {R, W, W, R}},
        {"short data: missing rows and pixels black", WithTable(InfoHeader(2, 3, 24)),
         {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {K, K, B, K, R, R}},
        {"RLE8 runs, delta hole, end of line, end of bitmap",
         WithTable(InfoHeader(4, 3, 8, kBiRle8)),
         {2, 1, 0, 2, 1, 0, 3, 2, 0, 0, 0, 3, 0, 3, 0, 0, 0, 1},
         {K, K, K, K, R, W, R, K, G, G, K, B}},
        {"RLE4 run and absolute run", WithTable(InfoHeader(6, 1, 4, kBiRle4)),
         {3, 0x01, 0, 3, 0x23, 0x10, 0, 1}, {R, G, R, B, W, G}},
        {"RLE8 run longer than the row is clipped", WithTable(InfoHeader(2, 2, 8, kBiRle8)),
         {5, 2, 0, 0, 1, 3, 0, 1}, {W, K, B, B}},
        {"2 bits per pixel refused", WithTable(InfoHeader(1, 1, 2)), {0, 0, 0, 0}, {}},
        {"top-down RLE refused", WithTable(InfoHeader(1, -1, 8, kBiRle8)), {0, 1}, {}},
        {"bitfields on 24 bits refused", InfoHeader(1, 1, 24, kBiBitfields), {0, 0, 0, 0}, {}},
        {"JPEG compression refused", InfoHeader(1, 1, 24, 4), {0, 0, 0, 0}, {}},
        {"zero width refused", InfoHeader(0, 1, 24), {}, {}},
        {"zero height refused", InfoHeader(1, 0, 24), {}, {}},
        {"header size beyond the bytes refused", InfoHeader(1, 1, 24, kBiRgb, 0, 40), {0, 0, 0, 0}, {}},
        {"over the memory budget refused", InfoHeader(100000, 100000, 8), {}, {}},
    };
}

TEST(RasteriseDib, DrawsEachFormatAsTheDisplayWould) {
    for (FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        // InfoHeader makes the declared size and the real length agree, so this one mismatch is
        // patched in afterwards: the header claims 41 bytes where 40 exist.
        if (std::string(c.name) == "header size beyond the bytes refused") {
            PutLe32(c.info.data(), 41);
        }
        bool ok = false;
        const std::vector<std::uint32_t> got = Rasterise(c.info, c.bits, &ok);
        // No accepted case has an empty picture, so an empty list can stand for a refusal. The
        // flag is checked as well as the pixels, so a DIB accepted with no pixels would still
        // fail.
        EXPECT_EQ(ok, !c.expected.empty());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(RasteriseDib, Large16BitPicturesDrawLikeSmallOnes) {
    // Every 16-bit value once, in a 256 x 256 picture (drawn through a table
    // of all values) and row by row as 256 x 1 pictures (drawn pixel by pixel).
    Bytes bits;
    // The value equals its position: row y holds 256 * y to 256 * y + 255. A row is 512 bytes,
    // already a multiple of 4, so the data needs no padding.
    for (std::uint32_t v = 0; v < 65536; ++v) Put16(bits, static_cast<std::uint16_t>(v));
    Bytes bf = InfoHeader(256, 256, 16, kBiBitfields);
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(bf, m);
    Bytes bfRow = InfoHeader(256, 1, 16, kBiBitfields);
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(bfRow, m);
    // Each pair holds the whole picture and the one-row header of the same pixel format: first the
    // default 5-5-5, top-down, then 5-6-5 masks, bottom-up.
    const std::pair<Bytes, Bytes> headers[] = {{InfoHeader(256, -256, 16), InfoHeader(256, 1, 16)},
                                               {bf, bfRow}};
    for (const auto& [whole, row] : headers) {
        const std::vector<std::uint32_t> all = Rasterise(whole, bits);
        // The loop below indexes into all 65536 pixels, so a refused or short picture has to stop
        // the test here.
        ASSERT_EQ(all.size(), 65536u);
        for (int y = 0; y < 256; ++y) {
            const Bytes rowBits(bits.begin() + 512 * y, bits.begin() + 512 * (y + 1));
            const std::vector<std::uint32_t> one = Rasterise(row, rowBits);
            // The top-down whole picture has row y at the top; the bitfields one is bottom-up.
            const int at = whole == bf ? 255 - y : y;
            ASSERT_TRUE(std::equal(one.begin(), one.end(), all.begin() + 256 * at)) << y;
        }
        // 0xFFFF is the last pixel of stored row 255. Top-down, that is index 255 * 256 + 255 =
        // 65535; bottom-up, the row is drawn at the top, so the index is 255.
        EXPECT_EQ(all[whole == bf ? 255 : 65535], 0xFFFFFFFFu);  // value 0xFFFF
    }
}

TEST(RasteriseDib, LeavesTheOutputUntouchedWhenRefused) {
    Raster r;
    r.width = 1;
    r.height = 1;
    r.pixels = {0xFF123456};
    // 64 bits per pixel is not a depth the rasteriser takes. The pixel set above serves as a
    // marker that must survive the failed call.
    const Bytes info = InfoHeader(1, 1, 64);
    EXPECT_FALSE(RasteriseDib(ByteSpan(info.data(), info.size()), {}, r));
    EXPECT_EQ(r.pixels, RasterPixels{0xFF123456});
}

TEST(RasterisePackedDib, FindsThePixelsAfterMasksAndTable) {
    struct Case {
        const char* name;
        Bytes head;
        Bytes bits;
        std::vector<std::uint32_t> expected;
    };
    Bytes bf40 = InfoHeader(1, 1, 16, kBiBitfields);
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(bf40, m);
    // The pixels start at a different sum in each layout: 40 + 3 * 4 = 52 with the short table, 40
    // + 12 = 52 with the masks, and 40 + 2 * 4 = 48 for 24 bits, where the table colours nothing
    // but still has to be skipped.
    const std::vector<Case> cases = {
        {"8-bit with a 3-entry table", WithTable(InfoHeader(2, 1, 8, kBiRgb, 3), 3), {1, 2, 0, 0},
         {G, B}},
        {"16-bit masks after the header", bf40, {0x1F, 0x00, 0, 0}, {B}},
        {"24-bit with an unused table of 2", WithTable(InfoHeader(1, 1, 24, kBiRgb, 2), 2),
         {0xFF, 0, 0, 0}, {B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packed = c.head;
        packed.insert(packed.end(), c.bits.begin(), c.bits.end());
        Raster r;
        ASSERT_TRUE(RasterisePackedDib(ByteSpan(packed.data(), packed.size()), r));
        EXPECT_EQ(std::vector<std::uint32_t>(r.pixels.begin(), r.pixels.end()), c.expected);
        // The head is all that precedes the pixels, so its length is the offset wanted.
        EXPECT_EQ(PackedDibPixelOffset(ByteSpan(packed.data(), packed.size())), c.head.size());
    }
    // With clrUsed 0 an 8-bit DIB declares 256 entries, or 1024 bytes, but only 400 follow, so the
    // pixel offset would lie past the end of the block.
    const Bytes truncated = WithTable(InfoHeader(1, 1, 8), 100);  // table of 256 declared
    Raster r;
    EXPECT_FALSE(RasterisePackedDib(ByteSpan(truncated.data(), truncated.size()), r));
}

// ---- BMP Suite -------------------------------------------------------------

const fs::path kSuite = fs::path(PEEKAR_CORPUS_DIR) / "bmp" / "bmpsuite-2.8";

// Reference rendering as 0xFFRRGGBB, composited on nothing (alpha ignored).
bool LoadPng(const fs::path& p, Raster& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng checks this field, so it has to be set before the first call on the zeroed struct.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
    // BGRA bytes read as a 32-bit word on a little-endian machine give 0xAARRGGBB, the layout of
    // the raster's pixels.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, which matches the buffer of width * height
    // words. The output is filled only after this succeeds.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    for (std::uint32_t& px : pixels) px |= 0xFF000000;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(pixels.begin(), pixels.end());
    return true;
}

// Loads a BMP file the way the viewer does and returns what it shows.
bool Show(const fs::path& p, Raster& out) {
    DeviceContext dc;
    Palette palette;
    // Only a result of 1 counts as shown.
    return ReadBmpFile(p.string(), &out, &dc, &palette, 0, nullptr, nullptr) == 1;
}

TEST(BmpSuite, GoodFilesMatchTheirReferenceRenderings) {
    if (!fs::exists(kSuite)) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kSuite;
    // Left is the file, right its reference. Files that store the same picture differently share
    // one, so pal8rle and pal8topdown must both come out as pal8.
    const std::pair<const char*, const char*> cases[] = {
        {"pal1", "pal1"},         {"pal1wb", "pal1"},         {"pal1bg", "pal1bg"},
        {"pal4", "pal4"},         {"pal4gs", "pal4gs"},       {"pal4rle", "pal4"},
        {"pal8", "pal8"},         {"pal8-0", "pal8"},         {"pal8gs", "pal8gs"},
        {"pal8rle", "pal8"},      {"pal8w126", "pal8w126"},   {"pal8w125", "pal8w125"},
        {"pal8w124", "pal8w124"}, {"pal8topdown", "pal8"},    {"pal8nonsquare", "pal8nonsquare-e"},
        {"pal8os2", "pal8"},      {"pal8v4", "pal8"},         {"pal8v5", "pal8"},
        {"rgb16", "rgb16"},       {"rgb16bfdef", "rgb16"},    {"rgb16-565", "rgb16-565"},
        {"rgb16-565pal", "rgb16-565"}, {"rgb24", "rgb24"},    {"rgb24pal", "rgb24"},
        {"rgb32", "rgb24"},       {"rgb32bfdef", "rgb24"},    {"rgb32bf", "rgb24"},
    };
    int checked = 0;
    for (const auto& [bmp, png] : cases) {
        SCOPED_TRACE(bmp);
        Raster shown, reference;
        ASSERT_TRUE(Show(kSuite / "g" / (std::string(bmp) + ".bmp"), shown));
        ASSERT_TRUE(LoadPng(kSuite / "html" / (std::string(png) + ".png"), reference));
        // Equal sizes are required first, because the loop below uses one index for both pixel
        // arrays.
        ASSERT_EQ(shown.width, reference.width);
        ASSERT_EQ(shown.height, reference.height);
        int differing = 0;
        for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
            if (shown.pixels[i] != reference.pixels[i]) {
                // Only the first difference is printed, while the count goes on, so a wholly wrong
                // picture does not flood the log.
                if (differing++ == 0) {
                    ADD_FAILURE() << "first difference at pixel " << i << ": " << std::hex
                                  << shown.pixels[i] << " vs " << reference.pixels[i];
                }
            }
        }
        EXPECT_EQ(differing, 0);
        ++checked;
    }
    // Every good file of the suite is in the table above.
    int present = 0;
    // The comparison adds 1 for each .bmp file. The names in the table are distinct and each was
    // loaded from this folder, so equal counts mean that none was left out.
    for (const auto& e : fs::directory_iterator(kSuite / "g")) present += e.path().extension() == ".bmp";
    EXPECT_EQ(present, checked);
}

}  // namespace
}  // namespace peekar
