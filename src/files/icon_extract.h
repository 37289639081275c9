// The stand-in for ExtractIconA: icon counts and icons of .ico, .cur and
// .ani files and of programs and libraries (PE32, PE32+, NE resources),
// read from the file at a path, and the images an icon saved in full colour
// holds. The icon and cursor readers do the reading over the file's bytes.
#pragma once

#include <string>
#include <vector>

#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"

namespace peekar {

// ExtractIconA(path, -1): the number of icons the file holds, as Windows
// numbers them; .ico, .cur and .ani count 1; anything unreadable counts 0.
// Reads only headers and the resource directory.
int ExtractIconCount(const std::string& path);

// ExtractIconA(path, index): the image Windows would pick for a 32 x 32 icon
// on a true-colour screen, scaled to 32 x 32 when no such size exists.
// Null when there is no such icon.
IconPtr ExtractIcon(const std::string& path, int index);

// Every image of icon `index` of the file, each at its own size (see
// ReadIconImages); empty when the file cannot be read.
std::vector<IconBitmap> ExtractIconImages(const std::string& path, int index);

// The images of each frame step of the cursor file at `path` (see
// CursorFrameImages); no steps when it cannot be read.
CursorFrameImages ReadCursorFrameImages(const std::string& path);

}  // namespace peekar
