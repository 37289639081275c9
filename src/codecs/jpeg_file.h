// The baseline JPEG decoder used by the viewer, the convert-to-BMP command
// and the wallpaper command, over a file's bytes (ReadJpegFile in
// files/picture_files.h reads them from a path).
#pragma once

#include <string>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

// Returns the decoder's result code (0 decoded). Absent arguments are null;
// they mean what they mean for LoadBmp. `copyOutcome`, when given, tells
// what became of the BMP file at copyPath.
int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, const std::string* copyPath, PackedDib* packedDibOut,
               CopyOutcome* copyOutcome = nullptr);

}  // namespace peekar
