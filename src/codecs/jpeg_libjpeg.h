// DecodeJpegWithLibjpeg: the JPEG files our own decoder does not read
// (progressive, arithmetic-coded, four-component CMYK/YCCK and the like),
// decoded by libjpeg-turbo into the same 24-bit rows as our decoder's, so
// the same output stage makes the bitmap, the reduced picture, the BMP copy
// and the packed DIB.
#pragma once


#include "codecs/bmp_copy_sink.h"
#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

// Most scans a file may have. Encoders write about ten; a file with
// thousands of scans makes each one pass over the whole picture again.
inline constexpr int kLibjpegScanLimit = 1000;

// Decodes `file` with libjpeg and hands the picture to the output stage
// (arguments as for DecodeJpeg). Result codes are the decoder's:
//   0   the picture was made (also when the data ends early or is damaged
//       after the first rows: the picture holds what could be decoded);
//   3   the picture is over the memory budget;
//   4   libjpeg found the data unusable;
//   11  a JPEG process libjpeg cannot decode either (lossless, hierarchical,
//       12-bit samples, JPEG-LS, a height given only at the end).
// The output stage runs only when the picture was made.
int DecodeJpegWithLibjpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap,
                          Palette* palette, int reduce, BmpCopySink* copySink,
                          PackedDib* packedDibOut, CopyOutcome* copyOutcome = nullptr);

// Decodes `file` with libjpeg straight into `picture` as the screen draws
// it (0xFFRRGGBB, top row first), the pixels DecodeJpegWithLibjpeg's
// bitmap would hold. Result codes as above, or kDecodeCancelled when
// `cancel` was set (checked between batches of rows); `picture` holds the
// picture only when the result is 0. Throws nothing.
int DecodeJpegWithLibjpegPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel = nullptr);

}  // namespace peekar
