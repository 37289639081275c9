// ReadGifFile: the GIF decoder. A first call with no arrays only counts the
// images; a second call with the arrays sized to that count decodes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
#include "codecs/size_budget.h"
#include "platform/raster.h"

namespace peekar {

struct FrameRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FrameRect&) const = default;
};

// The caller's per-frame arrays. Every member but the count may be null.
// The bitmaps array's size decides which images are decoded: image i is
// decoded when i < bitmaps->size(). A frame over the memory budget keeps an
// empty Raster.
struct GifFrameSet {
    int frameCount = 0;
    std::vector<Raster>* bitmaps = nullptr;
    std::vector<Palette>* palettes = nullptr;
    std::vector<FrameRect>* rects = nullptr;
    std::vector<std::uint32_t>* delays = nullptr;  // hundredths of a second, one per image
    // Optional: receives every decoded frame's PackedDib block (header,
    // colour table, bottom-up rows) while the decoder still holds it, so a
    // caller can keep or write each frame, not only the first.
    std::function<void(int index, ByteSpan packedDib)> frameDibSink;
};

// Largest total of decoded frame memory one call hands out (bitmaps and
// PackedDib blocks together); frames beyond it are counted but not decoded.
inline constexpr std::uint64_t kGifFrameSetBudgetBytes = 2048ull * 1024 * 1024;

// The memory limits a call works under.
struct GifLimits {
    std::uint64_t frameBytes = kPictureBudgetBytes;         // one frame's pixel buffer or bitmap
    std::uint64_t frameSetBytes = kGifFrameSetBudgetBytes;  // everything handed out
};

// Result: 0 success, 1 cannot be opened or too short, 2 no memory, 3 malformed.
int ReadGifFile(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                PackedDib* firstFrameDib);
int DecodeGif(ByteSpan file, const DeviceContext* dc, GifFrameSet* frameSet,
              PackedDib* firstFrameDib);
int DecodeGif(ByteSpan file, const DeviceContext* dc, GifFrameSet* frameSet,
              PackedDib* firstFrameDib, const GifLimits& limits);

}  // namespace peekar
