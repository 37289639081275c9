// ReadBmpFile: the BMP loader used by the viewer and the wallpaper command.
#pragma once

#include <string>

#include "codecs/packed_dib.h"
#include "platform/raster.h"

namespace peekar {

// Returns 1 when the bitmap was made, 0 otherwise. Absent arguments are null.
int ReadBmpFile(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                Palette* palette, int reduce, const std::string* copyPath,
                PackedDib* packedDibOut);

}  // namespace peekar
