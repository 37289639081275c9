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

// Tops up the bit buffer so that it holds at least codeSize bits; false when
// the data ran out first (everything left is in the buffer then).
inline bool Fill(std::uint64_t& bits, int& count, int codeSize, const std::uint8_t* data,
                 std::size_t size, std::size_t& at) {
    if (count >= codeSize) return true;
    if (size - at >= 8) {
        bits |= Load64Le(data + at) << count;
        at += static_cast<std::size_t>((63 - count) >> 3);
        count |= 56;
        return true;
    }
    while (count <= 56 && at < size) {
        bits |= static_cast<std::uint64_t>(data[at++]) << count;
        count += 8;
    }
    return count >= codeSize;
}

// Copies `length` values that lie wholly before dst, in 16-byte pieces: up
// to 15 bytes past dst + length are overwritten, and read past src + length.
inline void CopyEarlier(std::uint8_t* dst, const std::uint8_t* src, int length) {
    do {
        std::uint8_t piece[16];
        std::memcpy(piece, src, 16);
        std::memcpy(dst, piece, 16);
        src += 16;
        dst += 16;
        length -= 16;
    } while (length > 0);
}

inline void Store64Le(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

}  // namespace

void CGifLzwDecoder::Start(int minimumCodeSize, std::size_t pixelCount) {
    m_finished = false;
    m_initialCodeSize = minimumCodeSize + 1;
    m_clearCode = 1 << minimumCodeSize;
    m_endCode = m_clearCode + 1;
    m_bitBuffer = 0;
    m_bitCount = 0;
    Clear();

    // Values of up to 8 bits go through the stream; the buffer is kept for
    // later images that fit in it.
    m_streaming = false;
    m_streamLeft = 0;
    m_streamPos = 0;
    m_placed = 0;
    if (minimumCodeSize <= 8 && pixelCount > 0) {
        if (m_stream.size() >= kStreamBytes || m_stream.Allocate(kStreamBytes)) {
            m_streaming = true;
            m_streamLeft = pixelCount;
        }
    }
}

void CGifLzwDecoder::Clear() {
    m_codeSize = m_initialCodeSize;
    m_previous = 0;
    m_hasPrevious = false;
    m_prevWhere = kNowhere;
    m_prevLength = 1;                 // the string of code 0, which m_previous names
    m_prevShort = ShortString{0, 0};
    m_table.Reset(m_clearCode);
}

void CGifLzwDecoder::Feed(const std::uint8_t* data, std::size_t size, GifPixelWriter& out) {
    if (m_finished) return;
    std::size_t at = 0;
    if (m_streaming) {
        FeedStream(data, size, at, out);
        Place(out);
        if (m_streaming || m_finished) return;
    }
    FeedGeneral(data, size, at, out);
}

void CGifLzwDecoder::Place(GifPixelWriter& out) {
    if (m_streamPos > m_placed) {
        out.Place(m_stream.data() + m_placed, m_streamPos - m_placed);
        m_placed = m_streamPos;
    }
}

std::size_t CGifLzwDecoder::CompactStream(std::size_t pos, std::uint32_t& prevWhere,
                                          GifPixelWriter& out) {
    m_streamPos = pos;
    Place(out);
    const std::size_t keep = pos < kStreamKeep ? pos : kStreamKeep;
    const std::size_t shift = pos - keep;
    std::uint8_t* const stream = m_stream.data();
    std::memmove(stream, stream + shift, keep);
    const auto moved = [shift](std::uint32_t w) {
        return w != kNowhere && w >= shift ? static_cast<std::uint32_t>(w - shift) : kNowhere;
    };
    CLzwTable::Entry* const entries = m_table.entries();
    for (int i = 0; i < m_table.size(); ++i) entries[i].where = moved(entries[i].where);
    prevWhere = moved(prevWhere);
    m_streamPos = keep;
    m_placed = keep;
    return keep;
}

