/*
 * Builds the DC and AC code tables and finds the code at the front of the bit buffer. Build
 * assigns the codes, groups them by length and then fills a lookup indexed by the next
 * kJpegFastBits bits; DecodeCode reads that lookup first and calls MatchFrom only for longer
 * codes. Both ways must give the same answer, so a change to a MatchFrom rule needs the same
 * change in the Fill function of that table.
 */
#include "codecs/jpeg_huffman.h"

#include <algorithm>
#include <bit>

namespace peekar {

int LeadingOnes(std::uint32_t bits, int count) {
    // Beyond 32 the top bits were shifted out of the buffer and read as 0.
    if (count <= 0 || count > 32) return 0;
    const std::uint32_t top = bits << (32 - count);
    const int ones = std::countl_one(top);
    return std::min(ones, count);
}

namespace {

// Top `length` bits of the `count` valid bits.
inline std::uint32_t TopBits(std::uint32_t bits, int count, int length) {
    const int shift = count - length;
    // A 32-bit shift by 32 or more is undefined in C++, and count can be 40, so bits above the
    // buffer are answered as 0. Callers keep length at or below count, so the shift is never
    // negative.
    return shift >= 32 ? 0 : bits >> shift;
}

constexpr std::uint16_t LookupEntry(int length, int symbol) {
    return static_cast<std::uint16_t>((length << 8) | (symbol & 0xFF));
}

// The lookup holds, for each pattern of kJpegFastBits bits, what the
// matching rule gives: the shortest length whose code matches. Each code
// of length L <= kJpegFastBits covers the patterns that begin with it, so
// lengths are filled from the longest down and shorter ones win. Codes
// whose stored 16 bits do not fit in L bits match nothing.
void FillDcLookup(CHuffmanDcTable& table) {
    std::uint16_t* fast = table.m_lookup.m_fast;
    for (int length = kJpegFastBits; length >= 1; --length) {
        const std::vector<std::uint16_t>& codes = table.m_codesByLength[length];
        // The number of patterns that begin with one code of this length. Code 101 of length 3 has
        // a span of 128 and fills entries 640 to 767.
        const int span = 1 << (kJpegFastBits - length);
        // In reverse, so the first symbol with a code wins, as in the rule.
        for (std::size_t i = codes.size(); i-- > 0;) {
            if (codes[i] >= (1u << length)) continue;
            const std::uint16_t e = LookupEntry(length, table.m_symbolsByLength[length][i]);
            std::fill(fast + codes[i] * span, fast + (codes[i] + 1) * span, e);
        }
    }
}

// The same for an AC table, whose rule also skips a length L when the top
// L bits are all ones (matching starts after the leading 1-bits).
void FillAcLookup(CHuffmanAcTable& table) {
    std::uint16_t* fast = table.m_lookup.m_fast;
    for (int length = kJpegFastBits; length >= 1; --length) {
        const int n = table.m_countOf[length];
        if (n == 0) continue;
        const int first = table.m_firstIndex[length];
        const std::uint32_t lo = table.m_entries[static_cast<std::size_t>(first)].code;
        const std::uint32_t hi = table.m_entries[static_cast<std::size_t>(first + n - 1)].code;
        const std::uint32_t ones = (1u << length) - 1;
        const int span = 1 << (kJpegFastBits - length);
        // Codes of one length are consecutive, so code - lo finds the entry. When the stored 16
        // bits wrapped and lo is above hi, nothing is filled, just as MatchFrom's range test then
        // fails.
        for (std::uint32_t code = lo; code <= hi && code <= ones; ++code) {
            if (code == ones) continue;
            const std::uint16_t e =
                LookupEntry(length, table.m_entries[static_cast<std::size_t>(first) + (code - lo)].symbol);
            std::fill(fast + code * span, fast + (code + 1) * span, e);
        }
    }
}

}  // namespace

void CHuffmanDcTable::Release() {
    m_entries.clear();
    m_minLength = 0;
    for (int l = 0; l <= 16; ++l) {
        m_codesByLength[l].clear();
        m_symbolsByLength[l].clear();
    }
    std::fill(std::begin(m_lookup.m_fast), std::end(m_lookup.m_fast), std::uint16_t{0});
}

// The counts must add up to symbolCount, because the loop reads symbols by the counts while the
// table is sized from symbolCount. With counts 0, 2, 1 the codes are 00, 01 and 100: after 01 the
// next value 2 is doubled to 4.
void CHuffmanDcTable::Build(const std::uint8_t counts[16], const std::uint8_t* symbols,
                            int symbolCount) {
    Release();
    int largest = -1;
    for (int i = 0; i < symbolCount; ++i) largest = std::max(largest, int{symbols[i]});
    // Entries are indexed by symbol value, so the size must reach the largest one: symbols 0 and
    // 11 need 12 entries, of which ten keep length 0.
    const int n = std::max(symbolCount, largest + 1);
    if (symbolCount == 0) return;
    m_entries.assign(static_cast<std::size_t>(n), Entry{});
    std::uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        if (counts[length - 1] != 0 && m_minLength == 0) m_minLength = length;
        for (int i = 0; i < counts[length - 1]; ++i, ++k) {
            Entry& e = m_entries[symbols[k]];
            e.code = static_cast<std::uint16_t>(code);
            e.length = static_cast<std::uint8_t>(length);
            ++code;
        }
        code <<= 1;
    }
    // The lists are filled only now because a symbol that occurs twice has kept just its last
    // code; its earlier code must not match.
    for (int s = 0; s < n; ++s) {
        const Entry& e = m_entries[static_cast<std::size_t>(s)];
        if (e.length == 0) continue;
        m_codesByLength[e.length].push_back(e.code);
        m_symbolsByLength[e.length].push_back(static_cast<std::uint8_t>(s));
    }
    FillDcLookup(*this);
}

