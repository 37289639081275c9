// The decoders the viewer loads pictures with, as one table so the viewer
// can be built and driven before every decoder is linked in.
#pragma once

#include <string>

#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "platform/raster.h"

namespace peekar {

struct PictureDecoders {
    int (*readBmp)(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                   Palette* palette, int reduce, const std::string* copyPath,
                   PackedDib* packedDibOut) = nullptr;
    int (*readJpeg)(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                    Palette* palette, int reduce, const std::string* copyPath,
                    PackedDib* packedDibOut) = nullptr;
    int (*readGif)(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                   PackedDib* firstFrameDib) = nullptr;
};

// The program's decoders; an absent one means that format cannot be shown.
PictureDecoders DefaultPictureDecoders();

}  // namespace peekar
