/*
 * Fills, copies and creates rasters stored as consecutive rows of 32-bit pixels, so `pixels` must
 * hold width x height values. Rectangles are clipped before pixels are written, and one that
 * misses the raster draws nothing.
 */
#include "viewer/raster_blit.h"

#include <algorithm>
#include <cstddef>

namespace peekar {

void FillRect(Raster& target, int x, int y, int width, int height, std::uint32_t colour) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // Added as long long, since x + width may not fit in an int.
    const int right = std::min<long long>(static_cast<long long>(x) + width, target.width);
    const int bottom = std::min<long long>(static_cast<long long>(y) + height, target.height);
    for (int row = top; row < bottom; ++row) {
        std::uint32_t* line = target.pixels.data() + static_cast<std::size_t>(row) * target.width;
        // With x -10 and width 5, left is 0 and right -5; the max makes that an empty range
        // instead of a reversed one.
        std::fill(line + left, line + std::max(left, right), colour);
    }
}

void CopyRect(Raster& target, int dx, int dy, const Raster& source, int sx, int sy, int width,
              int height) {
    if (width <= 0 || height <= 0) return;
    // Clip against the source, then the target, moving both origins together.
    long long w = width, h = height;
    long long srcX = sx, srcY = sy, dstX = dx, dstY = dy;
    // Cuts off the part below zero and moves the other origin by as much: sx -3, dx 5 and width 10
    // become 0, 8 and 7.
    auto clipLow = [&](long long& a, long long& b, long long& extent) {
        if (a < 0) { b -= a; extent += a; a = 0; }
    };
    clipLow(srcX, dstX, w);
    clipLow(srcY, dstY, h);
    clipLow(dstX, srcX, w);
    clipLow(dstY, srcY, h);
    w = std::min({w, source.width - srcX, target.width - dstX});
    h = std::min({h, source.height - srcY, target.height - dstY});
    if (w <= 0 || h <= 0) return;
    for (long long row = 0; row < h; ++row) {
        const std::uint32_t* from =
            source.pixels.data() + static_cast<std::size_t>(srcY + row) * source.width + srcX;
        std::uint32_t* to =
            target.pixels.data() + static_cast<std::size_t>(dstY + row) * target.width + dstX;
        std::copy(from, from + w, to);
    }
}

Raster MakeRaster(int width, int height, std::uint32_t colour) {
    Raster raster;
    if (width <= 0 || height <= 0) return raster;
    raster.width = width;
    raster.height = height;
    raster.pixels.assign(static_cast<std::size_t>(width) * height, colour);
    return raster;
}

}  // namespace peekar
