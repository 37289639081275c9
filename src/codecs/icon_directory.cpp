#include "codecs/icon_directory.h"

#include <cstdlib>
#include <limits>

namespace peekar {

bool ReadIconDirHeader(ByteSpan bytes, std::uint16_t& type, std::uint16_t& count) {
    std::uint16_t reserved = 0;
    if (!ReadLe16(bytes, 0, reserved) || !ReadLe16(bytes, 2, type) || !ReadLe16(bytes, 4, count))
        return false;
    return reserved == 0 && (type == kIconTypeIcon || type == kIconTypeCursor);
}

namespace {

int SizeByte(std::uint8_t b) { return b == 0 ? 256 : b; }

// The two kinds of directory entry share their first 12 bytes (width,
// height, colour count, reserved, planes, bit count, data size) and differ
// in what follows: a 32-bit file offset in files, a 16-bit resource id in
// groups.
struct EntryLayout {
    std::size_t size;
    int locationBytes;  // 4 or 2
};
constexpr EntryLayout kFileEntry{kIconFileEntrySize, 4};
constexpr EntryLayout kGroupEntry{kIconGroupEntrySize, 2};
static_assert(kFileEntry.size >= 12 + 4 && kGroupEntry.size >= 12 + 2);

// Reads `count` entries from byte 6 on; false (out untouched) when they do
// not all lie within the bytes. withBits false leaves bits at 0 (cursors
// keep the hot spot there).
bool ReadEntries(ByteSpan bytes, std::uint16_t count, const EntryLayout& layout, bool withBits,
                 std::vector<IconDirEntry>& out) {
    if (!RangeFits(bytes.size(), kIconFileHeaderSize, static_cast<std::uint64_t>(count) * layout.size))
        return false;
    out.clear();
    out.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes.data() + kIconFileHeaderSize + i * layout.size;
        IconDirEntry e;
        e.width = SizeByte(p[0]);
        e.height = SizeByte(p[1]);
        e.colourCount = p[2];
        e.bits = withBits ? Le16(p + 6) : 0;
        e.bytes = Le32(p + 8);
        e.location = layout.locationBytes == 4 ? Le32(p + 12) : Le16(p + 12);
        out.push_back(e);
    }
    return true;
}

}  // namespace

bool ParseIconFileEntries(ByteSpan bytes, std::uint16_t type, std::uint16_t count,
                          std::vector<IconDirEntry>& out) {
    return ReadEntries(bytes, count, kFileEntry, type == kIconTypeIcon, out);
}

bool ParseIconGroup(ByteSpan bytes, std::vector<IconDirEntry>& out) {
    std::uint16_t type = 0, count = 0;
    if (!ReadIconDirHeader(bytes, type, count)) return false;
    return ReadEntries(bytes, count, kGroupEntry, true, out);
}

int DepthFromColourCount(int colourCount) {
    if (colourCount == 0 || colourCount > 16) return 8;
    if (colourCount > 2) return 4;
    return 1;
}

int ChooseIconEntry(const std::vector<IconDirEntry>& entries, int cx, int cy, int depth) {
    int bestX = 0, bestY = 0;
    unsigned bestTotal = std::numeric_limits<unsigned>::max();
    for (const IconDirEntry& e : entries) {
        const int dx = std::abs(cx - e.width), dy = std::abs(cy - e.height);
        if (static_cast<unsigned>(dx + dy) < bestTotal) {
            bestTotal = static_cast<unsigned>(dx + dy);
            bestX = dx;
            bestY = dy;
        }
    }
    int best = -1;
    unsigned bestColour = std::numeric_limits<unsigned>::max();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IconDirEntry& e = entries[i];
        if (std::abs(cx - e.width) != bestX || std::abs(cy - e.height) != bestY) continue;
        const int bits = e.bits != 0 ? e.bits : DepthFromColourCount(e.colourCount);
        const unsigned diff = static_cast<unsigned>(std::abs(depth - bits));
        if (diff < bestColour) {
            bestColour = diff;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace peekar
