/*
 * Builds up the picture of an animated GIF frame by frame and copies parts of it to a target
 * raster. Reset must succeed before Draw or CopyTo has any effect. Draw first undoes the previous
 * frame as its disposal asks, then notes the new frame's rectangle and disposal for the next call,
 * and last puts the frame's pixels on the canvas, so frames have to be drawn in playing order. All
 * copying goes through one clipping step, which is why frames and views may lie partly or wholly
 * outside the canvas.
 */
#include "codecs/gif_canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace peekar {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// A copy of width x height pixels from (sx, sy) of a sw x sh source to
// (dx, dy) of a tw x th target, cut to both; false when nothing is left.
struct Blit {
    int dx, dy, sx, sy, width, height;
};

bool ClipBlit(int tw, int th, int sw, int sh, Blit& b) {
    // Wide arithmetic: offsets and sizes come from the file and the scroll bars.
    long long dx = b.dx, dy = b.dy, sx = b.sx, sy = b.sy, w = b.width, h = b.height;
    // A negative source start moves the target start forward by the same amount. This comes before
    // the target checks, which can only increase sx and sy, so the source start stays at zero or
    // above.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // Copying 10 pixels from a 10-wide source to dx = -3 on a 5-wide target gives sx = 3, w = 7,
    // dx = 0 above, and then min(7, 10 - 3, 5 - 0) = 5.
    w = std::min({w, static_cast<long long>(sw) - sx, static_cast<long long>(tw) - dx});
    h = std::min({h, static_cast<long long>(sh) - sy, static_cast<long long>(th) - dy});
    if (w <= 0 || h <= 0) return false;
    b = Blit{static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
             static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h)};
    return true;
}

std::uint32_t* Row(Raster& r, int x, int y) {
    return r.pixels.data() + static_cast<std::size_t>(y) * r.width + x;
}
const std::uint32_t* Row(const Raster& r, int x, int y) {
    return r.pixels.data() + static_cast<std::size_t>(y) * r.width + x;
}

}  // namespace

void DrawOpaquePixels(Raster& target, int dx, int dy, const Raster& frame, int sx, int sy,
                      int width, int height) {
    Blit b{dx, dy, sx, sy, width, height};
    if (!ClipBlit(target.width, target.height, frame.width, frame.height, b)) return;
    for (int y = 0; y < b.height; ++y) {
        const std::uint32_t* src = Row(frame, b.sx, b.sy + y);
        std::uint32_t* dst = Row(target, b.dx, b.dy + y);
        for (int x = 0; x < b.width; ++x) {
            // Alpha is 0 or 0xFF: its top bit chooses the frame or the target.
            const std::uint32_t s = src[x];
            // A top bit of 1 gives 0 - 1, all bits set, and takes the frame's pixel; a top bit of
            // 0 gives 0 and keeps the target's. The mask avoids a branch for each pixel.
            const std::uint32_t keep = 0u - (s >> 31);
            dst[x] = (s & keep) | (dst[x] & ~keep);
        }
    }
}

