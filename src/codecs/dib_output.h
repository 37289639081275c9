// DibOutput: the output stage of the JPEG decoder. It owns the 24-bit rows
// the decoder draws into and the optional 8-bit reduced copy, and turns the
// decoded picture into a bitmap and palette, a BMP file and a PackedDib.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/bmp_copy_sink.h"
#include "codecs/packed_dib.h"
#include "platform/zeroed_bytes.h"
#include "codecs/raster.h"

namespace peekar {

struct DibOutput {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    int reduce = 0;
    BitmapInfoHeader header24;
    std::uint16_t stride24 = 0;
    ZeroedBytes pixels24;  // bottom-up rows, zero-filled
    std::uint32_t size24 = 0;
    std::vector<std::uint8_t> header8;   // 1064-byte header block (info header + 256 RGBQUADs)
    std::uint16_t stride8 = 0;
    std::vector<std::uint8_t> pixels8;
    std::uint32_t size8 = 0;
};

// Each returns false when the buffer is over the memory budget or cannot be had.
bool PrepareDib24(DibOutput& out, std::uint16_t width, std::uint16_t height);
// What PrepareDib24 sets but the rows (width, height, stride24, size24,
// header24), for a decode whose pixels go elsewhere; false when
// PrepareDib24 would refuse the picture for its size.
bool ShapeDib24(DibOutput& out, std::uint16_t width, std::uint16_t height);
bool PrepareDib8(DibOutput& out, std::uint16_t width, std::uint16_t height);

// dc, bitmap, palette, copySink and packedDibOut may each be null (absent),
// with the meanings they have for LoadBmp. Each returns false when a
// copy was asked for and not written.
bool FinishDib24(DibOutput& out, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                 BmpCopySink* copySink, PackedDib* packedDibOut);
bool FinishDib8(DibOutput& out, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                BmpCopySink* copySink, PackedDib* packedDibOut);
void ReleaseDibOutput(DibOutput& out);

// The 24-bit packed DIB FinishDib24 makes for a decoded picture, made from
// the picture as the screen holds it (0xFFRRGGBB, top row first). False,
// and `packed` empty, when it is over the budget or cannot be had.
bool MakePackedDib24(const Raster& picture, PackedDib& packed);

}  // namespace peekar
