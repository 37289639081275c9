// The extracted icon (the HICON stand-in): one or more images ready to draw,
// and for an animated cursor its step sequence and step rates; and the
// stand-ins for DrawIcon and DrawIconEx.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/raster.h"

namespace peekar {

// The system icon size: every extracted icon is drawn 32 x 32.
inline constexpr int kIconSize = 32;

struct Icon;
using IconPtr = std::shared_ptr<const Icon>;

// DrawIcon: AND mask then XOR image (a pixel can invert what is under it),
// 32-bit images alpha-blended. The icon's top-left corner goes at (x, y);
// pixels outside the target are clipped.
bool DrawIcon(Raster& target, int x, int y, const Icon& icon);

// DrawIconEx with a frame step of an animated cursor (its sequence when it
// has one); false for a step past the last one. A still icon has step 0 only.
bool DrawIconEx(Raster& target, int x, int y, const Icon& icon, int step);

// One icon image in screen form. With `alpha` the pixels are 0xAARRGGBB and
// are blended over the target; otherwise each pixel is drawn by the icon
// rule: target = (target AND mask) XOR colour, where a mask bit of 1 keeps
// the target (so colour 0 is transparent, anything else inverts bits).
struct IconBitmap {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<std::uint32_t> colour;  // width * height, top row first
    std::vector<std::uint8_t> mask;     // width * height, 1 = AND bit set;
                                        // empty for an image drawn by alpha alone

    bool valid() const {
        return width > 0 && height > 0 &&
               colour.size() == static_cast<std::size_t>(width) * height &&
               (mask.size() == colour.size() || (alpha && mask.empty()));
    }
};

struct Icon {
    std::vector<IconBitmap> frames;     // at least one
    bool animated = false;              // an animated cursor
    std::vector<std::uint32_t> steps;   // frame index of each step (animated only)
    std::vector<std::uint32_t> rates;   // jiffies (1/60 s) of each step (animated only)

    // Number of frame steps DrawIconEx accepts: 1 for a still icon.
    int StepCount() const {
        return animated ? static_cast<int>(steps.size()) : (frames.empty() ? 0 : 1);
    }
    // The image drawn at a step; null past the last step.
    const IconBitmap* FrameAtStep(int step) const {
        if (step < 0 || step >= StepCount()) return nullptr;
        const std::uint32_t f = animated ? steps[static_cast<std::size_t>(step)] : 0u;
        return f < frames.size() ? &frames[f] : nullptr;
    }
};

// For the viewer: the number of frame steps of an icon (1 for a still icon)
// and the display time of a step in jiffies (1/60 s; 0 for a still icon).
int IconStepCount(const Icon& icon);
std::uint32_t IconStepRate(const Icon& icon, int step);

// DrawIconEx at width x height (the image is scaled when that differs from
// its own size); false for a step past the last one or an empty size.
bool DrawIconEx(Raster& target, int x, int y, const Icon& icon, int step, int width, int height);

// Draws one image at (x, y) at its own size, clipped to the target.
void DrawIconBitmap(Raster& target, int x, int y, const IconBitmap& bitmap);

}  // namespace peekar
