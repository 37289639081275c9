// Fuzz target for the viewer's JPEG path: the marker walk and, for every
// file it does not give our own decoder, libjpeg with our error handling,
// scan limit and output stage. DecodeAnyJpeg over arbitrary bytes, with and
// without colour reduction and the bitmap, palette and PackedDib outputs.
#include <cstddef>
#include <cstdint>

#include "codecs/jpeg_any.h"
#include "jpeg_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return peekar_fuzz::DecodeJpegInput(
        data, size,
        [](auto... args) { return peekar::DecodeAnyJpeg(args...); },
        [](std::uint8_t m) {
            return (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) || m == 0xF7;
        });
}
