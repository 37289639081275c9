// ZeroedBytes over the sizes that take each of its paths (calloc, a mapping
// with all pages at once, a large-page mapping): zero, writable to the last
// byte, zero again when made anew, and handed over whole by a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/zeroed_bytes.h"

namespace peekar {
namespace {

constexpr std::size_t kMiB = 1u << 20;

TEST(ZeroedBytes, EverySizeStartsZeroAndIsWritableToTheEnd) {
    const std::size_t sizes[] = {1, 4095, kMiB - 1, kMiB, 3 * kMiB + 5, 4 * kMiB, 9 * kMiB + 7};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        ZeroedBytes b;
        ASSERT_TRUE(b.Allocate(size));
        ASSERT_EQ(b.size(), size);
        ASSERT_NE(b.data(), nullptr);
        EXPECT_FALSE(b.empty());
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; }));
        b.data()[0] = 1;
        b.data()[size - 1] = 2;
        EXPECT_EQ(b.end() - b.begin(), static_cast<std::ptrdiff_t>(size));
        // A new buffer of the same size is zero again, not the old one.
        ASSERT_TRUE(b.Allocate(size));
        EXPECT_EQ(b.data()[0], 0);
        EXPECT_EQ(b.data()[size - 1], 0);
    }
}

TEST(ZeroedBytes, EmptyAndMoved) {
    ZeroedBytes none;
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.Allocate(0));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());

    for (const std::size_t size : {std::size_t{100}, 5 * kMiB}) {
        SCOPED_TRACE(size);
        ZeroedBytes a;
        ASSERT_TRUE(a.Allocate(size));
        a.data()[size - 1] = 7;
        ZeroedBytes b(std::move(a));
        EXPECT_TRUE(a.empty());
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(b.data()[size - 1], 7);
        ZeroedBytes c;
        ASSERT_TRUE(c.Allocate(10));
        c = std::move(b);
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(c.data()[size - 1], 7);
    }
}

}  // namespace
}  // namespace peekar
