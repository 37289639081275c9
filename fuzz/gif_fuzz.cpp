// Fuzz target for the GIF decoder: the counting call (also over the bytes
// read a window at a time), then the full call into the slots the viewer
// makes for that count, and one pass of the animation composed on the
// viewer's canvas. The memory limits are lowered so that the fuzzer
// explores pixels, not allocations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/gif_canvas.h"
#include "codecs/gif_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const ByteSpan file(data, size);
    GifLimits limits;
    limits.frameBytes = 1u << 20;
    limits.frameSetBytes = 4u << 20;
    limits.bitmapFrames = 1000;

    GifFrameSet counting;
    const int countResult = DecodeGif(file, nullptr, &counting, nullptr, limits);
    if (counting.frameCount < 0 || static_cast<std::size_t>(counting.frameCount) > size) __builtin_trap();
    // Read a window at a time (as peekar-tool reads files), the walk is the same.
    GifFrameSet windowed;
    const SpanSource source(file);
    if (DecodeGif(source, &windowed, limits) != countResult || windowed.frameCount != counting.frameCount)
        __builtin_trap();

    const auto n = static_cast<std::size_t>(counting.frameCount);
    GifFrames arrays;
    const std::vector<Raster>& bitmaps = arrays.bitmaps;
    const std::vector<FrameRect>& rects = arrays.rects;
    const std::vector<std::uint32_t>& delays = arrays.delays;
    const std::vector<GifFrameControl>& controls = arrays.controls;
    std::size_t sunk = 0;
    GifFrameSet frames = arrays.Set(true, (size & 1) != 0);
    if (!MakeGifFrameSlots(frames, counting.frameCount, limits)) {
        // Refused only when the per-image arrays alone pass the frame set's
        // budget (millions of tiny images); the viewer then shows nothing.
        if (n * kGifFrameSlotBytes <= limits.frameSetBytes) __builtin_trap();
        if (!bitmaps.empty() || !rects.empty()) __builtin_trap();
        return 0;
    }
    if (bitmaps.size() != std::min<std::size_t>(n, 1000) || rects.size() != n) __builtin_trap();
    frames.frameDibSink = [&](int, ByteSpan dib) {
        // Touch the block's ends so a short block shows up under ASan.
        if (!dib.empty()) sunk += dib.front() + dib.back();
    };
    PackedDib first;
    DecodeGif(file, nullptr, &frames, &first, limits);
    // Both calls walk the same blocks, so they count the same images.
    if (frames.frameCount != counting.frameCount || delays.size() != n) __builtin_trap();
    int right = 0, bottom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Raster& r = i < bitmaps.size() ? bitmaps[i] : Raster{};
        if (!r.empty() && r.pixels.size() != static_cast<std::size_t>(r.width) * r.height)
            __builtin_trap();
        if (controls[i].disposal > 7) __builtin_trap();
        right = std::max(right, rects[i].right);
        bottom = std::max(bottom, rects[i].bottom);
    }

    // One pass of the animation, as the viewer plays it, on a small canvas.
    GifCanvas canvas;
    if (canvas.Reset(right, bottom, 0xFFFFFF, 1u << 18)) {
        for (std::size_t i = 0; i < n; ++i) {
            const Raster* frame = i < bitmaps.size() && !bitmaps[i].empty() ? &bitmaps[i] : nullptr;
            canvas.Draw(frame, rects[i], controls[i]);
        }
        Raster screen;
        screen.width = 64;
        screen.height = 48;
        screen.pixels.assign(64 * 48, 0);
        canvas.CopyTo(screen, 0, 0, right / 3, bottom / 3, right, bottom);
    }
    return static_cast<int>(sunk & 0);
}