bool GifCanvas::Reset(int width, int height, std::uint32_t background, std::uint64_t limit) {
    m_ready = false;
    // With an empty area, the first Draw after a Reset has nothing to dispose of.
    m_last = Area{};
    m_lastDisposal = 0;
    // Background pixels are held with alpha 0; CopyTo makes them opaque on the way out.
    m_background = background & 0x00FFFFFFu;
    // Negative sizes are sorted out before the cast, which would turn them into huge unsigned
    // numbers.
    const auto pixels = width >= 0 && height >= 0
                            ? CheckedSize(static_cast<std::uint64_t>(width) * height, 4, 0, limit)
                            : std::nullopt;
    if (!pixels) {
        Release();
        return false;
    }
    try {
        if (m_pixels.width != width || m_pixels.height != height) {
            m_pixels = Raster{};  // the old buffer goes before the new one is made
            m_pixels.pixels.assign(static_cast<std::size_t>(width) * height, m_background);
            m_pixels.width = width;
            m_pixels.height = height;
        } else {
            std::fill(m_pixels.pixels.begin(), m_pixels.pixels.end(), m_background);
        }
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    m_ready = true;
    return true;
}

// Also the way out of a failed Reset: with m_ready false, Draw and CopyTo return at once until a
// Reset succeeds.
void GifCanvas::Release() {
    m_pixels = Raster{};
    m_saved = Raster{};
    m_last = Area{};
    m_lastDisposal = 0;
    m_ready = false;
}

// Source and target are both the canvas at the same position, so the cut is the plain overlap.
// Right and bottom are exclusive: on a canvas 100 wide, left 90 with width 20 gives 90 to 100.
GifCanvas::Area GifCanvas::Clip(int left, int top, int width, int height) const {
    Blit b{left, top, left, top, width, height};
    if (!ClipBlit(m_pixels.width, m_pixels.height, m_pixels.width, m_pixels.height, b)) return {};
    return Area{b.dx, b.dy, b.dx + b.width, b.dy + b.height};
}

// Called at the start of the next Draw, so a frame stays visible until its successor arrives.
// m_last was already cut to the canvas, so the rows need no further check. Other disposal values
// leave the pixels as they are.
void GifCanvas::Dispose() {
    const Area a = m_last;
    const int w = a.right - a.left;
    if (a.empty()) return;
    if (m_lastDisposal == kGifDisposeToBackground) {
        for (int y = a.top; y < a.bottom; ++y) std::fill_n(Row(m_pixels, a.left, y), w, m_background);
    } else if (m_lastDisposal == kGifDisposeToPrevious && m_saved.width == w &&
               m_saved.height == a.bottom - a.top) {
        for (int y = a.top; y < a.bottom; ++y) {
            std::memcpy(Row(m_pixels, a.left, y), Row(m_saved, 0, y - a.top), 4 * static_cast<std::size_t>(w));
        }
    }
}

void GifCanvas::Draw(const Raster* frame, const FrameRect& rect, const GifFrameControl& control) {
    if (!m_ready) return;
    // Must run before m_last and m_lastDisposal are overwritten below, as they still describe the
    // previous frame.
    Dispose();
    if (frame && frame->empty()) frame = nullptr;
    m_last = Clip(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_lastDisposal = control.disposal;
    // A frame without a bitmap changes nothing, so there is nothing to put back.
    if (m_lastDisposal == kGifDisposeToPrevious && frame && !m_last.empty()) {
        const int w = m_last.right - m_last.left;
        const int h = m_last.bottom - m_last.top;
        try {
            // Saved after Dispose and before the new frame is drawn, so the copy holds what the
            // canvas showed without this frame.
            m_saved.pixels.resize(static_cast<std::size_t>(w) * h);
            m_saved.width = w;
            m_saved.height = h;
            for (int y = 0; y < h; ++y) {
                std::memcpy(Row(m_saved, 0, y), Row(m_pixels, m_last.left, m_last.top + y),
                            4 * static_cast<std::size_t>(w));
            }
        } catch (const std::bad_alloc&) {
            // Without room to keep the rectangle, the frame stays where it is.
            m_saved = Raster{};
            // Disposal 0 makes the next Dispose leave the rectangle alone.
            m_lastDisposal = 0;
        }
    }
    if (!frame) return;
    if (control.transparent) {
        DrawOpaquePixels(m_pixels, rect.left, rect.top, *frame, 0, 0, frame->width, frame->height);
        return;
    }
    Blit b{rect.left, rect.top, 0, 0, frame->width, frame->height};
    if (!ClipBlit(m_pixels.width, m_pixels.height, frame->width, frame->height, b)) return;
    for (int y = 0; y < b.height; ++y) {
        // Without transparency whole rows are copied, alpha included, and no pixel needs testing.
        std::memcpy(Row(m_pixels, b.dx, b.dy + y), Row(*frame, b.sx, b.sy + y),
                    4 * static_cast<std::size_t>(b.width));
    }
}

void GifCanvas::CopyTo(Raster& target, int dx, int dy, int sx, int sy, int width, int height) const {
    if (!m_ready) return;
    Blit b{dx, dy, sx, sy, width, height};
    if (!ClipBlit(target.width, target.height, m_pixels.width, m_pixels.height, b)) return;
    for (int y = 0; y < b.height; ++y) {
        const std::uint32_t* src = Row(m_pixels, b.sx, b.sy + y);
        std::uint32_t* dst = Row(target, b.dx, b.dy + y);
        for (int x = 0; x < b.width; ++x) dst[x] = src[x] | kOpaque;
    }
}

}  // namespace peekar
