// BmpCopySink: where a picture loader or decoder hands the BMP copy it makes
// of the picture it read (the convert-to-BMP and wallpaper commands keep
// it). Codecs never open or write a file themselves: the file layer's
// BmpFileCopy (files/bmp_files.h) writes the copy to a file.
#pragma once

#include "codecs/byte_reader.h"

namespace peekar {

class BmpCopySink {
public:
    virtual ~BmpCopySink() = default;
    // The copy: what follows the 14-byte file header of a BMP file, as its
    // header area (info header, masks, colour table) and its pixel rows.
    // False when it could not be kept (errno tells why).
    virtual bool Keep(ByteSpan headerArea, ByteSpan pixels) = 0;
};

}  // namespace peekar
