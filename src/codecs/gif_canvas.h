// GifCanvas: the logical screen on which the frames of a GIF animation are
// composed the way browsers show them. Each frame is drawn over what the
// frames before it left, without the pixels of its transparent colour
// index; before the next frame is drawn, the frame's disposal method is
// applied to its rectangle: 2 clears it to the background, 3 puts back what
// it held before the frame, every other method leaves the frame in place.
// Pixels that no frame has covered, and cleared ones, are transparent:
// alpha 0 over the background colour given to Reset.
#pragma once

#include <cstdint>

#include "codecs/gif_file.h"
#include "codecs/size_budget.h"
#include "codecs/raster.h"

namespace peekar {

class GifCanvas {
public:
    // Makes the canvas width x height, all transparent over `background`
    // (0xRRGGBB), and forgets the frame drawn last. The buffer is kept when
    // the size stays. False, and an empty canvas, when it would be over
    // `limit` bytes or the memory cannot be had.
    bool Reset(int width, int height, std::uint32_t background,
               std::uint64_t limit = kPictureBudgetBytes);
    // Releases the canvas.
    void Release();
    bool ready() const { return m_ready; }

    // Applies the disposal of the frame drawn last, then draws this frame
    // at rect.left, rect.top. `frame` is a bitmap whose pixels of the
    // transparent index have alpha 0 (GifFrameSet::transparentAlpha), or
    // null for a frame without a bitmap, which draws nothing but is
    // disposed of all the same. Whatever lies outside the canvas is cut off.
    void Draw(const Raster* frame, const FrameRect& rect, const GifFrameControl& control);

    // Copies width x height pixels from (sx, sy) of the canvas to (dx, dy)
    // of target, clipped to both, transparent pixels as the background.
    void CopyTo(Raster& target, int dx, int dy, int sx, int sy, int width, int height) const;

    // The composed picture: 0xFFRRGGBB where opaque, alpha 0 where transparent.
    const Raster& pixels() const { return m_pixels; }

private:
    struct Area {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool empty() const { return right <= left || bottom <= top; }
    };
    Area Clip(int left, int top, int width, int height) const;
    void Dispose();

    Raster m_pixels;
    std::uint32_t m_background = 0;  // a transparent pixel: alpha 0
    bool m_ready = false;
    // The frame drawn last: its rectangle on the canvas, its disposal, and
    // for disposal 3 what the rectangle held before it.
    Area m_last;
    std::uint8_t m_lastDisposal = 0;
    Raster m_saved;
};

// Draws width x height pixels of frame from (sx, sy) at (dx, dy) of target,
// clipped to both, leaving the target alone where the frame's alpha is 0.
void DrawOpaquePixels(Raster& target, int dx, int dy, const Raster& frame, int sx, int sy,
                      int width, int height);

}  // namespace peekar
