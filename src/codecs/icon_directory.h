// Icon directories: the header and entries of an .ico or .cur file and the
// RT_GROUP_ICON resource of a program, and the choice of the entry the
// system loads for a given icon size and screen depth.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/byte_reader.h"

namespace peekar {

struct IconDirEntry {
    int width = 0;   // 1..256 (a 0 byte means 256)
    int height = 0;
    int bits = 0;    // colour depth; 0 when the entry does not say
    int colourCount = 0;
    std::uint32_t bytes = 0;     // size of the image data
    std::uint32_t location = 0;  // file offset (.ico/.cur) or icon resource id (group)
};

inline constexpr std::size_t kIconFileHeaderSize = 6;
inline constexpr std::size_t kIconFileEntrySize = 16;
inline constexpr std::size_t kIconGroupEntrySize = 14;
inline constexpr std::uint16_t kIconTypeIcon = 1;
inline constexpr std::uint16_t kIconTypeCursor = 2;

// Reads the 6-byte header of an icon file or group: false unless reserved is
// 0 and the type is 1 or 2. count receives the number of entries.
bool ReadIconDirHeader(ByteSpan bytes, std::uint16_t& type, std::uint16_t& count);

// Parses `count` entries of an .ico/.cur file directory starting at byte 6.
// For cursors the planes/bit-count fields hold the hot spot, so bits is 0.
bool ParseIconFileEntries(ByteSpan bytes, std::uint16_t type, std::uint16_t count,
                          std::vector<IconDirEntry>& out);

// Parses a whole RT_GROUP_ICON resource (header and 14-byte entries).
bool ParseIconGroup(ByteSpan bytes, std::vector<IconDirEntry>& out);

// The colour depth an entry stands for when its bit count is 0, from its
// colour count (2 -> 1, 16 -> 4, 0 or 256 -> 8).
int DepthFromColourCount(int colourCount);

// The entry the system picks for a cx x cy icon on a screen of `depth` bits:
// the smallest size difference (across plus down), then the colour depth
// closest to the screen's, the first such entry on ties. -1 when empty.
int ChooseIconEntry(const std::vector<IconDirEntry>& entries, int cx, int cy, int depth);

}  // namespace peekar
