// Huffman tables of the JPEG decoder: canonical code assignment, the DC and
// AC matching rules (the AC leading-ones rule and the no-code case), and the
// lookup-table decoding, which must give exactly what the rules give for
// every bit pattern and every number of buffered bits, odd tables included.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codecs/jpeg_huffman.h"

namespace peekar {
namespace {

struct TableCase {
    const char* name;
    std::vector<int> counts;  // codes of length 1..16
    std::vector<int> symbols;
};

// The standard luminance AC table of ITU T.81 Annex K (lengths only matter
// for the code shapes; the symbols are its first ones in order).
std::vector<int> K3Counts() { return {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}; }

std::vector<int> Sequence(int n, int start = 0) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back((start + i) & 0xFF);
    return v;
}

std::vector<TableCase> Cases() {
    return {
        {"typical DC", {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, Sequence(12)},
        {"long AC", K3Counts(), Sequence(162, 1)},
        {"single 1-bit code", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0}},
        // Two 1-bit codes: '1' is all ones, so the AC rule never tries length 1 for it.
        {"complete 1-bit pair", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {5, 9}},
        {"only 16-bit codes", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {7, 8, 9}},
        // More codes than the lengths can hold: codes overflow 16 bits.
        {"over-subscribed", {3, 5, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Sequence(17, 3)},
        {"duplicate symbols", {0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {4, 4, 1, 1, 0}},
        {"codes past the fast bits", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0}, Sequence(6, 40)},
    };
}

void BuildCounts(const TableCase& c, std::uint8_t counts[16], std::vector<std::uint8_t>& symbols) {
    for (int i = 0; i < 16; ++i) counts[i] = static_cast<std::uint8_t>(c.counts[i]);
    symbols.assign(c.symbols.begin(), c.symbols.end());
}

template <class Table>
void ExpectLookupAgreesWithRule(const Table& table, const char* name) {
    std::mt19937 rng(12345);
    // Every pattern of up to 12 bits, then random buffers of 13 to 24 bits.
    for (int count = 0; count <= 12; ++count) {
        for (std::uint32_t bits = 0; bits < (1u << count); ++bits) {
            const HuffmanMatch a = DecodeCode(table, bits, count);
            const HuffmanMatch b = table.Match(bits, count);
            ASSERT_EQ(a.length, b.length) << name << " count " << count << " bits " << bits;
            ASSERT_EQ(a.symbol, b.symbol) << name << " count " << count << " bits " << bits;
        }
    }
    for (int i = 0; i < 200000; ++i) {
        const int count = 13 + static_cast<int>(rng() % 12);
        std::uint32_t bits = rng() & ((1u << count) - 1);
        if (i % 4 == 0) bits |= ((1u << count) - 1) & ~((1u << (count / 2)) - 1);  // long runs of ones
        const HuffmanMatch a = DecodeCode(table, bits, count);
        const HuffmanMatch b = table.Match(bits, count);
        ASSERT_EQ(a.length, b.length) << name << " count " << count << " bits " << bits;
        ASSERT_EQ(a.symbol, b.symbol) << name << " count " << count << " bits " << bits;
    }
}

TEST(JpegHuffman, LookupGivesWhatTheMatchingRuleGives) {
    for (const TableCase& c : Cases()) {
        std::uint8_t counts[16];
        std::vector<std::uint8_t> symbols;
        BuildCounts(c, counts, symbols);
        CHuffmanDcTable dc;
        dc.Build(counts, symbols.data(), static_cast<int>(symbols.size()));
        ExpectLookupAgreesWithRule(dc, c.name);
        CHuffmanAcTable ac;
        ac.Build(counts, symbols.data(), static_cast<int>(symbols.size()));
        ExpectLookupAgreesWithRule(ac, c.name);
    }
}

TEST(JpegHuffman, CodeAndValuePairsGiveWhatDecodingThemApartGives) {
    // Every pattern whose code and value bits fit in the lookup's bits:
    // the run, the lengths and the extended value of the AC rule.
    for (const TableCase& c : Cases()) {
        std::uint8_t counts[16];
        std::vector<std::uint8_t> symbols;
        BuildCounts(c, counts, symbols);
        CHuffmanAcTable ac;
        ac.Build(counts, symbols.data(), static_cast<int>(symbols.size()));
        int pairs = 0;
        for (std::uint32_t p = 0; p < (1u << kJpegFastBits); ++p) {
            const std::uint32_t e = ac.m_pairs[p];
            const HuffmanMatch m = ac.Match(p, kJpegFastBits);
            const int s = m.symbol & 15;
            if (m.length == 0 || m.length + s > kJpegFastBits) {
                EXPECT_EQ(e, 0u) << c.name << " " << p;
                continue;
            }
            ++pairs;
            const std::uint32_t v = (p >> (kJpegFastBits - m.length - s)) & ((1u << s) - 1);
            const int value = s == 0 ? 0 : (v >> (s - 1)) ? static_cast<int>(v) : static_cast<int>(v) - (1 << s) + 1;
            EXPECT_EQ(JpegAcPair::CodeLength(e), m.length) << c.name << " " << p;
            EXPECT_EQ(JpegAcPair::TotalLength(e), m.length + s) << c.name << " " << p;
            EXPECT_EQ(JpegAcPair::Run(e), m.symbol >> 4) << c.name << " " << p;
            EXPECT_EQ(JpegAcPair::Value(e), value) << c.name << " " << p;
        }
        if (std::string(c.name) == "long AC") {
            EXPECT_GT(pairs, 500);
        }
    }
}

TEST(JpegHuffman, CanonicalCodesAndMatching) {
    // Counts: 1 code of length 2, 2 of length 3: codes 00, 010, 011.
    const std::uint8_t counts[16] = {0, 1, 2};
    const std::uint8_t symbols[3] = {7, 3, 11};
    CHuffmanDcTable dc;
    dc.Build(counts, symbols, 3);
    ASSERT_TRUE(dc.IsDefined());
    EXPECT_EQ(dc.m_minLength, 2);
    ASSERT_EQ(dc.m_entries.size(), 12u);  // largest symbol + 1
    EXPECT_EQ(dc.m_entries[7].code, 0b00);
    EXPECT_EQ(dc.m_entries[3].code, 0b010);
    EXPECT_EQ(dc.m_entries[11].code, 0b011);
    EXPECT_EQ(dc.m_entries[5].length, 0);

    struct Probe {
        std::uint32_t bits;
        int count;
        int symbol;
        int length;
    };
    const Probe probes[] = {
        {0b00000000, 8, 7, 2},  {0b01000000, 8, 3, 3}, {0b01100000, 8, 11, 3},
        {0b11111111, 8, 0, 0},  // no code starts with 1
        {0b0, 1, 0, 0},         // too few bits for the shortest code
        {0b01, 2, 0, 0},        // 01 is only a prefix
    };
    for (const Probe& p : probes) {
        const HuffmanMatch m = DecodeCode(dc, p.bits, p.count);
        EXPECT_EQ(m.length, p.length) << p.bits;
        if (p.length) {
            EXPECT_EQ(m.symbol, p.symbol) << p.bits;
        }
    }
}

TEST(JpegHuffman, AcRuleSkipsLengthsCoveredByLeadingOnes) {
    // Two 1-bit codes 0 and 1: an AC buffer starting with 1 has one leading
    // 1-bit, so matching starts at length 2 where there are no codes.
    const std::uint8_t counts[16] = {2};
    const std::uint8_t symbols[2] = {0x11, 0x22};
    CHuffmanAcTable ac;
    ac.Build(counts, symbols, 2);
    CHuffmanDcTable dc;
    dc.Build(counts, symbols, 2);
    EXPECT_EQ(DecodeCode(ac, 0b0, 1).symbol, 0x11);
    EXPECT_EQ(DecodeCode(ac, 0b10000000, 8).length, 0);
    EXPECT_EQ(DecodeCode(dc, 0b10000000, 8).symbol, 0x22);
}

TEST(JpegHuffman, EmptyTableIsUndefinedAndMatchesNothing) {
    const std::uint8_t counts[16] = {};
    CHuffmanAcTable ac;
    ac.Build(counts, nullptr, 0);
    EXPECT_FALSE(ac.IsDefined());
    EXPECT_EQ(DecodeCode(ac, 0x1234, 16).length, 0);
}

}  // namespace
}  // namespace peekar
