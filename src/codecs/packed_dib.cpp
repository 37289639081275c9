/*
 * Converts the 40-byte bitmap header between little-endian bytes and host fields, one field at a
 * time, so struct padding and host byte order play no part. Reading and writing use the same
 * offsets and must change together. The fixed system colours are kept here too.
 */
#include "codecs/packed_dib.h"

#include "codecs/byte_reader.h"

namespace peekar {

BitmapInfoHeader BitmapInfoHeader::Read(const std::uint8_t* p) {
    BitmapInfoHeader h;
    h.biSize = Le32(p);
    h.biWidth = static_cast<std::int32_t>(Le32(p + 4));
    // The cast keeps the sign: bytes FE FF FF FF give -2, not a huge height.
    h.biHeight = static_cast<std::int32_t>(Le32(p + 8));
    h.biPlanes = Le16(p + 12);
    h.biBitCount = Le16(p + 14);
    h.biCompression = Le32(p + 16);
    h.biSizeImage = Le32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(Le32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(Le32(p + 28));
    h.biClrUsed = Le32(p + 32);
    h.biClrImportant = Le32(p + 36);
    return h;
}

void BitmapInfoHeader::Write(std::uint8_t* p) const {
    PutLe32(p, biSize);
    PutLe32(p + 4, static_cast<std::uint32_t>(biWidth));
    PutLe32(p + 8, static_cast<std::uint32_t>(biHeight));
    PutLe16(p + 12, biPlanes);
    PutLe16(p + 14, biBitCount);
    PutLe32(p + 16, biCompression);
    PutLe32(p + 20, biSizeImage);
    PutLe32(p + 24, static_cast<std::uint32_t>(biXPelsPerMeter));
    PutLe32(p + 28, static_cast<std::uint32_t>(biYPelsPerMeter));
    PutLe32(p + 32, biClrUsed);
    PutLe32(p + 36, biClrImportant);
}

// The static colours of the default system palette of a palette screen.
const PaletteEntry* SystemStaticColours() {
    // The order matters: indexes 0-9 are system entries 0-9, and 10-19 are entries 246-255, so
    // index 10 is entry 246.
    static const PaletteEntry kColours[20] = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    };
    return kColours;
}

}  // namespace peekar
