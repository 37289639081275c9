// Saving an icon or one frame of a cursor as an icon file of one fixed kind:
// one 32 x 32 image, 16 colours, 766 bytes. The icon is drawn once on white
// and once on black to tell transparent pixels from opaque ones.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/icon_image.h"
#include "codecs/raster.h"

namespace peekar {

inline constexpr std::size_t kIconFileBytes = 766;

// The file from the two renderings (each 32 x 32): a pixel white on white
// and black on black is transparent (entry 15, mask bit 1); any other pixel
// is opaque with its colour on white. Colours take entries 0 to 14 in the
// order first met, bottom row first; later new colours use entry 0.
std::vector<std::uint8_t> MakeIconFileBytes(const Raster& onWhite, const Raster& onBlack);

// The file of an icon drawn with DrawIcon (its results are not examined).
std::vector<std::uint8_t> IconFileBytes(const Icon& icon);

// The file of frame `step` drawn with DrawIconEx at 32 x 32; false (out
// untouched) when that step does not draw.
bool IconFrameFileBytes(const Icon& icon, int step, std::vector<std::uint8_t>& out);

}  // namespace peekar
