// Drawing icons onto a raster the way the screen does: masked images by the
// AND mask then the XOR image, 32-bit and PNG images blended by their alpha.
#include "codecs/icon_bitmap.h"
#include "codecs/icon_image.h"

namespace peekar {
namespace {

// Mixes each channel by the source alpha, adding 127 to round to nearest, and returns an opaque
// pixel. Half-transparent red 0x80FF0000 on white has a = 128: red stays 255, while green and blue
// become (255 * 127 + 127) / 255 = 127, giving 0xFFFF7F7F.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src | 0xFF000000u;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

void DrawIconBitmap(Raster& target, int x, int y, const IconBitmap& bitmap) {
    // The pixel count must match the target's size, since the loops index by width and height.
    if (!bitmap.valid() || target.empty() ||
        target.pixels.size() != static_cast<std::size_t>(target.width) * target.height)
        return;
    for (int row = 0; row < bitmap.height; ++row) {
        // Added in 64 bits so that a position near the int limits cannot overflow before it is
        // clipped.
        const long long ty = static_cast<long long>(y) + row;
        if (ty < 0 || ty >= target.height) continue;
        for (int col = 0; col < bitmap.width; ++col) {
            const long long tx = static_cast<long long>(x) + col;
            if (tx < 0 || tx >= target.width) continue;
            const std::size_t i = static_cast<std::size_t>(row) * bitmap.width + col;
            std::uint32_t& d = target.at(static_cast<int>(tx), static_cast<int>(ty));
            if (bitmap.alpha) {
                d = Blend(d, bitmap.colour[i]);
            } else {
                // Mask 1 keeps the screen pixel and mask 0 blackens it; the colour is then XORed
                // in. Mask 1 with colour 0 leaves the screen alone, and mask 1 with 0xFFFFFF
                // inverts it.
                const std::uint32_t kept = bitmap.mask[i] ? d & 0x00FFFFFFu : 0u;
                d = ((kept ^ bitmap.colour[i]) & 0x00FFFFFFu) | 0xFF000000u;
            }
        }
    }
}

// True means that the step exists and the size is accepted, even when the position clips the whole
// image away.
bool DrawIconEx(Raster& target, int x, int y, const Icon& icon, int step, int width, int height) {
    const IconBitmap* frame = icon.FrameAtStep(step);
    if (!frame || width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
        return false;
    // An image already at the requested size is drawn directly, without a scaled copy.
    if (frame->width == width && frame->height == height)
        DrawIconBitmap(target, x, y, *frame);
    else
        DrawIconBitmap(target, x, y, ScaleIconBitmap(*frame, width, height));
    return true;
}

bool DrawIconEx(Raster& target, int x, int y, const Icon& icon, int step) {
    return DrawIconEx(target, x, y, icon, step, kIconSize, kIconSize);
}

bool DrawIcon(Raster& target, int x, int y, const Icon& icon) {
    return DrawIconEx(target, x, y, icon, 0, kIconSize, kIconSize);
}

int IconStepCount(const Icon& icon) { return icon.StepCount(); }

std::uint32_t IconStepRate(const Icon& icon, int step) {
    // Still icons and steps without a stored rate both give 0.
    if (!icon.animated || step < 0 || static_cast<std::size_t>(step) >= icon.rates.size()) return 0;
    return icon.rates[static_cast<std::size_t>(step)];
}

}  // namespace peekar
