#include "viewer/picture_decoders.h"

namespace peekar {

PictureDecoders DefaultPictureDecoders() {
    PictureDecoders decoders;
    return decoders;
}

IconPtr LookupMediaTypeIcon(const std::string&) { return nullptr; }

}  // namespace peekar
