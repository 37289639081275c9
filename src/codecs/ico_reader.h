// .ico and .cur files: their directories and choosing and decoding the image
// the system loads.
#pragma once

#include <vector>

#include "codecs/icon_bitmap.h"
#include "codecs/icon_byte_source.h"
#include "codecs/icon_directory.h"
#include "codecs/icon_image.h"

namespace peekar {

// True when the source starts with a valid icon or cursor file header with
// at least one directory entry, all inside the file.
bool IsIconFileHeader(const ByteSource& source);

// The directory of an icon or cursor file. Entries that leave their depth 0
// (every cursor entry, and many icon entries) take it from the image's own
// header, for the first 256 entries.
bool ReadIconFileDirectory(const ByteSource& source, std::vector<IconDirEntry>& entries);

// The file range of an entry's image: a size that runs past the end of the
// file is cut at the end. False when the image starts past the end.
bool IconEntryRange(const ByteSource& source, const IconDirEntry& entry, std::uint64_t& offset,
                    std::uint64_t& length);

// Reads the image the system picks for a kIconSize icon on a true-colour
// screen, scaled to kIconSize x kIconSize. Falls back to the other entries,
// in the order the choice ranks them, when the chosen one cannot be decoded.
// Entries that point at bytes already tried are not decoded again.
bool ReadIconFileImage(const ByteSource& source, IconBitmap& out,
                       IconDecodeBudget* budget = nullptr);

}  // namespace peekar
