/*
 * Corrects stored window positions against the current screen size, using arithmetic on the
 * arguments alone.
 */
#include "panel/window_placement.h"

#include <cstdint>

namespace peekar {

WindowCorner PlacePanelCorner(int storedLeft, int storedTop, int screenWidth, int screenHeight) {
    WindowCorner corner{storedLeft, storedTop};
    // On a 1920 x 1080 screen a stored corner of -5, 2000 becomes 960, 0.
    if (corner.x < 0 || corner.x > screenWidth) corner.x = screenWidth / 2;
    if (corner.y < 0 || corner.y > screenHeight) corner.y = 0;
    return corner;
}

WindowRect PlaceViewerRect(const WindowRect& stored, int screenWidth, int screenHeight) {
    // Differences of two stored ints need 33 bits: compute in 64.
    std::int64_t left = stored.left, top = stored.top, right = stored.right, bottom = stored.bottom;
    const std::int64_t width = screenWidth, height = screenHeight;
    if (right - left <= 0 || bottom - top <= 0) left = top = right = bottom = 0;
    // The corner is settled before the size, because the size is measured from the corrected
    // edges. On 1920 x 1080, stored edges 2000, 100, 2500, 400 get left 0; the width is then 2500,
    // too large, so right becomes 960, while bottom stays 400.
    if (top < 0 || top > height) top = 0;
    if (left < 0 || left > width) left = 0;
    if (right - left <= 0 || right - left > width) right = left + width / 2;
    if (bottom - top <= 0 || bottom - top > height) bottom = top + height / 2;
    // Every edge now lies within twice the screen's size.
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

}  // namespace peekar
