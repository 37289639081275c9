// ReadJpegFile: the baseline JPEG decoder used by the viewer, the
// convert-to-BMP command and the wallpaper command.
#pragma once

#include <string>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

namespace peekar {

// Returns the decoder's result code (0 decoded). Absent arguments are null;
// they mean what they mean for ReadBmpFile. `copyOutcome`, when given, tells
// what became of the BMP file at copyPath.
int ReadJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                 Palette* palette, int reduce, const std::string* copyPath,
                 PackedDib* packedDibOut, CopyOutcome* copyOutcome = nullptr);

// The same over bytes already in memory (no file access but the copy).
int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, const std::string* copyPath, PackedDib* packedDibOut,
               CopyOutcome* copyOutcome = nullptr);

}  // namespace peekar
