#include "viewer/picture_decoders.h"

#include "codecs/bmp_file.h"
#include "codecs/gif_file.h"
#include "codecs/jpeg_file.h"

namespace peekar {

PictureDecoders DefaultPictureDecoders() {
    PictureDecoders decoders;
    decoders.readBmp = &ReadBmpFile;
    decoders.readJpeg = &ReadJpegFile;
    decoders.readGif = &ReadGifFile;
    return decoders;
}

}  // namespace peekar
