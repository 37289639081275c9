// The BMP loader and the DIB rasteriser over arbitrary bytes: the input as a
// BMP file (shown, reduced or not, with its packed DIB drawn again) and as
// a packed DIB of its own.
#include <cstddef>
#include <cstdint>

#include "codecs/bmp_file.h"
#include "codecs/dib_raster.h"

namespace {

// Pictures of many millions of pixels are legal (up to the memory budget) but
// spend the fuzzer's time filling memory; the budget checks themselves are
// covered by the tests. Reads the size an info header at `at` declares.
bool Small(peekar::ByteSpan bytes, std::size_t at) {
    using namespace peekar;
    std::uint32_t headerSize = 0, w = 0, h = 0;
    if (!ReadLe32(bytes, at, headerSize)) return true;
    if (headerSize == 12) {  // core header: 16-bit sizes
        std::uint16_t cw = 0, ch = 0;
        if (!ReadLe16(bytes, at + 4, cw) || !ReadLe16(bytes, at + 6, ch)) return true;
        return std::uint64_t{cw} * ch <= (1u << 22);
    }
    if (!ReadLe32(bytes, at + 4, w) || !ReadLe32(bytes, at + 8, h)) return true;
    const std::int64_t sw = static_cast<std::int32_t>(w), sh = static_cast<std::int32_t>(h);
    const std::uint64_t aw = static_cast<std::uint64_t>(sw < 0 ? -sw : sw);
    const std::uint64_t ah = static_cast<std::uint64_t>(sh < 0 ? -sh : sh);
    return aw * ah <= (1u << 22);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const ByteSpan bytes(data, size);
    if (!Small(bytes, 14) || !Small(bytes, 0)) return 0;
    DeviceContext dc;
    Raster bitmap;
    Palette palette;
    PackedDib packed;
    // The reduction path needs a 24-bit header; take the flag from the size
    // so both paths see every kind of input.
    LoadBmp(bytes, &bitmap, &dc, &palette, static_cast<int>(size & 1), nullptr, &packed);
    if (!packed.empty()) {
        Raster again;
        RasterisePackedDib(ByteSpan(packed.bytes.data(), packed.bytes.size()), again);
    }
    Raster direct;
    RasterisePackedDib(bytes, direct);
    return 0;
}
