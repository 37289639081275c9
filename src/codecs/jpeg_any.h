// DecodeAnyJpeg: how the program decodes a JPEG for the user (viewer,
// slideshow, copy, convert to BMP, wallpaper). A quick walk of the marker
// segments up to the first scan picks the decoder:
//   - baseline and extended sequential Huffman frames (SOF0, SOF1) with one
//     or three components that our decoder takes (its component ids and
//     sampling factors, every component in the first scan, segments one
//     after the other, not an Adobe RGB file) go to our own decoder, with
//     its pixels and result codes;
//   - every other JPEG (progressive, lossless, hierarchical, arithmetic,
//     CMYK/YCCK, ...) goes to libjpeg-turbo (jpeg_libjpeg.h).
// Files without a frame header before their first scan, or that are not
// JPEG at all, stay with our decoder, which reports why.
#pragma once


#include "codecs/bmp_copy_sink.h"
#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

enum class JpegDecoderChoice { Own, Libjpeg };

JpegDecoderChoice ChooseJpegDecoder(ByteSpan file);

// Arguments as for DecodeJpeg; the result is the chosen decoder's (0: the
// picture was made).
int DecodeAnyJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                  int reduce, BmpCopySink* copySink, PackedDib* packedDibOut,
                  CopyOutcome* copyOutcome = nullptr);

// For the screen: decodes with the chosen decoder straight into `picture`
// (0xFFRRGGBB, top row first; see DecodeJpegPicture and
// DecodeJpegWithLibjpegPicture), with no 24-bit rows, bitmap conversion or
// packed DIB. The result is the chosen decoder's; kDecodeCancelled, with
// `picture` empty, when `cancel` was set before the decode finished.
// Never reduces colours (a palette screen takes ReadAnyJpegFile). A raster
// of the same pixel count is reused. Throws nothing.
int DecodeAnyJpegPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel = nullptr);

}  // namespace peekar
