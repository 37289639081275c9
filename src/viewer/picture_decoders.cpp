#include "viewer/picture_decoders.h"

#include "codecs/bmp_file.h"
#include "codecs/gif_file.h"

namespace peekar {

PictureDecoders DefaultPictureDecoders() {
    PictureDecoders decoders;
    decoders.readBmp = &ReadBmpFile;
    decoders.readGif = &ReadGifFile;
    return decoders;
}

IconPtr LookupMediaTypeIcon(const std::string&) { return nullptr; }

}  // namespace peekar
