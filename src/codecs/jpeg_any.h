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

#include <string>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

enum class JpegDecoderChoice { Own, Libjpeg };

JpegDecoderChoice ChooseJpegDecoder(ByteSpan file);

// Arguments as for DecodeJpeg; the result is the chosen decoder's (0: the
// picture was made).
int DecodeAnyJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                  int reduce, const std::string* copyPath, PackedDib* packedDibOut,
                  CopyOutcome* copyOutcome = nullptr);

}  // namespace peekar
