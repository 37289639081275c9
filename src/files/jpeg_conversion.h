// ConvertJpegFile: the BMP file of a JPEG picture, as the convert-to-BMP
// command writes it without reduction, made while the picture is decoded.
// The file is opened when the frame header is read; each MCU row goes to its
// place in the bottom-up file as soon as it is drawn, so no buffer of the
// whole picture is needed, and rows the decode never reached are written
// black at the end. A target that cannot be written out of order (a FIFO, a
// device) gets the whole picture at the end instead. The file is whole or
// not there at all.
#pragma once

#include <string>

#include "codecs/packed_dib.h"

namespace peekar {

// Which decoder converts: ours alone (as ReadJpegFile), or the one the
// marker walk chooses (as ReadAnyJpegFile; libjpeg's pictures are written
// whole at the end).
enum class JpegConversionDecoders { Own, Any };

// The result and the copy outcome are those of ReadJpegFile (or
// ReadAnyJpegFile) with only a copy path and reduce 0, and the file written
// is byte for byte the same. errno tells why a copy failed.
int ConvertJpegFile(const std::string& path, const std::string& bmpPath, JpegConversionDecoders decoders,
                    CopyOutcome* copyOutcome);

}  // namespace peekar
