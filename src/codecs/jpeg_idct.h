// The JPEG decoder's integer inverse DCT: a direct separable product with
// an 8 x 8 cosine table, first along the vertical frequencies, then along
// the horizontal ones, each pass dividing by 16384 toward zero. Sums and
// products wrap as 32-bit two's complement numbers, so coefficients no real
// file produces cannot make the arithmetic undefined.
#pragma once

#include <cstdint>

namespace peekar {

// T[k][n]: frequency k, spatial position n. T[0][n] = 5792; for k >= 1,
// trunc(16384 * cos((2n + 1) * k * 0.196349540875) / 2). Computed once.
using JpegCosineTable = std::int32_t[8][8];
const JpegCosineTable& CosineTable();

// Signed 32-bit value of a wrapped sum, divided by 16384 toward zero.
inline std::int32_t DivideTowardZero16384(std::uint32_t wrapped) {
    const auto s = static_cast<std::int32_t>(wrapped);
    return (s + ((s >> 31) & 16383)) >> 14;
}

// coefficients: 64 dequantised values, index v * 8 + u (u horizontal,
// v vertical frequency). columnMask: bit u set when column u may hold a
// non-zero value (columns whose bit is clear are all zero and are skipped:
// they add nothing to any sum). samples: 64 values, index y * 8 + x.
inline void InverseDct(const std::int32_t* coefficients, unsigned columnMask,
                       std::int32_t* samples, const JpegCosineTable& table) {
    if (columnMask == 0) {
        for (int i = 0; i < 64; ++i) samples[i] = 128;
        return;
    }
    std::uint32_t t[8][8];  // t[u][y]
    int used[8];
    int n = 0;
    for (int u = 0; u < 8; ++u) {
        if (!(columnMask & (1u << u))) continue;
        used[n++] = u;
        std::uint32_t acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int v = 0; v < 8; ++v) {
            const auto f = static_cast<std::uint32_t>(coefficients[v * 8 + u]);
            for (int y = 0; y < 8; ++y) acc[y] += f * static_cast<std::uint32_t>(table[v][y]);
        }
        for (int y = 0; y < 8; ++y) t[u][y] = static_cast<std::uint32_t>(DivideTowardZero16384(acc[y]));
    }
    for (int y = 0; y < 8; ++y) {
        std::uint32_t acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < n; ++i) {
            const int u = used[i];
            const std::uint32_t tu = t[u][y];
            for (int x = 0; x < 8; ++x) acc[x] += tu * static_cast<std::uint32_t>(table[u][x]);
        }
        for (int x = 0; x < 8; ++x) samples[y * 8 + x] = DivideTowardZero16384(acc[x]) + 128;
    }
}

// InverseDct over `blocks` consecutive blocks (64 values each, one column
// mask each). Uses 256-bit vector instructions where the processor has
// them; the results are the same either way.
void InverseDctBlocks(const std::int32_t* coefficients, const std::uint8_t* columnMasks, int blocks,
                      std::int32_t* samples);

// The same without vector instructions, for comparison.
void InverseDctBlocksPortable(const std::int32_t* coefficients, const std::uint8_t* columnMasks,
                              int blocks, std::int32_t* samples);

}  // namespace peekar
