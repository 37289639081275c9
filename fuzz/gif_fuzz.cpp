// Fuzz target for the GIF decoder: the counting call, then the full call
// with one slot per counted frame, as the viewer makes them. The memory
// limits are lowered so that the fuzzer explores pixels, not allocations.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/gif_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const ByteSpan file(data, size);
    GifLimits limits;
    limits.frameBytes = 1u << 20;
    limits.frameSetBytes = 4u << 20;

    GifFrameSet counting;
    DecodeGif(file, nullptr, &counting, nullptr, limits);
    if (counting.frameCount < 0 || counting.frameCount > 100000) __builtin_trap();

    const auto n = static_cast<std::size_t>(counting.frameCount);
    std::vector<Raster> bitmaps(n);
    std::vector<Palette> palettes(n);
    std::vector<FrameRect> rects(n);
    std::vector<std::uint32_t> delays;
    std::size_t sunk = 0;
    GifFrameSet frames;
    frames.bitmaps = &bitmaps;
    frames.palettes = &palettes;
    frames.rects = &rects;
    frames.delays = &delays;
    frames.frameDibSink = [&](int, ByteSpan dib) {
        // Touch the block's ends so a short block shows up under ASan.
        if (!dib.empty()) sunk += dib.front() + dib.back();
    };
    PackedDib first;
    DecodeGif(file, nullptr, &frames, &first, limits);
    // Both calls walk the same blocks, so they count the same images.
    if (frames.frameCount != counting.frameCount || delays.size() != n) __builtin_trap();
    for (std::size_t i = 0; i < n; ++i) {
        const Raster& r = bitmaps[i];
        if (!r.empty() && r.pixels.size() != static_cast<std::size_t>(r.width) * r.height)
            __builtin_trap();
    }
    return static_cast<int>(sunk & 0);
}
