// ReadGifFile: the GIF decoder. A first call with no arrays only counts the
// images; a second call with the arrays sized to that count decodes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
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
};

// Result: 0 success, 1 cannot be opened or too short, 2 no memory, 3 malformed.
int ReadGifFile(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                PackedDib* firstFrameDib);
int DecodeGif(ByteSpan file, const DeviceContext* dc, GifFrameSet* frameSet,
              PackedDib* firstFrameDib);

}  // namespace peekar
