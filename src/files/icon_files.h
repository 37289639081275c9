// Saving icon files: the 766-byte 16-colour icon of an icon or of one frame
// of a cursor (codecs/icon_writer.h), and the full-colour icon of every image
// given (codecs/icon_writer_full.h). A file is written whole or not at all:
// a failed write leaves any old file as it was.
#pragma once

#include <string>
#include <vector>

#include "codecs/icon_image.h"
#include "codecs/raster.h"

namespace peekar {

// 1 when the file was created (or replaced) and written, else 0.
int WriteIconFile(const Icon& icon, const std::string& path,
                  const DeviceContext& dc = DeviceContext{});
// 1 when the frame was drawn and the file written; 0 when the step does not
// draw (no file is made then) or the file cannot be written.
int WriteIconFrameFile(const Icon& icon, int step, const std::string& path,
                       const DeviceContext& dc = DeviceContext{});

// 1 when the file was created (or replaced) and written, else 0 (errno tells
// why; EINVAL when there was nothing to write).
int WriteFullColourIconFile(const std::vector<IconBitmap>& images, const std::string& path);

}  // namespace peekar