HuffmanMatch CHuffmanDcTable::MatchFrom(std::uint32_t bits, int count, int fromLength) const {
    if (m_entries.empty() || m_minLength == 0) return {};
    const int last = std::min(count, 16);
    for (int length = std::max(m_minLength, fromLength); length <= last; ++length) {
        const std::vector<std::uint16_t>& codes = m_codesByLength[length];
        if (codes.empty()) continue;
        const std::uint32_t top = TopBits(bits, count, length);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == top) return HuffmanMatch{m_symbolsByLength[length][i], length};
        }
    }
    return {};
}

void CHuffmanAcTable::Release() {
    m_entries.clear();
    m_minLength = 0;
    std::fill(std::begin(m_countOf), std::end(m_countOf), 0);
    std::fill(std::begin(m_firstIndex), std::end(m_firstIndex), 0);
    std::fill(std::begin(m_lookup.m_fast), std::end(m_lookup.m_fast), std::uint16_t{0});
    std::fill(std::begin(m_pairs), std::end(m_pairs), 0u);
}

void CHuffmanAcTable::Build(const std::uint8_t counts[16], const std::uint8_t* symbols,
                            int symbolCount) {
    Release();
    if (symbolCount == 0) return;
    m_entries.reserve(static_cast<std::size_t>(symbolCount));
    std::uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        m_firstIndex[length] = k;
        m_countOf[length] = counts[length - 1];
        if (counts[length - 1] != 0 && m_minLength == 0) m_minLength = length;
        for (int i = 0; i < counts[length - 1]; ++i, ++k) {
            // Entries follow code order and are not indexed by symbol, so a repeated symbol keeps
            // each of its codes here, unlike in the DC table.
            m_entries.push_back(Entry{static_cast<std::uint16_t>(code),
                                      static_cast<std::uint8_t>(length), symbols[k]});
            ++code;
        }
        code <<= 1;
    }
    m_firstIndex[17] = k;
    FillAcLookup(*this);
    for (std::uint32_t p = 0; p < (1u << kJpegFastBits); ++p) {
        const std::uint16_t e = m_lookup.m_fast[p];
        const int length = e >> 8;
        // The low four bits of an AC symbol are the number of value bits. Code 100 with symbol
        // 0x12 and pattern 1000100000 gives length 3, s 2 and v 1; the top bit of v is clear, so
        // the value is 1 - 4 + 1 = -2, with run 1 and a total of 5 bits.
        const int s = e & 15;
        if (length == 0 || length + s > kJpegFastBits) continue;
        // The s bits after the code, extended as for any AC value.
        const std::uint32_t v = (p >> (kJpegFastBits - length - s)) & ((1u << s) - 1);
        const std::int32_t value = s == 0 ? 0 : (v & (1u << (s - 1))) ? static_cast<std::int32_t>(v)
                                                                       : static_cast<std::int32_t>(v) - (1 << s) + 1;
        m_pairs[p] = JpegAcPair::Make(value, (e >> 4) & 15, length, length + s);
    }
}

HuffmanMatch CHuffmanAcTable::MatchFrom(std::uint32_t bits, int count, int fromLength) const {
    if (m_entries.empty() || m_minLength == 0) return {};
    const int last = std::min(count, 16);
    // With 110 at the top there are 2 leading ones, so the search starts at length 3 or later; a
    // length whose bits are all ones is never tried.
    const int start = std::max({m_minLength, fromLength, 1 + LeadingOnes(bits, count)});
    for (int length = start; length <= last; ++length) {
        const int n = m_countOf[length];
        if (n == 0) continue;
        const int first = m_firstIndex[length];
        const std::uint32_t top = TopBits(bits, count, length);
        const std::uint32_t lo = m_entries[static_cast<std::size_t>(first)].code;
        const std::uint32_t hi = m_entries[static_cast<std::size_t>(first + n - 1)].code;
        if (top >= lo && top <= hi) {
            const std::uint32_t index = static_cast<std::uint32_t>(first) + (top - lo);
            if (index < m_entries.size()) return HuffmanMatch{m_entries[index].symbol, length};
            return {};
        }
    }
    return {};
}

}  // namespace peekar
