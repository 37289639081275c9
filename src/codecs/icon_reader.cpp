// Icon counts and icons over the icon readers: the file kind is told by its
// first bytes, whatever its name.
#include "codecs/icon_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codecs/ani_reader.h"
#include "codecs/ico_reader.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_directory.h"
#include "codecs/program_resources.h"

namespace peekar {
namespace {

// Group entries looked at and images decoded before giving up on a group.
constexpr std::size_t kMaxChoices = 64;
// Counts decodes apart from the entries looked at, so a group of many broken images ends after 8
// distinct byte ranges even when more entries remain.
constexpr int kMaxDecodeAttempts = 8;

// The program icon image the system picks from group icon `index`: the best
// entry first, then the others in directory order when it cannot be read.
// Entries whose resources hold the same bytes are decoded once.
bool ReadProgramIcon(const ProgramResources& resources, int index, IconBitmap& out,
                     IconDecodeBudget& budget) {
    std::vector<std::uint8_t> group;
    std::vector<IconDirEntry> entries;
    if (!resources.GroupIcon(index, group) || !ParseIconGroup(group, entries)) return false;
    // The choice is made for a 32-bit screen at the standard icon size; a negative result means
    // that no entry was chosen.
    const int best = ChooseIconEntry(entries, kIconSize, kIconSize, 32);
    if (best < 0) return false;
    std::vector<std::size_t> order{static_cast<std::size_t>(best)};
    // Appends the fallbacks behind the best entry without listing it twice: with 4 entries and
    // best 2, the order is 2, 0, 1, 3.
    for (std::size_t i = 0; i < entries.size() && order.size() < kMaxChoices; ++i)
        if (i != static_cast<std::size_t>(best)) order.push_back(i);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tried;
    int decoded = 0;
    for (std::size_t i : order) {
        if (decoded >= kMaxDecodeAttempts) break;
        std::pair<std::uint64_t, std::uint64_t> range;
        const auto id = static_cast<std::uint16_t>(entries[i].location);
        // Missing resources and repeated ranges are skipped before the counter moves, so they use
        // up none of the 8 attempts.
        if (!resources.IconImageRange(id, range.first, range.second) ||
            std::find(tried.begin(), tried.end(), range) != tried.end())
            continue;
        tried.push_back(range);
        // Counted before the read, so an image that cannot be read or decoded still uses an
        // attempt.
        ++decoded;
        std::vector<std::uint8_t> image;
        if (resources.IconImage(id, image) &&
            DecodeIconImageAt(image, kIconSize, kIconSize, out, &budget))
            return true;
    }
    return false;
}

// Wraps one bitmap as an icon with a single frame, the form in which still files and program icons
// are returned.
IconPtr StillIcon(IconBitmap bitmap) {
    auto icon = std::make_shared<Icon>();
    icon->frames.push_back(std::move(bitmap));
    return icon;
}

// A PNG counts as one icon when its first chunk is an image header with a
// size; the pixels are only read when the icon is extracted.
bool HasPngImageHeader(const ByteSource& source) {
    // Covers the 8-byte signature, the chunk length at 8, the chunk type at 12, the width at 16
    // and the height at 20.
    std::uint8_t head[24];
    // The read comes first, so head is not examined unless it was filled. PNG stores sizes high
    // byte first, but a test against zero gives the same answer in either byte order.
    return source.Read(0, sizeof head, head) && std::memcmp(head + 12, "IHDR", 4) == 0 &&
           Le32(head + 16) != 0 && Le32(head + 20) != 0;
}

}  // namespace

bool ReadWholeIconFile(const ByteSource& source, std::vector<std::uint8_t>& out) {
    // Passes the budget as the limit, so a file larger than it makes the read fail instead of
    // being cut short.
    return source.ReadInto(0, source.Size(), out, kIconFileBudgetBytes);
}

IconFileType DetectIconFileType(const ByteSource& source) {
    std::uint8_t head[12] = {};
    // A file shorter than 12 bytes is still tested, over the bytes it has: a 6-byte file gives n =
    // 6 and a span of 6.
    const std::size_t n = source.Size() < sizeof head ? static_cast<std::size_t>(source.Size())
                                                      : sizeof head;
    if (!source.Read(0, n, head)) return IconFileType::Unknown;
    const ByteSpan span(head, n);
    // Two bytes decide for a program; whether it really holds resources is found out later by
    // OpenProgramResources.
    if (n >= 2 && head[0] == 'M' && head[1] == 'Z') return IconFileType::Program;
    if (IsAniHeader(span)) return IconFileType::AnimatedCursor;
    if (IsPngSignature(span)) return IconFileType::Png;
    std::uint16_t type = 0, count = 0;
    // Tested last, after the kinds that have a distinct signature.
    if (ReadIconDirHeader(span, type, count)) return IconFileType::IconFile;
    return IconFileType::Unknown;
}

int CountIcons(const ByteSource& source) {
    switch (DetectIconFileType(source)) {
        // Detection looks at the first 12 bytes at most; the header check on the whole source then
        // decides whether the file counts as an icon.
        case IconFileType::IconFile: return IsIconFileHeader(source) ? 1 : 0;
        // Counted from the header alone, without parsing the animation, so ReadIcon can still
        // return null for index 0.
        case IconFileType::AnimatedCursor: return 1;
        case IconFileType::Png: return HasPngImageHeader(source) ? 1 : 0;
        case IconFileType::Program: {
            const auto resources = OpenProgramResources(source);
            return resources ? resources->GroupIconCount() : 0;
        }
        case IconFileType::Unknown: break;
    }
    return 0;
}

IconPtr ReadIcon(const ByteSource& source, int index) {
    IconDecodeBudget budget;
    return ReadIcon(source, index, budget);
}

IconPtr ReadIcon(const ByteSource& source, int index, IconDecodeBudget& budget) {
    // With negative indexes gone, the single-icon kinds below need only test for index 0, and
    // programs pass the index on to their group lookup.
    if (index < 0) return nullptr;
    switch (DetectIconFileType(source)) {
        case IconFileType::IconFile: {
            IconBitmap bitmap;
            if (index != 0 || !ReadIconFileImage(source, bitmap, &budget)) return nullptr;
            return StillIcon(std::move(bitmap));
        }
        case IconFileType::AnimatedCursor: {
            std::vector<std::uint8_t> bytes;
            if (index != 0 || !ReadWholeIconFile(source, bytes)) return nullptr;
            return ReadAnimatedCursor(bytes, budget);
        }
        case IconFileType::Png: {
            std::vector<std::uint8_t> bytes;
            IconBitmap bitmap;
            // The index is tested before the file is read, so asking for a second icon costs no
            // read of the whole file.
            if (index != 0 || !ReadWholeIconFile(source, bytes) ||
                !DecodeIconImageAt(bytes, kIconSize, kIconSize, bitmap, &budget))
                return nullptr;
            return StillIcon(std::move(bitmap));
        }
        case IconFileType::Program: {
            const auto resources = OpenProgramResources(source);
            IconBitmap bitmap;
            if (!resources || !ReadProgramIcon(*resources, index, bitmap, budget)) return nullptr;
            return StillIcon(std::move(bitmap));
        }
        case IconFileType::Unknown: break;
    }
    return nullptr;
}

// The temporary source lives until the call returns, which is long enough because the count is a
// plain number.
int CountIconsInBytes(ByteSpan bytes) { return CountIcons(SpanSource(bytes)); }

IconPtr ExtractIconFromBytes(ByteSpan bytes, int index) {
    return ReadIcon(SpanSource(bytes), index);
}

}  // namespace peekar
