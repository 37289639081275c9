// The BMP loader used by the viewer and the wallpaper command (over a file's
// bytes; ReadBmpFile in files/picture_files.h reads them from a path), and
// the 14-byte file header of BMP files (files/bmp_files.h writes them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/bmp_copy_sink.h"
#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

// Loads the BMP file whose bytes are `file`. Returns 1 when the bitmap was
// made, 0 otherwise. Absent arguments are null. bitmap receives the picture
// as the display shows it (needs dc too); palette the palette that goes with
// it; reduce == 1 reduces a 24-bit picture without a colour table to 256
// colours; copySink, when given, receives the picture as loaded (reduced if
// it was) as the body of a BMP file; packedDibOut the same as a packed DIB (emptied
// first). A readable file without bitmap or dc gives 0 but still makes the
// copy and the packed DIB. copyOutcome, when given, tells what became of the
// copy. `readable`, when given, tells whether the bytes were a BMP the loader
// accepted (the copy and packed DIB made).
int LoadBmp(ByteSpan file, Raster* bitmap, const DeviceContext* dc, Palette* palette,
            int reduce, BmpCopySink* copySink, PackedDib* packedDibOut,
            bool* readable = nullptr, CopyOutcome* copyOutcome = nullptr);

// What became of a picture loaded for the screen.
enum class BmpPictureResult {
    Made,        // the picture is in the raster
    CannotRead,  // the file cannot be opened or read
    NotLoaded,   // not a BMP the loader takes (LoadBmp gives 0 and makes nothing)
    TooLarge,    // over the memory budget (the file, or the picture it declares)
    NoMemory,    // the memory could not be had
    Cancelled,   // the caller's flag was set
};

// For the screen: what LoadBmp's bitmap holds on a true-colour screen (no
// reduction), made straight into `picture` without the packed DIB or any
// other copy of the picture; `cancel` is looked at between blocks of rows.
// Anything but Made leaves `picture` empty; a raster of the same pixel
// count is reused. Throws nothing.
BmpPictureResult LoadBmpPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel = nullptr);

// Whether the picture a BMP file's header declares is over the memory
// budget (the loader refuses such a file before reading its pixels).
bool BmpOverBudget(ByteSpan file);

inline constexpr std::size_t kBmpFileHeaderSize = 14;

// Bytes from the start of a BMP file that decide whether LoadBmp accepts it
// unreduced: the file header and the picture size the header declares.
inline constexpr std::size_t kBmpDecidingBytes = kBmpFileHeaderSize + 12;

// Whether LoadBmp accepts a file of `fileSize` bytes that begins with
// `head` (its first min(fileSize, kBmpDecidingBytes) bytes): "BM", pixels
// that start inside the file after the file header, and a declared picture
// within the memory budget. An accepted file gives its copy and packed DIB
// (reduced or not) whatever its pixels hold.
bool BmpAccepted(ByteSpan head, std::uint64_t fileSize);

// The 14-byte file header of a BMP file whose header area (info header,
// masks, colour table) and pixel data have these sizes: "BM", the file's
// size, reserved words 0, bfOffBits = 14 + header area size. False when the
// file would pass the 4 GiB the header can state.
bool MakeBmpFileHeader(std::uint64_t headerAreaSize, std::uint64_t pixelsSize,
                       std::uint8_t (&header)[kBmpFileHeaderSize]);

}  // namespace peekar
