// The decoder's output stage: buffer layout, the BMP files and packed DIBs
// it makes from a tiny picture, with and without reduction.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/colour_reducer.h"
#include "codecs/dib_output.h"
#include "codecs/size_budget.h"
#include "files/bmp_files.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened gives an empty vector, so callers assert the size before they index
// into the result.
Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns one path in the temporary folder. The process id keeps parallel runs apart, and removing
// the file at both ends means a leftover from an aborted run can't pass for fresh output.
struct TempFile {
    fs::path path;
    explicit TempFile(const char* name)
        : path(fs::temp_directory_path() /
               ("peekar-dibout-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove(path);
    }
    ~TempFile() { fs::remove(path); }
};

TEST(PrepareDib, StridesSizesAndHeader) {
    struct Case {
        std::uint16_t width, height;
        std::uint16_t stride24, stride8;
    };
    // Strides round up to a multiple of 4: width 5 takes 15 bytes, padded to 16, in 24-bit form
    // and 5, padded to 8, in 8-bit form. Width 21844 gives 65532, the largest such multiple that
    // 16 bits hold.
    const Case cases[] = {{3, 2, 12, 4}, {4, 1, 12, 4}, {1, 3, 4, 4}, {5, 1, 16, 8}, {21844, 1, 65532, 21844}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        DibOutput out;
        ASSERT_TRUE(PrepareDib24(out, c.width, c.height));
        ASSERT_TRUE(PrepareDib8(out, c.width, c.height));
        EXPECT_EQ(out.stride24, c.stride24);
        EXPECT_EQ(out.size24, std::uint32_t{c.stride24} * c.height);
        EXPECT_EQ(Bytes(out.pixels24.begin(), out.pixels24.end()), Bytes(out.size24, 0));
        EXPECT_EQ(out.stride8, c.stride8);
        EXPECT_EQ(out.pixels8, Bytes(std::size_t{c.stride8} * c.height, 0));
        // 1064 bytes are a 40-byte info header plus 256 colour entries of 4 bytes, still all zero
        // at this stage.
        EXPECT_EQ(out.header8, Bytes(1064, 0));
        EXPECT_EQ(out.header24.biSize, 40u);
        EXPECT_EQ(out.header24.biWidth, c.width);
        EXPECT_EQ(out.header24.biHeight, c.height);
        EXPECT_EQ(out.header24.biBitCount, 24);
        EXPECT_EQ(out.header24.biSizeImage, out.size24);
        ReleaseDibOutput(out);
        EXPECT_TRUE(out.pixels24.empty());
        EXPECT_TRUE(out.header8.empty());
    }
}

TEST(PrepareDib, RefusesStridesBeyond16BitsAndPicturesOverBudget) {
    DibOutput out;
    EXPECT_FALSE(PrepareDib24(out, 21845, 1));  // 3 x 21845 rounds up to 65536
    EXPECT_TRUE(PrepareDib24(out, 16000, 1));
    EXPECT_FALSE(PrepareDib8(out, 65533, 1));   // rounds up to 65536
    // 3.9 GB of rows: over the budget of a machine with less than 16 GB.
    const ScopedPictureBudget budget(kPictureBudgetFloorBytes * 8);
    // The stride of 60000 and the height both fit 16 bits, so here the refusal comes from the
    // budget, not from the stride limit.
    EXPECT_FALSE(PrepareDib24(out, 20000, 65535));
}

// A 3 x 2 picture: bottom row red, green, blue; top row white.
void Paint(DibOutput& out) {
    // Pixels are stored blue, green, red, so {0, 0, 255} is red; row 0 is the bottom of the
    // picture.
    const std::uint8_t rows[2][9] = {{0, 0, 255, 0, 255, 0, 255, 0, 0},
                                     {255, 255, 255, 255, 255, 255, 255, 255, 255}};
    for (int y = 0; y < 2; ++y) {
        // Copies 9 of the 12 bytes in each row and leaves the 3 padding bytes zero. PrepareDib24
        // must have sized the buffer for 3 x 2 first.
        std::copy(rows[y], rows[y] + 9, out.pixels24.begin() + y * out.stride24);
    }
}

TEST(FinishDib24, WritesFileBitmapAndPackedDib) {
    DibOutput out;
    ASSERT_TRUE(PrepareDib24(out, 3, 2));
    Paint(out);
    TempFile file("24.bmp");
    BmpFileCopy copy(file.path.string());
    DeviceContext dc;
    Raster bitmap;
    Palette palette;
    PackedDib packed;
    FinishDib24(out, &dc, &bitmap, &palette, &copy, &packed);

    const Bytes bytes = ReadFile(file.path);
    // 54 is the 14-byte file header plus the 40-byte info header; 24 is two rows of 12 bytes.
    ASSERT_EQ(bytes.size(), 54u + 24u);
    EXPECT_EQ(Le16(&bytes[0]), 0x4D42);
    EXPECT_EQ(Le32(&bytes[2]), 78u);
    EXPECT_EQ(Le32(&bytes[6]), 0u);  // both reserved words
    EXPECT_EQ(Le32(&bytes[10]), 54u);
    const BitmapInfoHeader h = BitmapInfoHeader::Read(&bytes[14]);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, kBiRgb);
    EXPECT_EQ(h.biSizeImage, 24u);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_TRUE(std::equal(out.pixels24.begin(), out.pixels24.end(), bytes.begin() + 54));
    // The packed DIB equals the file without its 14-byte file header.
    EXPECT_EQ(packed.bytes, Bytes(bytes.begin() + 14, bytes.end()));

