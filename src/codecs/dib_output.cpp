/*
 * Turns decoded 24-bit rows into the results a caller may ask for: a screen raster with its
 * palette, a copy sent to a sink, and a packed DIB. A DibOutput carries the state from step to
 * step: the Prepare functions fix strides and sizes and get the buffers, the decoder fills
 * pixels24, and the Finish functions write the headers and hand the rows on. The 8-bit path builds
 * on the 24-bit one, since it reads width, height and pixels24 from the same DibOutput, so
 * PrepareDib24 must have succeeded first. It also works through the process-wide ColourReducer,
 * whose counts, palette and mapping have to come from the same picture.
 */
#include "codecs/dib_output.h"

#include <new>

#include "codecs/bmp_file.h"
#include "codecs/byte_reader.h"
#include "codecs/colour_reducer.h"
#include "codecs/size_budget.h"
#include "codecs/dib_raster.h"

namespace peekar {

namespace {

constexpr std::uint32_t kHeaderSize8 = 1064;  // info header + 256 RGBQUADs

// Rounds a row length up to a multiple of 4; false when the stride would
// not fit the 16 bits it is kept in (the rows would overlap).
bool RoundStride(std::uint32_t length, std::uint16_t& stride) {
    // A row of 5 pixels at 3 bytes is 15 bytes: 15 + 3 = 18, and clearing the low two bits gives
    // 16.
    const std::uint32_t rounded = (length + 3) & ~3u;
    // For 24-bit rows the widest picture that passes is 21844 pixels (65532 bytes); 21845 pixels
    // round up to 65536 and are refused.
    if (rounded > 0xFFFF) return false;
    stride = static_cast<std::uint16_t>(rounded);
    return true;
}

// Zero-filled buffer of `size` bytes; false when it cannot be had.
bool Allocate(std::vector<std::uint8_t>& buffer, std::uint64_t size) {
    try {
        buffer.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        buffer.clear();
        return false;
    }
    return true;
}

// The picture as a device bitmap: what the display makes of the DIB.
void MakeBitmap(ByteSpan header, ByteSpan pixels, Raster& bitmap) {
    // Emptied first, so a DIB that cannot be drawn leaves an empty raster rather than an earlier
    // picture. The Finish functions do not report this in their result; the caller has to look at
    // the raster.
    bitmap = Raster{};
    Raster made;
    if (RasteriseDib(header, pixels, made)) bitmap = std::move(made);
}

// Joins header and rows in one block. Running out of memory leaves `packed` empty and is not
// passed on, so the Finish functions can still return true.
void MakePackedDib(ByteSpan header, ByteSpan pixels, PackedDib& packed) {
    packed.clear();
    try {
        packed.bytes.reserve(header.size() + pixels.size());
        packed.bytes.insert(packed.bytes.end(), header.begin(), header.end());
        packed.bytes.insert(packed.bytes.end(), pixels.begin(), pixels.end());
    } catch (const std::bad_alloc&) {
        packed.clear();
    }
}

}  // namespace

bool ShapeDib24(DibOutput& out, std::uint16_t width, std::uint16_t height) {
    // Width and height are stored before the checks, so they are set even when the result is
    // false.
    out.width = width;
    out.height = height;
    if (!RoundStride(3u * width, out.stride24)) return false;
    const auto size = CheckedSize(out.stride24, height);
    // The device bitmap made from it must fit the budget as well.
    if (!size || !CheckedSize(width, std::uint64_t{height} * 4)) return false;
    // The cast loses nothing: the largest stride, 65532, times the largest height, 65535, is still
    // below 2^32.
    out.size24 = static_cast<std::uint32_t>(*size);
    out.header24 = BitmapInfoHeader{};
    out.header24.biSize = 40;
    out.header24.biWidth = width;
    // A positive height means bottom-up rows, the order pixels24 is kept in.
    out.header24.biHeight = height;
    out.header24.biPlanes = 1;
    out.header24.biBitCount = 24;
    out.header24.biCompression = kBiRgb;
    out.header24.biSizeImage = out.size24;
    return true;
}

bool PrepareDib24(DibOutput& out, std::uint16_t width, std::uint16_t height) {
    if (!ShapeDib24(out, width, height)) return false;
    if (!out.pixels24.Allocate(out.size24)) {
        out.size24 = 0;
        return false;
    }
    return true;
}

bool MakePackedDib24(const Raster& picture, PackedDib& packed) {
    packed.clear();
    // The range check has to come before the casts to 16 bits: a width of 65537 would otherwise
    // turn into 1.
    if (picture.empty() || picture.width > 0xFFFF || picture.height > 0xFFFF) return false;
    DibOutput out;
    const auto width = static_cast<std::uint16_t>(picture.width);
    const auto height = static_cast<std::uint16_t>(picture.height);
    if (!ShapeDib24(out, width, height)) return false;
    constexpr std::size_t kInfoHeader = 40;
    try {
        // The zero fill also supplies the padding at the end of each row, which the loop below
        // never writes.
        packed.bytes.assign(kInfoHeader + out.size24, 0);
    } catch (const std::bad_alloc&) {
        packed.clear();
        return false;
    }
    out.header24.Write(packed.bytes.data());
    std::uint8_t* rows = packed.bytes.data() + kInfoHeader;
    for (int y = 0; y < picture.height; ++y) {
        // The raster has its top row first and the DIB its bottom row first: with a height of 10,
        // row 0 goes to DIB row 9.
        std::uint8_t* dst = rows + static_cast<std::size_t>(picture.height - 1 - y) * out.stride24;
        const std::uint32_t* src = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = src[x];
            // The pixel 0xFF112233 is stored as the bytes 33 22 11, which is blue, green, red; the
            // alpha byte is dropped.
            dst[0] = static_cast<std::uint8_t>(p);
            dst[1] = static_cast<std::uint8_t>(p >> 8);
            dst[2] = static_cast<std::uint8_t>(p >> 16);
            dst += 3;
        }
    }
    return true;
}

