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

TEST(PictureBudget, IsAQuarterOfMemoryWithA512MegabyteFloor) {
    constexpr std::uint64_t kMb = 1024ull * 1024;
    struct Case {
        std::uint64_t physical;
        std::uint64_t budget;
    };
    const Case cases[] = {
        {0, 512 * kMb},                 // the system does not say
        {1024 * kMb, 512 * kMb},        // small machine: the floor
        {2048 * kMb, 512 * kMb},        // a quarter equals the floor
        {2048 * kMb + 4, 512 * kMb + 1},
        {8192 * kMb, 2048 * kMb},       // a 200-megapixel picture fits
        {UINT64_MAX, UINT64_MAX / 4},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureBudgetFor(c.physical), c.budget) << c.physical;
    EXPECT_EQ(kPictureBudgetBytes, PictureBudgetFor(PhysicalMemoryBytes()));
    EXPECT_GT(PhysicalMemoryBytes(), 0u);
    // 200 MP as 24-bit rows fits the budget of an 8 GB machine, not the floor.
    const std::uint64_t rows = 3ull * 20000;
    EXPECT_TRUE(CheckedSize(rows, 10000, 0, PictureBudgetFor(8192 * kMb)));
    EXPECT_FALSE(CheckedSize(rows, 10000, 0, kPictureBudgetFloorBytes));
}

}  // namespace
}  // namespace peekar
