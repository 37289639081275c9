// The DIB rasteriser: turns a device-independent bitmap into RGB32 pixels
// the way CreateDIBitmap(CBM_INIT, DIB_RGB_COLORS) does on a true-colour
// screen: 1/4/8/16/24/32 bits, BI_RGB, BI_BITFIELDS, RLE4, RLE8, bottom-up
// and top-down rows, any info header size (12-byte core headers included).
#pragma once

#include <cstddef>
#include <optional>

#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

// bitmapInfo: the info header followed by its colour table (and masks);
// bits: the pixel data. Returns false (out untouched) when the header is
// unusable, the picture is over the memory budget or its memory cannot be
// had.
bool RasteriseDib(ByteSpan bitmapInfo, ByteSpan bits, Raster& out);

enum class RasterOutcome {
    Made,
    Unusable,   // a header that describes no picture we draw, or over the budget
    NoMemory,   // the raster's memory could not be had
    Cancelled,  // the caller's flag was set (looked at between blocks of rows)
};

// The same into `out` itself (a raster of the same pixel count is reused;
// anything but Made leaves it empty), stopping when `cancel` is set.
// Throws nothing.
RasterOutcome RasteriseDibInto(ByteSpan bitmapInfo, ByteSpan bits, Raster& out,
                               const DecodeCancelFlag* cancel);

// The same for a PackedDib block: the pixel data starts after the info
// header, its masks and its colour table.
bool RasterisePackedDib(ByteSpan packedDib, Raster& out);

// Where the pixel rows of a PackedDib start (after its info header, masks and
// colour table), or nothing when the header is unusable or the block ends first.
std::optional<std::size_t> PackedDibPixelOffset(ByteSpan packedDib);

}  // namespace peekar
