// Photos upright: the Orientation tag (0x0112) that cameras and phones write
// into a JPEG's EXIF block, and turning a decoded picture as it says.
//
// Orientation values, as the EXIF standard numbers them: what the stored
// rows must undergo to be shown upright.
//   1 as stored            5 mirrored along the top-left diagonal (transposed)
//   2 mirrored left-right  6 turned 90 degrees clockwise
//   3 turned 180 degrees   7 mirrored along the top-right diagonal
//   4 mirrored top-bottom  8 turned 90 degrees counter-clockwise
// Values 5 to 8 swap the picture's width and height.
#pragma once

#include "codecs/packed_dib.h"
#include "codecs/raster.h"
#include "platform/byte_span.h"

namespace peekar {

inline constexpr int kOrientationAsStored = 1;

// The orientation a JPEG file's first EXIF block (an APP1 segment that
// begins "Exif\0\0", among the segments before the first scan) gives, 1 to
// 8. 1 when the file has no such block or no tag, and when the block is
// damaged (it is then ignored): a TIFF header that is neither "II" nor "MM"
// with 42, an IFD or entry past the block's end, a tag that is not one
// SHORT, or a value outside 1 to 8. Every read is bounds-checked.
int JpegExifOrientation(ByteSpan file);

// For a picture of width x height stored pixels: where the pixel at (x, y)
// of the upright picture is stored. (x, y) lies in the upright picture,
// which is height x width for orientations 5 to 8.
struct StoredPixel {
    int x;
    int y;
};
StoredPixel OrientedSource(int orientation, int width, int height, int x, int y);

// Turns a picture as `orientation` says. True when done (also for 1 and
// for values outside 2 to 8, which change nothing); false, with the picture
// unchanged, when the memory for the turned copy cannot be had.
bool OrientRaster(Raster& picture, int orientation);

// The same for a packed DIB of 8, 24 or 32 bits per pixel without
// compression (the forms the JPEG decoders write); its colour table and
// resolution stay, its rows stay bottom-up. False, with the block
// unchanged, for another form or without memory.
bool OrientPackedDib(PackedDib& dib, int orientation);

}  // namespace peekar
