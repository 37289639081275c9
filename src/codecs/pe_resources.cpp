// PE32 / PE32+ resources: the resource directory is a three-level tree
// (type, name, language) of IMAGE_RESOURCE_DIRECTORY tables. Only the type
// and name levels and the first language are read, so a hostile tree with
// loops or deep nesting is never followed further than three levels.
#include <algorithm>

#include "codecs/program_resources.h"

namespace peekar {
namespace {

constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint32_t kMaxSections = 96;
constexpr std::uint32_t kMaxDirectoryEntries = 65536;

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawPointer;
};

// The file offset of `size` bytes at `rva`: false unless they lie in the
// file data of one section.
bool MapRva(const std::vector<Section>& sections, std::uint32_t rva, std::uint32_t size,
            std::uint64_t& offset) {
    for (const Section& s : sections) {
        const std::uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || rva - s.virtualAddress >= extent) continue;
        const std::uint64_t delta = rva - s.virtualAddress;
        if (!RangeFits(s.rawSize, delta, size)) return false;
        offset = static_cast<std::uint64_t>(s.rawPointer) + delta;
        return true;
    }
    return false;
}

struct DirEntry {
    std::uint32_t name;    // id, or name offset with the high bit
    std::uint32_t target;  // data entry offset, or subdirectory with the high bit
};

class PeResources final : public ProgramResources {
public:
    PeResources(const ByteSource& source, std::vector<Section> sections, std::uint64_t base)
        : ProgramResources(source), m_sections(std::move(sections)), m_base(base) {}

    bool Load() {
        std::vector<DirEntry> types;
        if (!ReadDirectory(0, types)) return false;
        for (const DirEntry& t : types) {
            if ((t.name & kSubdirectoryBit) || !(t.target & kSubdirectoryBit)) continue;
            if (t.name == kRtGroupIcon && !m_hasGroups) {
                m_hasGroups = ReadDirectory(t.target & ~kSubdirectoryBit, m_groups);
            } else if (t.name == kRtIcon && !m_hasIcons) {
                m_hasIcons = true;
                m_iconDirectory = t.target & ~kSubdirectoryBit;
            }
        }
        return true;
    }

    int GroupIconCount() const override { return static_cast<int>(m_groups.size()); }

    bool GroupIcon(int index, std::vector<std::uint8_t>& out) const override {
        if (index < 0 || index >= GroupIconCount()) return false;
        std::uint64_t offset = 0, length = 0;
        return NameDataRange(m_groups[static_cast<std::size_t>(index)], offset, length) &&
               m_source.ReadInto(offset, length, out, kIconResourceBudgetBytes);
    }

    bool IconImageRange(std::uint16_t id, std::uint64_t& offset,
                        std::uint64_t& length) const override {
        if (!m_hasIcons) return false;
        std::vector<DirEntry> icons;
        if (!ReadDirectory(m_iconDirectory, icons)) return false;
        for (const DirEntry& e : icons) {
            if (!(e.name & kSubdirectoryBit) && e.name == id) return NameDataRange(e, offset, length);
        }
        return false;
    }

private:
    bool ReadDirectory(std::uint32_t offset, std::vector<DirEntry>& out) const {
        std::uint8_t head[16];
        if (!m_source.Read(m_base + offset, sizeof head, head)) return false;
        const std::uint32_t count = static_cast<std::uint32_t>(Le16(head + 12)) + Le16(head + 14);
        if (count > kMaxDirectoryEntries) return false;
        std::vector<std::uint8_t> raw;
        if (!m_source.ReadInto(m_base + offset + 16, static_cast<std::uint64_t>(count) * 8, raw,
                               kMaxDirectoryEntries * 8))
            return false;
        out.clear();
        out.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            out.push_back({Le32(raw.data() + i * 8), Le32(raw.data() + i * 8 + 4)});
        return true;
    }

    // A name entry leads to a language directory; the first language that is
    // a data entry is the resource. A name entry that is itself a data entry
    // (no language level) is taken as it is.
    bool NameDataRange(const DirEntry& nameEntry, std::uint64_t& offset,
                       std::uint64_t& length) const {
        if (!(nameEntry.target & kSubdirectoryBit)) return DataRange(nameEntry.target, offset, length);
        std::vector<DirEntry> languages;
        if (!ReadDirectory(nameEntry.target & ~kSubdirectoryBit, languages)) return false;
        for (const DirEntry& l : languages) {
            if (!(l.target & kSubdirectoryBit)) return DataRange(l.target, offset, length);
        }
        return false;
    }

    // The file range of a data entry's bytes: they must lie in the file data
    // of one section.
    bool DataRange(std::uint32_t dataEntry, std::uint64_t& offset, std::uint64_t& length) const {
        std::uint8_t entry[16];
        if (!m_source.Read(m_base + dataEntry, sizeof entry, entry)) return false;
        const std::uint32_t rva = Le32(entry), size = Le32(entry + 4);
        if (!MapRva(m_sections, rva, size, offset)) return false;
        length = size;
        return true;
    }

    std::vector<Section> m_sections;
    std::uint64_t m_base;  // file offset of the resource directory
    std::vector<DirEntry> m_groups;
    bool m_hasGroups = false;
    bool m_hasIcons = false;
    std::uint32_t m_iconDirectory = 0;
};

}  // namespace

std::unique_ptr<ProgramResources> OpenPeResources(const ByteSource& source,
                                                  std::uint32_t headerOffset) {
    // Signature (4), file header (20), then the optional header.
    std::uint8_t fileHeader[24];
    if (!source.Read(headerOffset, sizeof fileHeader, fileHeader)) return nullptr;
    if (Le32(fileHeader) != 0x00004550u) return nullptr;  // "PE\0\0"
    const std::uint32_t sectionCount = Le16(fileHeader + 6);
    const std::uint32_t optionalSize = Le16(fileHeader + 20);
    if (sectionCount == 0 || sectionCount > kMaxSections) return nullptr;

    std::uint8_t optional[240] = {};
    const std::uint32_t optionalRead = std::min<std::uint32_t>(optionalSize, sizeof optional);
    if (optionalRead < 2 || !source.Read(headerOffset + 24ull, optionalRead, optional))
        return nullptr;
    std::uint32_t countAt = 0, directoriesAt = 0;
    switch (Le16(optional)) {
        case 0x10b: countAt = 92; directoriesAt = 96; break;    // PE32
        case 0x20b: countAt = 108; directoriesAt = 112; break;  // PE32+
        default: return nullptr;
    }
    if (optionalRead < directoriesAt + 3 * 8) return nullptr;
    if (Le32(optional + countAt) < 3) return nullptr;
    const std::uint32_t resourceRva = Le32(optional + directoriesAt + 2 * 8);
    if (resourceRva == 0) return nullptr;

    std::vector<std::uint8_t> rawSections;
    if (!source.ReadInto(headerOffset + 24ull + optionalSize, sectionCount * 40ull, rawSections,
                         kMaxSections * 40))
        return nullptr;
    std::vector<Section> sections;
    sections.reserve(sectionCount);
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* p = rawSections.data() + i * 40;
        sections.push_back({Le32(p + 12), Le32(p + 8), Le32(p + 16), Le32(p + 20)});
    }
    std::uint64_t base = 0;
    if (!MapRva(sections, resourceRva, 16, base)) return nullptr;
    auto resources = std::make_unique<PeResources>(source, std::move(sections), base);
    if (!resources->Load()) return nullptr;
    return resources;
}

}  // namespace peekar
