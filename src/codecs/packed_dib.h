// PackedDib: a device-independent bitmap in one block (info header, colour
// table, bottom-up rows padded to 4 bytes), exactly what a BMP file holds
// after its 14-byte file header and what the clipboard's DIB format expects.
// Palette: the logical palette that goes with a picture.
#pragma once

#include <cstdint>
#include <vector>

namespace peekar {

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;

// The 40-byte BITMAPINFOHEADER, in host form. Read/Write convert from and
// to the little-endian bytes of a file or block.
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = kBiRgb;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;

    // Reads 40 bytes at p (the caller has checked they exist).
    static BitmapInfoHeader Read(const std::uint8_t* p);
    // Writes 40 bytes at p.
    void Write(std::uint8_t* p) const;
};

// What became of the BMP copy of a picture that a reader was asked to write:
// none made (the picture was not read far enough), written whole, or a
// failed write (errno tells why; any old file is left as it was).
enum class CopyOutcome { NotMade, Written, Failed };

// A DIB in one contiguous block. Empty means "no block" (the null handle).
struct PackedDib {
    std::vector<std::uint8_t> bytes;

    bool empty() const { return bytes.empty(); }
    void clear() { bytes.clear(); bytes.shrink_to_fit(); }
};

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// A logical palette. `halftone` marks the stand-in for a halftone palette
// made for a device (no entries of its own are needed on a true-colour screen).
struct Palette {
    std::vector<PaletteEntry> entries;
    bool halftone = false;

    bool empty() const { return entries.empty() && !halftone; }
};

// The 20 static colours of a palette screen: entries 0-9 and 246-255 of
// the system palette.
const PaletteEntry* SystemStaticColours();  // 20 entries

}  // namespace peekar
