/*
 * Recognises a program file by its MZ header, follows that to the newer header, and passes the
 * source to the PE or NE reader by its two-letter signature.
 */
#include "codecs/program_resources.h"

namespace peekar {

bool ProgramResources::IconImage(std::uint16_t id, std::vector<std::uint8_t>& out) const {
    std::uint64_t offset = 0, length = 0;
    // The range must be found first, since the read uses the offset and length it fills in.
    return IconImageRange(id, offset, length) &&
           m_source.ReadInto(offset, length, out, kIconResourceBudgetBytes);
}

bool HasMzHeader(const ByteSource& source) {
    std::uint8_t mz[2];
    return source.Read(0, 2, mz) && mz[0] == 'M' && mz[1] == 'Z';
}

std::unique_ptr<ProgramResources> OpenProgramResources(const ByteSource& source) {
    std::uint8_t dos[64];
    if (!source.Read(0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z') return nullptr;
    // The 32-bit value at 0x3C is the newer header's file offset.
    const std::uint32_t header = Le32(dos + 0x3C);
    std::uint8_t sig[2];
    if (!source.Read(header, 2, sig)) return nullptr;
    if (sig[0] == 'P' && sig[1] == 'E') return OpenPeResources(source, header);
    if (sig[0] == 'N' && sig[1] == 'E') return OpenNeResources(source, header);
    return nullptr;
}

}  // namespace peekar
