// The still pictures of the formats Qt's image plugins read (PNG, WebP,
// TIFF, TGA, the portable any-maps, XPM, ...): the file is read whole within
// the file budget, as for the program's own decoders, and a picture whose
// declared size is over the picture budget is refused before it is decoded.
#pragma once

#include <string>

#include "codecs/packed_dib.h"
#include "codecs/raster.h"
#include "viewer/picture_decoders.h"

namespace peekar {

// Loads the picture at `path` as the viewer shows it: `bitmap` as the
// screen draws it (a transparent picture over white), `palette` a halftone
// palette, `packedDibOut` the 24-bit DIB the copy and drag commands hand
// out. `reduce` and `copyPath` are not used: these pictures are never
// reduced or converted. Says why a picture could not be shown.
PictureFault ReadImageFile(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                           Palette* palette, int reduce, const std::string* copyPath,
                           PackedDib* packedDibOut);

}  // namespace peekar
