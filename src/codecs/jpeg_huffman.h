// Huffman tables of the JPEG decoder. Codes are assigned from a DHT
// segment's 16 counts and its symbol list in the canonical way: lengths 1 to
// 16 in order, each symbol of a length takes the next code value, and the
// code value is doubled on the way to the next length.
//
// Each table matches codes by its own rule (MatchFrom) and also keeps a
// lookup table over the next kJpegFastBits bits that is built by running
// that same rule on every bit pattern, so the fast path and the rule agree
// on every input, odd tables included.
#pragma once

#include <cstdint>
#include <vector>

namespace peekar {

inline constexpr int kJpegFastBits = 10;

struct HuffmanMatch {
    int symbol = 0;
    int length = 0;  // 0: no code matched
};

// Number of 1-bits at the top of the `count` valid bits of `bits`.
int LeadingOnes(std::uint32_t bits, int count);

// Shared fast lookup: entry = (length << 8) | symbol, 0 when no code of at
// most kJpegFastBits bits matches the (zero-padded) pattern.
class JpegFastLookup {
public:
    std::uint16_t m_fast[1u << kJpegFastBits] = {};
};

// DC table: one entry per symbol value; the first length L (from the minimum
// length up) whose top L bits equal the code of a symbol of length L wins.
class CHuffmanDcTable {
public:
    struct Entry {
        std::uint16_t code = 0;
        std::uint8_t length = 0;  // 0: symbol value without a code
    };

    void Build(const std::uint8_t counts[16], const std::uint8_t* symbols, int symbolCount);
    void Release();
    bool IsDefined() const { return !m_entries.empty(); }
    // Tries lengths from max(minLength, fromLength) up to min(count, 16).
    HuffmanMatch MatchFrom(std::uint32_t bits, int count, int fromLength) const;
    HuffmanMatch Match(std::uint32_t bits, int count) const { return MatchFrom(bits, count, 1); }

    std::vector<Entry> m_entries;
    int m_minLength = 0;
    // Symbols of each length (1..16), in symbol value order, with their codes.
    std::vector<std::uint16_t> m_codesByLength[17];
    std::vector<std::uint8_t> m_symbolsByLength[17];
    JpegFastLookup m_lookup;
};

// AC table: entries in code order. Matching starts at the larger of the
// minimum length and 1 + the number of leading 1-bits of the buffer; a
// length matches when the top L bits lie between its first and last code.
class CHuffmanAcTable {
public:
    struct Entry {
        std::uint16_t code = 0;
        std::uint8_t length = 0;
        std::uint8_t symbol = 0;
    };

    void Build(const std::uint8_t counts[16], const std::uint8_t* symbols, int symbolCount);
    void Release();
    bool IsDefined() const { return !m_entries.empty(); }
    HuffmanMatch MatchFrom(std::uint32_t bits, int count, int fromLength) const;
    HuffmanMatch Match(std::uint32_t bits, int count) const { return MatchFrom(bits, count, 1); }

    std::vector<Entry> m_entries;
    int m_minLength = 0;
    int m_countOf[17] = {};     // codes of each length
    int m_firstIndex[18] = {};  // index of the first entry of each length
    JpegFastLookup m_lookup;
    // Code and value together, for the patterns of kJpegFastBits bits whose
    // code and value bits both fit in them: see JpegAcPair. 0 elsewhere.
    std::uint32_t m_pairs[1u << kJpegFastBits] = {};
};

// An entry of CHuffmanAcTable::m_pairs: the length of code and value bits
// together (bits 0-5; 0: no entry), the code's length (6-10), the run
// (11-14) and the value already extended (16-31, two's complement).
struct JpegAcPair {
    static constexpr std::uint32_t Make(std::int32_t value, int run, int codeLength, int totalLength) {
        return (static_cast<std::uint32_t>(value) << 16) | (static_cast<std::uint32_t>(run) << 11) |
               (static_cast<std::uint32_t>(codeLength) << 6) | static_cast<std::uint32_t>(totalLength);
    }
    static std::int32_t Value(std::uint32_t e) { return static_cast<std::int32_t>(e) >> 16; }
    static int Run(std::uint32_t e) { return (e >> 11) & 15; }
    static int CodeLength(std::uint32_t e) { return (e >> 6) & 31; }
    static int TotalLength(std::uint32_t e) { return e & 63; }
};

// Decodes one code from the `count` valid bits of `bits` (any count from 0
// to 40) through the table's lookup, falling back to its rule for codes
// longer than kJpegFastBits. Gives exactly what Match gives.
template <class Table>
inline HuffmanMatch DecodeCode(const Table& table, std::uint32_t bits, int count) {
    constexpr std::uint32_t kMask = (1u << kJpegFastBits) - 1;
    const std::uint32_t index = count >= kJpegFastBits
                                    ? (bits >> (count - kJpegFastBits)) & kMask
                                    : (bits << (kJpegFastBits - count)) & kMask;
    const std::uint16_t e = table.m_lookup.m_fast[index];
    const int length = e >> 8;
    if (length != 0) {
        if (length <= count) return HuffmanMatch{e & 0xFF, length};
        return HuffmanMatch{};
    }
    if (count > kJpegFastBits) return table.MatchFrom(bits, count, kJpegFastBits + 1);
    return HuffmanMatch{};
}

}  // namespace peekar
