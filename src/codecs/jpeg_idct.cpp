#include "codecs/jpeg_idct.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PEEKAR_JPEG_AVX2 1
#endif

namespace peekar {

namespace {

struct CosineTableHolder {
    JpegCosineTable t;
    CosineTableHolder() {
        const double c = 0.196349540875;
        for (int k = 0; k < 8; ++k) {
            for (int n = 0; n < 8; ++n) {
                t[k][n] = k == 0 ? static_cast<std::int32_t>(16384.0 / std::sqrt(8.0))
                                 : static_cast<std::int32_t>(16384.0 * std::cos((2 * n + 1) * k * c) / 2);
            }
        }
    }
};

#ifdef PEEKAR_JPEG_AVX2

// Eight signed 32-bit sums divided by 16384 toward zero.
__attribute__((target("avx2"))) inline __m256i Divide16384(__m256i s) {
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(s, 31), _mm256_set1_epi32(16383));
    return _mm256_srai_epi32(_mm256_add_epi32(s, bias), 14);
}

// The separable product with 8 lanes at a time: lane y of the first pass,
// lane x of the second. 32-bit multiplies and adds wrap, as in the
// portable version.
__attribute__((target("avx2"))) void InverseDctBlocksAvx2(const std::int32_t* coefficients,
                                                          const std::uint8_t* columnMasks, int blocks,
                                                          std::int32_t* samples) {
    const JpegCosineTable& table = CosineTable();
    __m256i rows[8];
    for (int k = 0; k < 8; ++k) rows[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table[k]));
    const __m256i bias128 = _mm256_set1_epi32(128);
    for (int b = 0; b < blocks; ++b) {
        const std::int32_t* f = coefficients + 64 * b;
        std::int32_t* out = samples + 64 * b;
        const unsigned mask = columnMasks[b];
        if (mask == 0) {
            for (int y = 0; y < 8; ++y) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * y), bias128);
            continue;
        }
        alignas(32) std::int32_t t[8][8];  // t[u][y]
        int used[8];
        int n = 0;
        for (int u = 0; u < 8; ++u) {
            if (!(mask & (1u << u))) continue;
            used[n++] = u;
            __m256i acc = _mm256_setzero_si256();
            for (int v = 0; v < 8; ++v) {
                acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(_mm256_set1_epi32(f[v * 8 + u]), rows[v]));
            }
            _mm256_store_si256(reinterpret_cast<__m256i*>(t[u]), Divide16384(acc));
        }
        for (int y = 0; y < 8; ++y) {
            __m256i acc = _mm256_setzero_si256();
            for (int i = 0; i < n; ++i) {
                const int u = used[i];
                acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(_mm256_set1_epi32(t[u][y]), rows[u]));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * y),
                                _mm256_add_epi32(Divide16384(acc), bias128));
        }
    }
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

}  // namespace

const JpegCosineTable& CosineTable() {
    static const CosineTableHolder holder;
    return holder.t;
}

void InverseDctBlocksPortable(const std::int32_t* coefficients, const std::uint8_t* columnMasks,
                              int blocks, std::int32_t* samples) {
    const JpegCosineTable& table = CosineTable();
    for (int b = 0; b < blocks; ++b) {
        InverseDct(coefficients + 64 * b, columnMasks[b], samples + 64 * b, table);
    }
}

void InverseDctBlocks(const std::int32_t* coefficients, const std::uint8_t* columnMasks, int blocks,
                      std::int32_t* samples) {
#ifdef PEEKAR_JPEG_AVX2
    if (HaveAvx2()) {
        InverseDctBlocksAvx2(coefficients, columnMasks, blocks, samples);
        return;
    }
#endif
    InverseDctBlocksPortable(coefficients, columnMasks, blocks, samples);
}

}  // namespace peekar
