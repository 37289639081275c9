// The baseline JPEG decoder used by the viewer, the convert-to-BMP command
// and the wallpaper command, over a file's bytes (ReadJpegFile in
// files/picture_files.h reads them from a path).
#pragma once


#include "codecs/bmp_copy_sink.h"
#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

// Returns the decoder's result code (0 decoded). Absent arguments are null;
// they mean what they mean for LoadBmp. `copyOutcome`, when given, tells
// what became of the copy handed to copySink.
int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, BmpCopySink* copySink, PackedDib* packedDibOut,
               CopyOutcome* copyOutcome = nullptr);

class JpegRowSink;

// Decodes `file` with our decoder (no reduction), handing the picture to
// `sink` an MCU row at a time (see JpegRowSink), and ends the sink when the
// frame header was read, whatever the result, unless `cancel` stopped the
// decode (kDecodeCancelled). Returns the decoder's code.
int DecodeJpegRows(ByteSpan file, JpegRowSink& sink, const DecodeCancelFlag* cancel = nullptr);

// Decodes `file` with our decoder straight into `picture`, as the screen
// draws it (0xFFRRGGBB, top row first): the pixels the bitmap of
// DecodeJpeg would hold on a true-colour screen, without its 24-bit rows,
// device bitmap conversion or packed DIB. The result is the decoder's
// code; `picture` holds the picture whenever the frame header was read
// (black where the decode did not reach), and is empty otherwise. Set
// `cancel` to stop the decode after its current MCU row: the result is then
// kDecodeCancelled and `picture` empty. A raster of the same pixel count
// is reused. Throws nothing.
int DecodeJpegPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel = nullptr);

}  // namespace peekar
