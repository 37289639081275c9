// .ico and .cur files: choosing and decoding the image the system loads.
#pragma once

#include "platform/icon_byte_source.h"
#include "platform/icon_image.h"

namespace peekar {

// True when the source starts with a valid icon or cursor file header with
// at least one directory entry, all inside the file.
bool IsIconFileHeader(const ByteSource& source);

// Reads the image the system picks for a kIconSize icon on a true-colour
// screen, scaled to kIconSize x kIconSize. Falls back to the other entries,
// in the order the choice ranks them, when the chosen one cannot be decoded.
// `pixelBudget` as for DecodeIconImage.
bool ReadIconFileImage(const ByteSource& source, IconBitmap& out,
                       std::uint64_t* pixelBudget = nullptr);

}  // namespace peekar