bool PrepareDib8(DibOutput& out, std::uint16_t width, std::uint16_t height) {
    // Width and height are not stored here; FinishDib8 takes them from the 24-bit preparation.
    if (!Allocate(out.header8, kHeaderSize8)) return false;
    if (!RoundStride(width, out.stride8)) return false;
    const auto size = CheckedSize(out.stride8, height);
    if (!size || !Allocate(out.pixels8, *size)) return false;
    out.size8 = static_cast<std::uint32_t>(*size);
    return true;
}

bool FinishDib24(DibOutput& out, const DeviceContext*, Raster* bitmap, Palette* palette,
                 BmpCopySink* copySink, PackedDib* packedDibOut) {
    // Without a complete 24-bit picture nothing is made, and that counts as failure only if a copy
    // was asked for.
    if (out.header24.biBitCount != 24 || out.pixels24.size() != out.size24) return !copySink;
    std::uint8_t header[40];
    out.header24.Write(header);
    const ByteSpan pixels(out.pixels24.data(), out.pixels24.size());
    if (bitmap) {
        // The palette is set only when a bitmap is wanted too; a palette pointer alone is left
        // untouched.
        if (palette) *palette = Palette{{}, true};
        MakeBitmap(header, pixels, *bitmap);
    }
    const bool written = !copySink || copySink->Keep(header, pixels);
    if (packedDibOut) MakePackedDib(header, pixels, *packedDibOut);
    return written;
}

bool FinishDib8(DibOutput& out, const DeviceContext*, Raster* bitmap, Palette* palette,
                BmpCopySink* copySink, PackedDib* packedDibOut) {
    if (out.header8.size() < kHeaderSize8 || out.pixels24.empty() ||
        out.pixels24.size() < out.size24 ||
        out.pixels8.size() < static_cast<std::size_t>(out.stride8) * out.height) {
        return !copySink;
    }
    ColourReducer& reducer = TheColourReducer();
    // The order matters: the counts feed CreatePalette, which selects the colours and assigns the
    // indexes that GetColour and MapPixels rely on below.
    reducer.CountColours(out.pixels24.data(), out.width, out.height);
    std::optional<Palette> made = reducer.CreatePalette();
    if (bitmap && palette) *palette = made ? std::move(*made) : Palette{};

    BitmapInfoHeader h;
    h.biSize = 40;
    h.biWidth = out.width;
    h.biHeight = out.height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = kBiRgb;
    h.biSizeImage = static_cast<std::uint32_t>(out.stride8) * out.height;
    // A reduced JPEG carries 0 in both colour counts: the table is full size.
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    h.Write(out.header8.data());
    const int colours = reducer.GetColourCount();
    // Entries past the last chosen colour keep the zeros from PrepareDib8, so they are black. The
    // limit of 256 keeps the writes inside the 1064-byte block.
    for (int i = 0; i < colours && i < 256; ++i) {
        const std::uint32_t c = reducer.GetColour(i);
        std::uint8_t* e = out.header8.data() + 40 + 4 * i;
        // GetColour has red in the low byte while the table wants blue first: 0x00112233 becomes
        // 11 22 33 00.
        e[0] = static_cast<std::uint8_t>(c >> 16);
        e[1] = static_cast<std::uint8_t>(c >> 8);
        e[2] = static_cast<std::uint8_t>(c);
        e[3] = 0;
    }
    reducer.MapPixels(out.pixels24.data(), out.pixels8.data(), out.width, out.height);

    const ByteSpan header(out.header8.data(), kHeaderSize8);
    const ByteSpan pixels(out.pixels8.data(), out.pixels8.size());
    if (bitmap) MakeBitmap(header, pixels, *bitmap);
    const bool written = !copySink || copySink->Keep(header, pixels);
    if (packedDibOut) MakePackedDib(header, pixels, *packedDibOut);
    return written;
}

void ReleaseDibOutput(DibOutput& out) { out = DibOutput{}; }

}  // namespace peekar
