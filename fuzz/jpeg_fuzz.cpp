// Fuzz target for the JPEG decoder: DecodeJpeg over arbitrary bytes, with
// and without colour reduction, with the bitmap, palette and PackedDib
// outputs.
#include <cstddef>
#include <cstdint>

#include "codecs/jpeg_file.h"
#include "jpeg_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return peekar_fuzz::DecodeJpegInput(
        data, size,
        [](auto... args) { return peekar::DecodeJpeg(args...); },
        [](std::uint8_t m) { return m == 0xC0 || m == 0xC1; });
}