    EXPECT_TRUE(palette.halftone);
    ASSERT_EQ(bitmap.width, 3);
    ASSERT_EQ(bitmap.height, 2);
    // The raster runs top-down, so the white row comes first, and its pixels are opaque 0xAARRGGBB
    // values.
    EXPECT_EQ(bitmap.pixels, (RasterPixels{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                         0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
}

TEST(FinishDib8, WritesReducedFileWithZeroColourCounts) {
    DibOutput out;
    ASSERT_TRUE(PrepareDib24(out, 3, 2));
    ASSERT_TRUE(PrepareDib8(out, 3, 2));
    Paint(out);
    // The reducer is shared between tests, so it is reset here to keep colours counted for an
    // earlier picture out of this palette.
    TheColourReducer().Reset(1);
    TempFile file("8.bmp");
    BmpFileCopy copy(file.path.string());
    DeviceContext dc;
    Raster bitmap;
    Palette palette;
    PackedDib packed;
    FinishDib8(out, &dc, &bitmap, &palette, &copy, &packed);

    const Bytes bytes = ReadFile(file.path);
    // 1078 is 14 + 40 + 256 x 4 bytes of headers and colour table; the 8 are two rows of 3 indices
    // and 1 padding byte.
    ASSERT_EQ(bytes.size(), 1078u + 8u);
    EXPECT_EQ(Le32(&bytes[2]), 1086u);
    EXPECT_EQ(Le32(&bytes[10]), 1078u);
    const BitmapInfoHeader h = BitmapInfoHeader::Read(&bytes[14]);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biSizeImage, 8u);
    // In a BMP header, zero colours used at 8 bits means the full table of 256.
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);
    // Pure red, green, blue and white share their 5-bit cells with system
    // colours 13..19 (entries 249, 250, 252, 255) and map there.
    const Bytes pixels(bytes.begin() + 1078, bytes.end());
    EXPECT_EQ(pixels, (Bytes{249, 250, 252, 0, 255, 255, 255, 0}));
    // Table entries are blue, green, red, reserved. Entry 249 holds red as 248 because the
    // reduction clears the low three bits of 255.
    const std::uint8_t* red = &bytes[54 + 4 * 249];
    EXPECT_EQ(Bytes(red, red + 4), (Bytes{0, 0, 248, 0}));
    EXPECT_EQ(packed.bytes, Bytes(bytes.begin() + 14, bytes.end()));
    EXPECT_EQ(palette.entries.size(), 256u);
    EXPECT_EQ(bitmap.pixels, (RasterPixels{0xFFF8F8F8, 0xFFF8F8F8, 0xFFF8F8F8,
                                                         0xFFF80000, 0xFF00F800, 0xFF0000F8}));
}

TEST(FinishDib8, DoesNothingWithoutItsBuffers) {
    DibOutput out;
    ASSERT_TRUE(PrepareDib24(out, 2, 2));  // no 8-bit buffers
    TempFile file("none.bmp");
    BmpFileCopy copy(file.path.string());
    PackedDib packed;
    // The copy and the packed DIB are still passed, so any output made despite the absent 8-bit
    // buffers would show up below.
    FinishDib8(out, nullptr, nullptr, nullptr, &copy, &packed);
    EXPECT_FALSE(fs::exists(file.path));
    EXPECT_TRUE(packed.empty());
}

}  // namespace
}  // namespace peekar
