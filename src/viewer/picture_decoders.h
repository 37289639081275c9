// The decoders the viewer loads pictures with, as one table so the viewer
// can be built and driven before every decoder is linked in.
#pragma once

#include <string>

#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "platform/icon_extract.h"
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

// The shell icon of a media file type, looked up by a sample file name of
// which only the extension counts; null when none is registered or the type
// shows each file's own icon.
IconPtr LookupMediaTypeIcon(const std::string& sampleName);

}  // namespace peekar
