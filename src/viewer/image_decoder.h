// The still pictures of the formats Qt's image plugins read (PNG, WebP,
// TIFF, TGA, the portable any-maps, XPM, ...): the file is read whole within
// the file budget, as for the program's own decoders, and a picture whose
// declared size is over the picture budget is refused before it is decoded.
#pragma once

#include <string>

#include "codecs/decode_cancel.h"
#include "codecs/raster.h"
#include "viewer/picture_decoders.h"

namespace peekar {

// Loads the picture at `path` as the viewer shows it: out.picture as the
// screen draws it (a transparent picture over white) and a halftone
// palette; the copy commands make their DIB from the picture. `reduce` is
// not used: these pictures are never reduced. `cancel` is looked at before
// and after the decode (Qt's readers cannot be stopped inside one). Says
// why a picture could not be shown.
PictureFault ReadImageFile(const std::string& path, const DeviceContext& dc, int reduce,
                           StillPicture& out, const DecodeCancelFlag* cancel);

}  // namespace peekar
