#include "codecs/gif_lzw.h"

#include <bit>
#include <cstring>

namespace peekar {
namespace {

std::uint64_t Load64Le(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Copies a string that was written earlier in the rows. The source may end
// inside the destination (a code standing for the previous string plus its
// first value), so the copy goes forward one value at a time there.
void CopyString(std::uint8_t* dst, const std::uint8_t* src, int length) {
    if (src + length <= dst || dst + length <= src) {
        std::memcpy(dst, src, static_cast<std::size_t>(length));
    } else {
        for (int i = 0; i < length; ++i) dst[i] = src[i];
    }
}

}  // namespace

void CGifLzwDecoder::Start(int minimumCodeSize) {
    m_finished = false;
    m_initialCodeSize = minimumCodeSize + 1;
    m_clearCode = 1 << minimumCodeSize;
    m_endCode = m_clearCode + 1;
    m_bitBuffer = 0;
    m_bitCount = 0;
    Clear();
}

void CGifLzwDecoder::Clear() {
    m_codeSize = m_initialCodeSize;
    m_previous = 0;
    m_hasPrevious = false;
    m_prevWhere = nullptr;
    m_table.Reset(m_clearCode);
}

void CGifLzwDecoder::Feed(const std::uint8_t* data, std::size_t size, GifPixelWriter& out) {
    if (m_finished) return;
    std::uint64_t bits = m_bitBuffer;
    int count = m_bitCount;
    int codeSize = m_codeSize;
    std::size_t at = 0;
    const std::uint8_t* prevWhere = m_prevWhere;
    int prevLength = m_prevLength;

    for (;;) {
        if (count < codeSize) {
            if (size - at >= 8) {
                bits |= Load64Le(data + at) << count;
                at += static_cast<std::size_t>((63 - count) >> 3);
                count |= 56;
            } else {
                while (count <= 56 && at < size) {
                    bits |= static_cast<std::uint64_t>(data[at++]) << count;
                    count += 8;
                }
                if (count < codeSize) break;
            }
        }
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        count -= codeSize;

        if (code == m_clearCode) {
            Clear();
            codeSize = m_codeSize;
            prevWhere = nullptr;
            continue;
        }
        if (code == m_endCode) {
            m_finished = true;
            break;
        }

        // A code past the table's end stands for the previous string plus
        // that string's first value: that entry is added, then looked up.
        const int sizeBefore = m_table.size();
        bool added = false;
        if (code >= sizeBefore && m_previous < sizeBefore) {
            added = m_table.Add(m_previous, m_table[m_previous].first);
            if (added) m_where[sizeBefore] = nullptr;
        }

        if (code < m_table.size()) {
            const CLzwTable::Entry& e = m_table[code];
            const int length = e.length;
            const std::uint16_t first = e.first;
            if (std::uint8_t* dst = out.Direct(length)) {
                const bool wrapped = out.wrapped();
                // The new entry (previous string + this string's first value)
                // lies whole in the rows when this string follows the previous one.
                const bool follows = !wrapped && prevWhere && prevWhere + prevLength == dst;
                if (e.run) {
                    std::memset(dst, first, static_cast<std::size_t>(length));
                } else if (!wrapped && m_where[code]) {
                    CopyString(dst, m_where[code], length);
                } else if (added && follows) {
                    CopyString(dst, prevWhere, length);
                } else {
                    m_table.Expand(code, dst);
                }
                out.Advance(length);
                if (added) {
                    m_where[sizeBefore] = follows ? prevWhere : nullptr;
                } else if (m_hasPrevious && m_table.Add(m_previous, first)) {
                    m_where[m_table.size() - 1] = follows ? prevWhere : nullptr;
                }
                prevWhere = dst;
                prevLength = length;
            } else {
                m_table.Expand(code, m_expansion.get());
                out.Write(m_expansion.get(), length);
                if (!added && m_hasPrevious && m_table.Add(m_previous, first))
                    m_where[m_table.size() - 1] = nullptr;
                prevWhere = nullptr;
            }
        } else {
            prevWhere = nullptr;
        }
        m_hasPrevious = true;
        m_previous = code;

        const int tableSize = m_table.size();
        if ((tableSize & (tableSize - 1)) == 0 && codeSize < 12) ++codeSize;
    }
    m_bitBuffer = bits;
    m_bitCount = count;
    m_codeSize = codeSize;
    m_prevWhere = prevWhere;
    m_prevLength = prevLength;
}

}  // namespace peekar