// Every string written here lies whole in the stream, right behind the
// previous one, so a new entry (the previous string plus this string's first
// value) is found where the previous string begins. Short strings are also
// kept whole in their entries and copied from there.
void CGifLzwDecoder::FeedStream(const std::uint8_t* data, std::size_t size, std::size_t& at,
                                GifPixelWriter& out) {
    std::uint64_t bits = m_bitBuffer;
    int count = m_bitCount;
    int codeSize = m_codeSize;
    int previous = m_previous;
    bool hasPrevious = m_hasPrevious;
    std::uint32_t prevWhere = m_prevWhere;
    int prevLength = m_prevLength;
    ShortString prevShort = m_prevShort;
    std::size_t pos = m_streamPos;
    std::size_t left = m_streamLeft;
    std::uint8_t* const stream = m_stream.data();
    CLzwTable::Entry* const entries = m_table.entries();
    int tableSize = m_table.size();
    const int clearCode = m_clearCode;
    const int endCode = m_endCode;

    // The short string s of `length` values with v appended.
    const auto append = [](ShortString s, int length, std::uint64_t v) {
        if (length < 8)
            s.lo |= v << (8 * length);
        else
            s.hi |= v << (8 * (length - 8));
        return s;
    };
    // Adds the entry (previous, value), whose string is made of `made` when
    // short and begins at `where` in the stream.
    const auto add = [&](std::uint16_t value, std::uint32_t where, const ShortString& made) {
        CLzwTable::Entry& n = entries[tableSize];
        n = CLzwTable::Extend(entries[previous], previous, value);
        n.where = where;
        n.shortLo = made.lo;
        n.shortHi = made.hi;
        ++tableSize;
    };

    while (Fill(bits, count, codeSize, data, size, at)) {
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        const int sizeBefore = tableSize;
        if (pos >= kStreamCompactAt) {
            m_table.SetSize(tableSize);
            pos = CompactStream(pos, prevWhere, out);
        }

        if (code < sizeBefore && code != clearCode && code != endCode) {
            const CLzwTable::Entry& e = entries[code];
            const int length = e.length;
            if (static_cast<std::size_t>(length) > left) {
                m_streaming = false;  // past the last pixel: left to FeedGeneral
                break;
            }
            left -= static_cast<std::size_t>(length);
            std::uint8_t* dst = stream + pos;
            ShortString current{};
            if (length <= kShortLength) {
                current = ShortString{e.shortLo, e.shortHi};
                Store64Le(dst, current.lo);
                Store64Le(dst + 8, current.hi);
            } else if (e.where != kNowhere) {
                CopyEarlier(dst, stream + e.where, length);
            } else {
                m_table.Expand(code, dst);
            }
            // As CLzwTable::Add: a full table or an unknown previous code adds nothing.
            if (hasPrevious && sizeBefore < CLzwTable::kMaxEntries && previous < sizeBefore) {
                add(e.first, prevWhere,
                    prevLength < kShortLength ? append(prevShort, prevLength, e.first) : ShortString{});
            }
            prevShort = current;
            prevLength = length;
            prevWhere = static_cast<std::uint32_t>(pos);
            pos += static_cast<std::size_t>(length);
        } else if (code == clearCode) {
            bits >>= codeSize;
            count -= codeSize;
            Clear();
            tableSize = m_table.size();
            codeSize = m_codeSize;
            previous = 0;
            hasPrevious = false;
            prevWhere = kNowhere;
            prevLength = m_prevLength;
            prevShort = m_prevShort;
            continue;
        } else if (code == endCode) {
            bits >>= codeSize;
            count -= codeSize;
            m_finished = true;
            break;
        } else if (previous < sizeBefore) {
            // A code past the table's end stands for the previous string
            // plus that string's first value: that entry is added, then
            // looked up (it exists only when the code is the next free one).
            const bool writes = code == sizeBefore && sizeBefore < CLzwTable::kMaxEntries;
            const int length = prevLength + 1;
            if (writes && static_cast<std::size_t>(length) > left) {
                m_streaming = false;
                break;
            }
            if (sizeBefore < CLzwTable::kMaxEntries) {
                const std::uint16_t first = entries[previous].first;
                const ShortString made =
                    length <= kShortLength ? append(prevShort, prevLength, first) : ShortString{};
                add(first, writes ? prevWhere : kNowhere, made);
                if (writes) {
                    std::uint8_t* dst = stream + pos;
                    if (length <= kShortLength) {
                        Store64Le(dst, made.lo);
                        Store64Le(dst + 8, made.hi);
                    } else if (prevWhere != kNowhere) {
                        CopyEarlier(dst, stream + prevWhere, prevLength);
                        dst[prevLength] = stream[prevWhere];
                    } else {
                        m_table.Expand(code, dst);
                    }
                    left -= static_cast<std::size_t>(length);
                    prevShort = made;
                    prevLength = length;
                    prevWhere = static_cast<std::uint32_t>(pos);
                    pos += static_cast<std::size_t>(length);
                } else {
                    prevWhere = kNowhere;
                }
            } else {
                prevWhere = kNowhere;
            }
        } else {
            prevWhere = kNowhere;
        }
        bits >>= codeSize;
        count -= codeSize;
        hasPrevious = true;
        previous = code;

        if ((tableSize & (tableSize - 1)) == 0 && codeSize < 12) ++codeSize;
    }
    m_table.SetSize(tableSize);
    m_bitBuffer = bits;
    m_bitCount = count;
    m_codeSize = codeSize;
    m_previous = previous;
    m_hasPrevious = hasPrevious;
    m_prevWhere = prevWhere;
    m_prevLength = prevLength;
    m_prevShort = prevShort;
    m_streamPos = pos;
    m_streamLeft = left;
}

void CGifLzwDecoder::FeedGeneral(const std::uint8_t* data, std::size_t size, std::size_t at,
                                 GifPixelWriter& out) {
    std::uint64_t bits = m_bitBuffer;
    int count = m_bitCount;
    int codeSize = m_codeSize;

    while (Fill(bits, count, codeSize, data, size, at)) {
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        count -= codeSize;

        if (code == m_clearCode) {
            Clear();
            codeSize = m_codeSize;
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
        if (code >= sizeBefore && m_previous < sizeBefore)
            added = m_table.Add(m_previous, m_table[m_previous].first);

        if (code < m_table.size()) {
            const CLzwTable::Entry& e = m_table[code];
            const int length = e.length;
            const std::uint16_t first = e.first;
            m_table.Expand(code, m_expansion.get());
            out.Write(m_expansion.get(), length);
            if (!added && m_hasPrevious) m_table.Add(m_previous, first);
        }
        m_hasPrevious = true;
        m_previous = code;

        const int tableSize = m_table.size();
        if ((tableSize & (tableSize - 1)) == 0 && codeSize < 12) ++codeSize;
    }
    m_bitBuffer = bits;
    m_bitCount = count;
    m_codeSize = codeSize;
}

}  // namespace peekar
