// Raster: the stand-in for a device bitmap and for a device context's
// drawing surface. Pixels are 32-bit 0xFFRRGGBB values, top row first,
// the layout of QImage::Format_RGB32, so the GUI wraps them without copying.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/pixel_allocator.h"

namespace peekar {

// The pixels of a raster. Growing it leaves the new pixels unset (see
// PixelAllocator); give a value (assign, resize with a colour) where one is
// needed.
using RasterPixels = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

// Pixels equal a plain vector that holds the same values.
inline bool operator==(const RasterPixels& a, const std::vector<std::uint32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

struct Raster {
    int width = 0;
    int height = 0;
    RasterPixels pixels;  // width * height, row-major, top-down

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }

    // Makes the raster w x h with its pixels not yet set, for a writer that
    // sets every one. False, and an empty raster, when the memory cannot be
    // had; never throws.
    // A raster of the same pixel count keeps its buffer.
    bool Allocate(int w, int h) noexcept {
        width = height = 0;
        if (w <= 0 || h <= 0) {
            RasterPixels().swap(pixels);
            return false;
        }
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (pixels.size() != n) {
            RasterPixels().swap(pixels);
            try {
                pixels.resize(n);
            } catch (const std::bad_alloc&) {
                return false;
            } catch (const std::length_error&) {
                return false;
            }
        }
        width = w;
        height = h;
        return true;
    }
};

// What a device context tells a decoder about the screen it draws for.
// The display is true-colour; a test hook may switch the palette mode on.
struct DeviceContext {
    bool paletteScreen = false;  // RC_PALETTE in RASTERCAPS
};

}  // namespace peekar
