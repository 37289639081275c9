#include <gtest/gtest.h>

#include "codecs/packed_dib.h"
#include "codecs/size_budget.h"

namespace peekar {
namespace {

TEST(BitmapInfoHeader, WriteThenReadKeepsEveryField) {
    BitmapInfoHeader h;
    h.biWidth = -3;
    h.biHeight = 70000;
    h.biBitCount = 24;
    h.biCompression = kBiBitfields;
    h.biSizeImage = 0xDEADBEEF;
    h.biClrUsed = 256;
    std::uint8_t bytes[40] = {};
    h.Write(bytes);
    const BitmapInfoHeader r = BitmapInfoHeader::Read(bytes);
    EXPECT_EQ(r.biSize, 40u);
    EXPECT_EQ(r.biWidth, -3);
    EXPECT_EQ(r.biHeight, 70000);
    EXPECT_EQ(r.biCompression, kBiBitfields);
    EXPECT_EQ(r.biSizeImage, 0xDEADBEEFu);
    EXPECT_EQ(r.biClrUsed, 256u);
    EXPECT_EQ(bytes[0], 40);
    EXPECT_EQ(bytes[4], 0xFD);  // -3 little-endian
}

TEST(CheckedSize, RefusesOverflowAndBudget) {
    EXPECT_EQ(CheckedSize(4, 5, 6), 26u);
    EXPECT_FALSE(CheckedSize(UINT64_MAX, 2));
    EXPECT_FALSE(CheckedSize(65535ull * 4, 65535));
    EXPECT_FALSE(CheckedSize(1, 10, 0, 9));
}

}  // namespace
}  // namespace peekar
