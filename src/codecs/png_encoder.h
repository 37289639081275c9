// Encoding 32-bit pixels with alpha as a PNG file's bytes, through libpng
// (loaded on first use).
#pragma once

#include <cstdint>
#include <vector>

namespace peekar {

// Encodes width x height 0xAARRGGBB pixels, top row first, as an RGBA PNG.
// False when libpng cannot be loaded or the encoding fails; `out` is then
// unspecified.
bool EncodePng(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out);

}  // namespace peekar
