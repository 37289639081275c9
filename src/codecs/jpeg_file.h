// ReadJpegFile: the baseline JPEG decoder used by the viewer, the
// convert-to-BMP command and the wallpaper command.
#pragma once

#include <string>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
#include "platform/raster.h"

namespace peekar {

// Returns the decoder's result code (0 decoded). Absent arguments are null;
// they mean what they mean for ReadBmpFile.
int ReadJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                 Palette* palette, int reduce, const std::string* copyPath,
                 PackedDib* packedDibOut);

// The same over bytes already in memory (no file access).
int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, const std::string* copyPath, PackedDib* packedDibOut);

}  // namespace peekar
