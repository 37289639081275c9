// Where the panel and the viewer open from their stored positions: the
// pull-back rules for each edge, and stored values at the ends of the int
// range (this test is built with the undefined-behaviour sanitizer, which
// stops it at the first signed overflow).
#include "panel/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

using namespace peekar;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

}  // namespace

TEST(PanelCorner, PulledBackOntoTheScreen) {
    struct Case {
        int left, top;
        WindowCorner expected;
    };
    const Case cases[] = {
        {-1, -1, {512, 0}},  // first run
        {10, 20, {10, 20}},
        {0, 0, {0, 0}},
        {kWidth, kHeight, {kWidth, kHeight}},  // on the last column and row: kept
        {5000, 5, {512, 5}},
        {5, kHeight + 1, {5, 0}},
        {INT_MIN, INT_MIN, {512, 0}},
        {INT_MAX, INT_MAX, {512, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        EXPECT_EQ(PlacePanelCorner(c.left, c.top, kWidth, kHeight), c.expected);
    }
}

TEST(ViewerRect, PulledBackOntoTheScreen) {
    struct Case {
        const char* what;
        WindowRect stored;
        WindowRect expected;
    };
    const Case cases[] = {
        {"first run", {0, 0, 0, 0}, {0, 0, 512, 384}},
        {"kept", {30, 40, 330, 240}, {30, 40, 330, 240}},
        {"no height", {30, 40, 330, 40}, {0, 0, 512, 384}},
        {"wider than the screen", {30, 40, 30 + kWidth + 10, 140}, {30, 40, 542, 140}},
        {"taller than the screen", {30, 40, 130, 40 + kHeight + 1}, {30, 40, 130, 424}},
        {"above the screen: the bottom edge stays", {30, -50, 130, 50}, {30, 0, 130, 50}},
        {"left of the screen: the right edge stays", {-70, 10, 30, 110}, {0, 10, 30, 110}},
        {"right of the screen", {kWidth + 5, 10, kWidth + 105, 110}, {0, 10, 512, 110}},
        {"below the screen, nothing left above", {10, kHeight + 5, 110, kHeight + 55}, {10, 0, 110, 384}},
        // Stored ints at the ends of their range: the differences need 33 bits.
        {"widest possible", {INT_MIN, 10, INT_MAX, 110}, {0, 10, 512, 110}},
        {"tallest possible", {10, INT_MIN, 110, INT_MAX}, {10, 0, 110, 384}},
        {"left at the minimum, right on the screen", {INT_MIN, 10, 100, 110}, {0, 10, 100, 110}},
        {"right at the maximum, left on the screen", {100, 10, INT_MAX, 110}, {100, 10, 612, 110}},
        {"reversed over the whole range", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {0, 0, 512, 384}},
        {"every edge at the minimum", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 0, 512, 384}},
        {"every edge at the maximum", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 0, 512, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowRect r = PlaceViewerRect(c.stored, kWidth, kHeight);
        EXPECT_EQ(r, c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // Whatever was stored, the window starts on the screen with a size.
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.left, kWidth);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.top, kHeight);
        EXPECT_GT(r.width(), 0);
        EXPECT_LE(r.width(), kWidth);
        EXPECT_GT(r.height(), 0);
        EXPECT_LE(r.height(), kHeight);
    }
}
