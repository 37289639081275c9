#include "platform/ico_reader.h"

#include <algorithm>

#include "platform/icon_bitmap.h"
#include "platform/icon_directory.h"

namespace peekar {
namespace {

// Largest single image read from an icon file.
constexpr std::uint64_t kIconEntryBudgetBytes = 32ull * 1024 * 1024;
// Entries whose depth is looked up in the image, and images tried before
// giving up, so that a hostile directory of 65535 entries stays cheap.
constexpr std::size_t kMaxPeekedEntries = 256;
constexpr int kMaxDecodeAttempts = 8;

bool ReadDirectory(const ByteSource& source, std::uint16_t& type,
                   std::vector<IconDirEntry>& entries) {
    std::uint8_t head[kIconFileHeaderSize];
    std::uint16_t count = 0;
    if (!source.Read(0, sizeof head, head) || !ReadIconDirHeader(head, type, count) || count == 0)
        return false;
    std::vector<std::uint8_t> directory;
    if (!source.ReadInto(0, kIconFileHeaderSize + count * kIconFileEntrySize, directory,
                         kIconFileHeaderSize + 65535 * kIconFileEntrySize))
        return false;
    return ParseIconFileEntries(directory, type, count, entries);
}

// The image bytes of an entry; a size that runs past the end of the file is
// cut at the end.
bool ReadEntry(const ByteSource& source, const IconDirEntry& e, std::vector<std::uint8_t>& out) {
    if (e.location >= source.Size()) return false;
    const std::uint64_t length = std::min<std::uint64_t>(e.bytes, source.Size() - e.location);
    return source.ReadInto(e.location, length, out, kIconEntryBudgetBytes);
}

}  // namespace

bool IsIconFileHeader(const ByteSource& source) {
    std::uint8_t head[kIconFileHeaderSize];
    std::uint16_t type = 0, count = 0;
    return source.Read(0, sizeof head, head) && ReadIconDirHeader(head, type, count) &&
           count != 0 &&
           RangeFits(source.Size(), kIconFileHeaderSize,
                     static_cast<std::uint64_t>(count) * kIconFileEntrySize);
}

bool ReadIconFileImage(const ByteSource& source, IconBitmap& out, std::uint64_t* pixelBudget) {
    std::uint16_t type = 0;
    std::vector<IconDirEntry> entries;
    if (!ReadDirectory(source, type, entries)) return false;
    // Cursor entries keep their hot spot where icons keep planes and depth,
    // and many icon files leave the depth 0: take it from the image itself.
    for (std::size_t i = 0; i < entries.size() && i < kMaxPeekedEntries; ++i) {
        IconDirEntry& e = entries[i];
        if (e.bits != 0) continue;
        std::uint8_t head[16] = {};
        if (source.Read(e.location, sizeof head, head)) e.bits = PeekIconImageDepth(head);
    }
    std::vector<IconDirEntry> remaining = entries;
    for (int attempt = 0; attempt < kMaxDecodeAttempts && !remaining.empty(); ++attempt) {
        const int pick = ChooseIconEntry(remaining, kIconSize, kIconSize, 32);
        if (pick < 0) break;
        std::vector<std::uint8_t> bytes;
        IconBitmap bitmap;
        if (ReadEntry(source, remaining[static_cast<std::size_t>(pick)], bytes) &&
            DecodeIconImage(bytes, bitmap, pixelBudget)) {
            out = ScaleIconBitmap(bitmap, kIconSize, kIconSize);
            return true;
        }
        remaining.erase(remaining.begin() + pick);
    }
    return false;
}

}  // namespace peekar
