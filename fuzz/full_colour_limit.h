// The fuzz targets save icons in full colour only when they are small:
// encoding a 4096 x 4096 PNG takes seconds, and the fuzzer wants many runs.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/icon_image.h"

inline bool FewPixels(const std::vector<peekar::IconBitmap>& images) {
    std::uint64_t pixels = 0;
    for (const peekar::IconBitmap& b : images) pixels += static_cast<std::uint64_t>(b.width) * b.height;
    return pixels <= 1024 * 1024;
}
