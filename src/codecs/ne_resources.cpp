// 16-bit NE resources: a resource table of type records, each followed by
// its 12-byte resource records, ending with a type id of 0. Offsets and
// lengths are in units of 1 << alignment shift. Resources are numbered in
// table order.
#include <algorithm>

#include "codecs/program_resources.h"

namespace peekar {
namespace {

// Marks a type or id that is a plain number held in the low 15 bits, so icon type 3 is stored as
// 0x8003.
constexpr std::uint16_t kNeIntegerId = 0x8000;
constexpr std::uint16_t kNeRtIcon = kNeIntegerId | 3;
constexpr std::uint16_t kNeRtGroupIcon = kNeIntegerId | 14;
// Stands in for the table size when the names offset lies before the table, and limits the read; a
// difference of two 16-bit offsets stays below it.
constexpr std::uint32_t kMaxTableBytes = 0x10000;
// A 16-bit value shifted by at most 24 stays below 2^40, so offsets and lengths fit easily in 64
// bits.
constexpr std::uint16_t kMaxAlignShift = 24;

// One icon record after parsing: offset and length are already in bytes, while type and id keep
// their integer flag.
struct NeResource {
    std::uint16_t type;
    std::uint16_t id;
    std::uint64_t offset;
    std::uint64_t length;
};

class NeResources final : public ProgramResources {
public:
    NeResources(const ByteSource& source, std::vector<NeResource> groups,
                std::vector<NeResource> icons)
        : ProgramResources(source), m_groups(std::move(groups)), m_icons(std::move(icons)) {}

    int GroupIconCount() const override { return static_cast<int>(m_groups.size()); }

    bool GroupIcon(int index, std::vector<std::uint8_t>& out) const override {
        if (index < 0 || index >= GroupIconCount()) return false;
        std::uint64_t offset = 0, length = 0;
        return Range(m_groups[static_cast<std::size_t>(index)], offset, length) &&
               m_source.ReadInto(offset, length, out, kIconResourceBudgetBytes);
    }

    bool IconImageRange(std::uint16_t id, std::uint64_t& offset,
                        std::uint64_t& length) const override {
        for (const NeResource& r : m_icons) {
            // A stored id of 0x8005 matches 5. An id above 0x7FFF finds nothing, and of duplicates
            // the first in the table wins.
            if ((r.id & kNeIntegerId) && (r.id & ~kNeIntegerId) == id) return Range(r, offset, length);
        }
        return false;
    }

private:
    bool Range(const NeResource& r, std::uint64_t& offset, std::uint64_t& length) const {
        // The stored length is rounded up to the alignment: clip it to the file.
        if (r.offset >= m_source.Size()) return false;
        offset = r.offset;
        // The check above keeps this subtraction from wrapping. In a 1000-byte file, a record at
        // 960 with length 64 comes out as 40.
        length = std::min(r.length, m_source.Size() - r.offset);
        return true;
    }

    std::vector<NeResource> m_groups;
    std::vector<NeResource> m_icons;
};

}  // namespace

std::unique_ptr<ProgramResources> OpenNeResources(const ByteSource& source,
                                                  std::uint32_t headerOffset) {
    std::uint8_t header[64];
    if (!source.Read(headerOffset, sizeof header, header)) return nullptr;
    const std::uint16_t tableAt = Le16(header + 0x24);
    const std::uint16_t namesAt = Le16(header + 0x26);
    std::vector<NeResource> groups, icons;
    // Gives an object with no icons rather than null, which stands for headers or a table that
    // can't be read.
    if (tableAt == namesAt)  // no resource table
        return std::make_unique<NeResources>(source, std::move(groups), std::move(icons));
    const std::uint64_t tableOffset = static_cast<std::uint64_t>(headerOffset) + tableAt;
    if (tableOffset >= source.Size()) return nullptr;
    std::uint64_t tableSize = namesAt > tableAt ? namesAt - tableAt : kMaxTableBytes;
    tableSize = std::min(tableSize, source.Size() - tableOffset);
    std::vector<std::uint8_t> raw;
    if (!source.ReadInto(tableOffset, tableSize, raw, kMaxTableBytes)) return nullptr;
    const ByteSpan table(raw);

    std::uint16_t shift = 0;
    if (!ReadLe16(table, 0, shift) || shift > kMaxAlignShift) return nullptr;
    std::uint64_t pos = 2;
    // Only a zero type ends the walk with success. A failed read before that yields null and drops
    // the icons already collected.
    for (;;) {
        std::uint16_t type = 0, count = 0;
        if (!ReadLe16(table, pos, type)) return nullptr;
        if (type == 0) break;
        if (!ReadLe16(table, pos + 2, count)) return nullptr;
        pos += 8;
        // The whole run is checked here because the loop below reads through a raw pointer: 3
        // records need 36 bytes from pos.
        if (!RangeFits(table.size(), pos, static_cast<std::uint64_t>(count) * 12)) return nullptr;
        for (std::uint16_t i = 0; i < count; ++i, pos += 12) {
            const std::uint8_t* p = table.data() + pos;
            // Widened before the shift so that no high bits are lost: with shift 4, a stored
            // 0x0123 becomes byte offset 0x1230.
            const NeResource r{type, Le16(p + 6), static_cast<std::uint64_t>(Le16(p)) << shift,
                               static_cast<std::uint64_t>(Le16(p + 2)) << shift};
            if (type == kNeRtGroupIcon) groups.push_back(r);
            else if (type == kNeRtIcon) icons.push_back(r);
        }
    }
    return std::make_unique<NeResources>(source, std::move(groups), std::move(icons));
}

}  // namespace peekar
