// The JPEG decoder's integer inverse DCT: a direct separable product with
// an 8 x 8 cosine table, first along the vertical frequencies, then along
// the horizontal ones, each pass dividing by 16384 toward zero. Sums and
// products wrap as 32-bit two's complement numbers, so coefficients no real
// file produces cannot make the arithmetic undefined.
#pragma once

#include <cstdint>

namespace peekar {

// T[k][n]: frequency k, spatial position n. T[0][n] = 5792; for k >= 1,
// trunc(16384 * cos((2n + 1) * k * 0.196349540875) / 2).
using JpegCosineTable = std::int32_t[8][8];
const JpegCosineTable& CosineTable();

// Signed 32-bit value of a wrapped sum, divided by 16384 toward zero.
inline std::int32_t DivideTowardZero16384(std::uint32_t wrapped) {
    const auto s = static_cast<std::int32_t>(wrapped);
    return (s + ((s >> 31) & 16383)) >> 14;
}

// The direct separable product, as written: for each column u and row y,
// t(u, y) = (sum over v of F(u, v) T[v][y]) / 16384, then sample(x, y) =
// (sum over u of t(u, y) T[u][x]) / 16384 + 128. coefficients: 64
// dequantised values, index v * 8 + u (u horizontal, v vertical
// frequency); samples: 64 values, index y * 8 + x. The fast versions below
// must give exactly this.
void InverseDctReference(const std::int32_t* coefficients, std::int32_t* samples);

// InverseDctReference over `blocks` consecutive blocks (64 values each,
// one column mask each: bit u set when column u may hold a non-zero value).
// Both passes are even/odd butterflies: T[k][7 - n] = (-1)^k T[k][n], so
// the sums for n and 7 - n share their even and odd halves, and since the
// sums wrap modulo 2^32 regrouping them changes nothing before each
// division. Blocks with only a DC value are filled directly. Uses 256-bit
// vector instructions where the processor has them; the results are the
// same either way.
void InverseDctBlocks(const std::int32_t* coefficients, const std::uint8_t* columnMasks, int blocks,
                      std::int32_t* samples);

// The same without vector instructions.
void InverseDctBlocksPortable(const std::int32_t* coefficients, const std::uint8_t* columnMasks,
                              int blocks, std::int32_t* samples);

}  // namespace peekar
