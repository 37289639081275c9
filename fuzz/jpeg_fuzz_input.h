// What both JPEG fuzz targets do with an input: one that declares a frame
// larger than a few megapixels is skipped, so the fuzzer spends its time in
// the parsers rather than in filling rows (the budget check for huge frames
// has its own tests); the others are decoded in one of the four ways the
// program calls a decoder (with or without colour reduction, with or without
// the bitmap and palette), picked by the input's last byte, then turned as
// its EXIF orientation says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/jpeg_file.h"
#include "codecs/jpeg_orientation.h"

namespace peekar_fuzz {

// `decode` has DecodeJpeg's parameters; `isFrameMarker(m)` tells whether
// FF m starts a frame header the decoder reads.
template <typename Decode, typename IsFrameMarker>
int DecodeJpegInput(const std::uint8_t* data, std::size_t size, Decode decode, IsFrameMarker isFrameMarker) {
    for (std::size_t i = 0; i + 8 < size; ++i) {
        if (data[i] == 0xFF && isFrameMarker(data[i + 1])) {
            const std::uint64_t h = (data[i + 5] << 8) | data[i + 6];
            const std::uint64_t w = (data[i + 7] << 8) | data[i + 8];
            if (w * h > 4u * 1024 * 1024) return 0;
        }
    }
    const peekar::ByteSpan bytes(data, size);
    const int mode = size > 0 ? data[size - 1] % 4 : 0;
    peekar::PackedDib packed;
    peekar::Raster bitmap;
    peekar::Palette palette;
    peekar::DeviceContext dc;
    dc.paletteScreen = mode == 3;
    const int reduce = mode % 2;
    if (mode < 2)
        decode(bytes, nullptr, nullptr, nullptr, reduce, nullptr, &packed);
    else
        decode(bytes, &dc, &bitmap, &palette, reduce, nullptr, &packed);
    // The EXIF orientation, and the decoded picture turned as it says.
    const int orientation = peekar::JpegExifOrientation(bytes);
    peekar::OrientPackedDib(packed, orientation);
    peekar::OrientRaster(bitmap, orientation);
    return 0;
}

}  // namespace peekar_fuzz
