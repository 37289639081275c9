// The icon resources of a program or library: its group icons in the order
// the system numbers them, and the icon images they refer to. PE32 and PE32+
// files (resource directory) and 16-bit NE files (resource table).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/icon_byte_source.h"

namespace peekar {

// Largest single resource read (group directory or icon image).
inline constexpr std::uint64_t kIconResourceBudgetBytes = 32ull * 1024 * 1024;

class ProgramResources {
public:
    virtual ~ProgramResources() = default;
    // Number of RT_GROUP_ICON resources.
    virtual int GroupIconCount() const = 0;
    // The bytes of group icon `index` (0-based, in numbering order).
    virtual bool GroupIcon(int index, std::vector<std::uint8_t>& out) const = 0;
    // Where the RT_ICON resource with integer id `id` lies in the file (its
    // length cut at the end of the file), so that a reader can tell two
    // resources with the same bytes apart from two different images.
    virtual bool IconImageRange(std::uint16_t id, std::uint64_t& offset,
                                std::uint64_t& length) const = 0;
    // The bytes of the RT_ICON resource with integer id `id`.
    bool IconImage(std::uint16_t id, std::vector<std::uint8_t>& out) const;

protected:
    explicit ProgramResources(const ByteSource& source) : m_source(source) {}
    const ByteSource& m_source;
};

// True when the source starts with an MZ header.
bool HasMzHeader(const ByteSource& source);

// Opens the resources of an MZ program: PE (PE32, PE32+) or NE. Null when the
// file is neither or its headers are unreadable. The source must outlive the
// result. Reads only headers and the resource directory.
std::unique_ptr<ProgramResources> OpenProgramResources(const ByteSource& source);

std::unique_ptr<ProgramResources> OpenPeResources(const ByteSource& source,
                                                  std::uint32_t headerOffset);
std::unique_ptr<ProgramResources> OpenNeResources(const ByteSource& source,
                                                  std::uint32_t headerOffset);

}  // namespace peekar
