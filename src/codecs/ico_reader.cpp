#include "codecs/ico_reader.h"

#include <algorithm>
#include <utility>

namespace peekar {
namespace {

// Largest single image read from an icon file.
constexpr std::uint64_t kIconEntryBudgetBytes = 32ull * 1024 * 1024;
// Entries whose depth is looked up in the image, entries looked at and
// images decoded before giving up, so that a hostile directory of 65535
// entries stays cheap.
constexpr std::size_t kMaxPeekedEntries = 256;
constexpr int kMaxChoices = 64;
constexpr int kMaxDecodeAttempts = 8;

}  // namespace

bool IsIconFileHeader(const ByteSource& source) {
    std::uint8_t head[kIconFileHeaderSize];
    std::uint16_t type = 0, count = 0;
    return source.Read(0, sizeof head, head) && ReadIconDirHeader(head, type, count) &&
           count != 0 &&
           RangeFits(source.Size(), kIconFileHeaderSize,
                     static_cast<std::uint64_t>(count) * kIconFileEntrySize);
}

bool ReadIconFileDirectory(const ByteSource& source, std::vector<IconDirEntry>& entries) {
    std::uint8_t head[kIconFileHeaderSize];
    std::uint16_t type = 0, count = 0;
    if (!source.Read(0, sizeof head, head) || !ReadIconDirHeader(head, type, count) || count == 0)
        return false;
    std::vector<std::uint8_t> directory;
    if (!source.ReadInto(0, kIconFileHeaderSize + count * kIconFileEntrySize, directory,
                         kIconFileHeaderSize + 65535 * kIconFileEntrySize) ||
        !ParseIconFileEntries(directory, type, count, entries))
        return false;
    // Cursor entries keep their hot spot where icons keep planes and depth,
    // and many icon files leave the depth 0: take it from the image itself.
    for (std::size_t i = 0; i < entries.size() && i < kMaxPeekedEntries; ++i) {
        IconDirEntry& e = entries[i];
        if (e.bits != 0) continue;
        std::uint8_t image[16] = {};
        if (source.Read(e.location, sizeof image, image)) e.bits = PeekIconImageDepth(image);
    }
    return true;
}

bool IconEntryRange(const ByteSource& source, const IconDirEntry& entry, std::uint64_t& offset,
                    std::uint64_t& length) {
    if (entry.location >= source.Size()) return false;
    offset = entry.location;
    length = std::min<std::uint64_t>(entry.bytes, source.Size() - entry.location);
    return true;
}

bool ReadIconFileImage(const ByteSource& source, IconBitmap& out, IconDecodeBudget* budget) {
    std::vector<IconDirEntry> remaining;
    if (!ReadIconFileDirectory(source, remaining)) return false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tried;
    int decoded = 0;
    for (int choice = 0; choice < kMaxChoices && decoded < kMaxDecodeAttempts && !remaining.empty();
         ++choice) {
        const int pick = ChooseIconEntry(remaining, kIconSize, kIconSize, 32);
        if (pick < 0) break;
        const IconDirEntry entry = remaining[static_cast<std::size_t>(pick)];
        remaining.erase(remaining.begin() + pick);
        std::pair<std::uint64_t, std::uint64_t> range;
        if (!IconEntryRange(source, entry, range.first, range.second) ||
            std::find(tried.begin(), tried.end(), range) != tried.end())
            continue;
        tried.push_back(range);
        ++decoded;
        std::vector<std::uint8_t> bytes;
        if (source.ReadInto(range.first, range.second, bytes, kIconEntryBudgetBytes) &&
            DecodeIconImageAt(bytes, kIconSize, kIconSize, out, budget))
            return true;
    }
    return false;
}

}  // namespace peekar
