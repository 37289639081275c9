// Filling and copying rectangles of RGB32 rasters, clipped to both rasters:
// the viewer's FillSolidRect and BitBlt(SRCCOPY).
#pragma once

#include <cstdint>

#include "codecs/raster.h"

namespace peekar {

void FillRect(Raster& target, int x, int y, int width, int height, std::uint32_t colour);

// Copies width x height pixels from (sx, sy) of source to (dx, dy) of target.
void CopyRect(Raster& target, int dx, int dy, const Raster& source, int sx, int sy, int width,
              int height);

// A raster of the given size filled with one colour (empty when either side is not positive).
Raster MakeRaster(int width, int height, std::uint32_t colour);

}  // namespace peekar
