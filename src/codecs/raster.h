// Raster: the stand-in for a device bitmap and for a device context's
// drawing surface. Pixels are 32-bit 0xFFRRGGBB values, top row first,
// the layout of QImage::Format_RGB32, so the GUI wraps them without copying.
#pragma once

#include <cstdint>
#include <vector>

namespace peekar {

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, row-major, top-down

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What a device context tells a decoder about the screen it draws for.
// The display is true-colour; a test hook may switch the palette mode on.
struct DeviceContext {
    bool paletteScreen = false;  // RC_PALETTE in RASTERCAPS
};

}  // namespace peekar
