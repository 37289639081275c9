// Fuzz target for the viewer's JPEG path: the marker walk and, for every
// file it does not give our own decoder, libjpeg with our error handling,
// scan limit and output stage. DecodeAnyJpeg over arbitrary bytes, with and
// without colour reduction and the bitmap, palette and PackedDib outputs.
// Frames larger than a few megapixels are skipped so the fuzzer spends its
// time in the parsers rather than in filling rows (the budget check for
// huge frames has its own tests).
#include <cstddef>
#include <cstdint>

#include "codecs/jpeg_any.h"

namespace {

// Largest frame (width x height) any frame header of the input declares.
std::uint64_t LargestFrame(const std::uint8_t* data, std::size_t size) {
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i + 8 < size; ++i) {
        const std::uint8_t m = data[i + 1];
        const bool frame =
            (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) || m == 0xF7;
        if (data[i] == 0xFF && frame) {
            const std::uint64_t h = (data[i + 5] << 8) | data[i + 6];
            const std::uint64_t w = (data[i + 7] << 8) | data[i + 8];
            if (w * h > largest) largest = w * h;
        }
    }
    return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (LargestFrame(data, size) > 4u * 1024 * 1024) return 0;
    const peekar::ByteSpan bytes(data, size);
    const int mode = size > 0 ? data[size - 1] % 4 : 0;
    peekar::PackedDib packed;
    peekar::Raster bitmap;
    peekar::Palette palette;
    peekar::DeviceContext dc;
    switch (mode) {
        case 0:
            peekar::DecodeAnyJpeg(bytes, nullptr, nullptr, nullptr, 0, nullptr, &packed);
            break;
        case 1:
            peekar::DecodeAnyJpeg(bytes, nullptr, nullptr, nullptr, 1, nullptr, &packed);
            break;
        case 2:
            peekar::DecodeAnyJpeg(bytes, &dc, &bitmap, &palette, 0, nullptr, &packed);
            break;
        default:
            dc.paletteScreen = true;
            peekar::DecodeAnyJpeg(bytes, &dc, &bitmap, &palette, 1, nullptr, &packed);
            break;
    }
    return 0;
}
