#include "viewer/picture_decoders.h"

#include "codecs/bmp_file.h"
#include "codecs/gif_file.h"
#include "codecs/jpeg_file.h"

namespace peekar {

PictureDecoders DefaultPictureDecoders() {
    PictureDecoders decoders;
    decoders.readBmp = [](const std::string& path, Raster* bitmap, const DeviceContext* dc,
                          Palette* palette, int reduce, const std::string* copyPath,
                          PackedDib* packedDibOut) {
        return ReadBmpFile(path, bitmap, dc, palette, reduce, copyPath, packedDibOut);
    };
    decoders.readJpeg = [](const std::string& path, const DeviceContext* dc, Raster* bitmap,
                           Palette* palette, int reduce, const std::string* copyPath,
                           PackedDib* packedDibOut) {
        return ReadJpegFile(path, dc, bitmap, palette, reduce, copyPath, packedDibOut);
    };
    decoders.readGif = &ReadGifFile;
    return decoders;
}

}  // namespace peekar
