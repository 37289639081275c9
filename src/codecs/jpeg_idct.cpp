/*
 * Turns blocks of 64 dequantised coefficients into 64 samples each with two eight-point passes,
 * vertical then horizontal. InverseDctBlocks takes the AVX2 path where the build and the processor
 * allow it and the portable path otherwise; both skip work for coefficients known to be zero.
 * InverseDctReference is the plain product that both must equal exactly, which is why sums stay in
 * wrapping 32-bit form and are divided once at the end of each pass. Samples are not clamped here,
 * so they can lie outside 0 to 255.
 */
#include "codecs/jpeg_idct.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PEEKAR_JPEG_AVX2 1
#endif

namespace peekar {

namespace {

// T[k][n], written out: the decoder needs no floating point and the
// program no maths library.
constexpr JpegCosineTable kCosineTable = {
    {5792, 5792, 5792, 5792, 5792, 5792, 5792, 5792},
    {8034, 6811, 4551, 1598, -1598, -4551, -6811, -8034},
    {7568, 3134, -3134, -7568, -7568, -3134, 3134, 7568},
    {6811, -1598, -8034, -4551, 4551, 8034, 1598, -6811},
    {5792, -5792, -5792, 5792, 5792, -5792, -5792, 5792},
    {4551, -8034, 1598, 6811, -6811, -1598, 8034, -4551},
    {3134, -7568, 7568, -3134, -3134, 7568, -7568, 3134},
    {1598, -4551, 6811, -8034, 8034, -6811, 4551, -1598},
};

// The table's values (tested against it): T[0][n] = T[4][0] = 5792,
// T[2][0..1], T[6][0..1], and the odd rows' first halves.
constexpr std::uint32_t kC0 = 5792;
constexpr std::uint32_t kC2a = 7568, kC2b = 3134;  // T[2][0], T[2][1]; T[6][0] = 3134, T[6][1] = -7568
// Positions 4 to 7 need no entries: the odd rows mirror there with the sign changed, and Butterfly
// gets them by subtracting the odd sum.
constexpr std::int32_t kOdd[4][4] = {
    {8034, 6811, 4551, 1598},     // T[1][0..3]
    {6811, -1598, -8034, -4551},  // T[3][0..3]
    {4551, -8034, 1598, 6811},    // T[5][0..3]
    {1598, -4551, 6811, -8034},   // T[7][0..3]
};

inline std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// One butterfly over eight inputs f[k] (frequency k, stride `in`), giving
// the eight wrapped sums out[n] = sum over k of f[k] T[k][n] (stride `out`).
template <class In, class Out>
inline void Butterfly(In f, Out out) {
    // Rows 0 and 4 of the table hold only 5792 and -5792, so one multiplication of the sum f(0) +
    // f(4) serves positions 0 and 3 and one of the difference serves 1 and 2. Rows 2 and 6
    // likewise need just m0 and m1, with their signs turned for positions 3 and 2.
    const std::uint32_t e0 = (U(f(0)) + U(f(4))) * kC0;
    const std::uint32_t e1 = (U(f(0)) - U(f(4))) * kC0;
    const std::uint32_t m0 = U(f(2)) * kC2a + U(f(6)) * kC2b;
    const std::uint32_t m1 = U(f(2)) * kC2b - U(f(6)) * kC2a;
    const std::uint32_t even[4] = {e0 + m0, e1 + m1, e1 - m1, e0 - m0};
    const std::uint32_t f1 = U(f(1)), f3 = U(f(3)), f5 = U(f(5)), f7 = U(f(7));
    for (int n = 0; n < 4; ++n) {
        const std::uint32_t odd = f1 * U(kOdd[0][n]) + f3 * U(kOdd[1][n]) + f5 * U(kOdd[2][n]) +
                                  f7 * U(kOdd[3][n]);
        out(n, even[n] + odd);
        out(7 - n, even[n] - odd);
    }
}

// True when a block holds nothing but its DC value.
inline bool DcOnly(const std::int32_t* f, unsigned columnMask) {
    if (columnMask != 1) return false;
    for (int v = 1; v < 8; ++v) {
        if (f[v * 8] != 0) return false;
    }
    return true;
}

inline std::int32_t DcOnlySample(std::int32_t dc) {
    // The two divisions must stay apart, as each drops a fraction. A DC of 25 gives 144800 / 16384
    // = 8, then 46336 / 16384 = 2 and the sample 130; one combined division would give 3 and 131.
    const std::int32_t t = DivideTowardZero16384(U(dc) * kC0);
    return static_cast<std::int32_t>(U(DivideTowardZero16384(U(t) * kC0)) + 128u);
}

// The mask is a promise by the caller: a column whose bit is clear is never read, so a bit left
// clear by mistake loses its coefficients. A set bit over a zero column costs only time.
void InverseDctPortable(const std::int32_t* f, unsigned columnMask, std::int32_t* samples) {
    if (columnMask == 0) {
        for (int i = 0; i < 64; ++i) samples[i] = 128;
        return;
    }
    if (DcOnly(f, columnMask)) {
        const std::int32_t v = DcOnlySample(f[0]);
        for (int i = 0; i < 64; ++i) samples[i] = v;
        return;
    }
    std::int32_t t[8][8];  // t[u][y]
    for (int u = 0; u < 8; ++u) {
        if (!(columnMask & (1u << u))) {
            // The second pass reads all eight columns, so a skipped one still has to be written as
            // zeros.
            for (int y = 0; y < 8; ++y) t[u][y] = 0;
            continue;
        }
        Butterfly([&](int v) { return f[v * 8 + u]; },
                  [&](int y, std::uint32_t sum) { t[u][y] = DivideTowardZero16384(sum); });
    }
    for (int y = 0; y < 8; ++y) {
        Butterfly([&](int u) { return t[u][y]; }, [&](int x, std::uint32_t sum) {
            samples[y * 8 + x] = static_cast<std::int32_t>(U(DivideTowardZero16384(sum)) + 128u);
        });
    }
}

#ifdef PEEKAR_JPEG_AVX2

// Lets the compiler use AVX2 in the marked functions alone. They may run only after HaveAvx2 has
// returned true, since other processors lack these instructions.
#define PEEKAR_AVX2 __attribute__((target("avx2")))

// Eight signed 32-bit sums divided by 16384 toward zero.
PEEKAR_AVX2 inline __m256i Divide16384(__m256i s) {
    // An arithmetic shift rounds down, so negative sums first get 16383 added. For -1 that is
    // 16382 >> 14 = 0, where the bare shift would give -1.
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(s, 31), _mm256_set1_epi32(16383));
    return _mm256_srai_epi32(_mm256_add_epi32(s, bias), 14);
}

PEEKAR_AVX2 inline __m256i Mul(__m256i a, std::int32_t k) { return _mm256_mullo_epi32(a, _mm256_set1_epi32(k)); }

// The butterfly on eight lanes at once: f[k] holds frequency k of each
// lane; out[n] gets the divided sums for position n.
PEEKAR_AVX2 inline void ButterflyLanes(const __m256i f[8], __m256i out[8]) {
    const __m256i c0 = _mm256_set1_epi32(static_cast<std::int32_t>(kC0));
    const __m256i e0 = _mm256_mullo_epi32(_mm256_add_epi32(f[0], f[4]), c0);
    const __m256i e1 = _mm256_mullo_epi32(_mm256_sub_epi32(f[0], f[4]), c0);
    const __m256i m0 = _mm256_add_epi32(Mul(f[2], kC2a), Mul(f[6], kC2b));
    const __m256i m1 = _mm256_sub_epi32(Mul(f[2], kC2b), Mul(f[6], kC2a));
    const __m256i even[4] = {_mm256_add_epi32(e0, m0), _mm256_add_epi32(e1, m1), _mm256_sub_epi32(e1, m1),
                             _mm256_sub_epi32(e0, m0)};
    // f and out must be different arrays, because f[1], f[3], f[5] and f[7] are read again after
    // out[0] and out[7] have been written.
    for (int n = 0; n < 4; ++n) {
        const __m256i odd = _mm256_add_epi32(_mm256_add_epi32(Mul(f[1], kOdd[0][n]), Mul(f[3], kOdd[1][n])),
                                             _mm256_add_epi32(Mul(f[5], kOdd[2][n]), Mul(f[7], kOdd[3][n])));
        out[n] = Divide16384(_mm256_add_epi32(even[n], odd));
        out[7 - n] = Divide16384(_mm256_sub_epi32(even[n], odd));
    }
}

// The same when frequencies 4 to 7 are all zero.
PEEKAR_AVX2 inline void ButterflyLanesLow(const __m256i f[8], __m256i out[8]) {
    const __m256i e = Mul(f[0], static_cast<std::int32_t>(kC0));
    const __m256i m0 = Mul(f[2], kC2a);
    const __m256i m1 = Mul(f[2], kC2b);
    const __m256i even[4] = {_mm256_add_epi32(e, m0), _mm256_add_epi32(e, m1), _mm256_sub_epi32(e, m1),
                             _mm256_sub_epi32(e, m0)};
    for (int n = 0; n < 4; ++n) {
        const __m256i odd = _mm256_add_epi32(Mul(f[1], kOdd[0][n]), Mul(f[3], kOdd[1][n]));
        out[n] = Divide16384(_mm256_add_epi32(even[n], odd));
        out[7 - n] = Divide16384(_mm256_sub_epi32(even[n], odd));
    }
}

// The same when only frequencies 0 and 1 can be non-zero (most blocks of
// ordinary pictures along one direction or both): the even sums are all
// f[0] T[0][n], the odd ones f[1] T[1][n].
PEEKAR_AVX2 inline void ButterflyLanes01(const __m256i f[8], __m256i out[8]) {
    const __m256i e = Mul(f[0], static_cast<std::int32_t>(kC0));
    for (int n = 0; n < 4; ++n) {
        const __m256i odd = Mul(f[1], kOdd[0][n]);
        out[n] = Divide16384(_mm256_add_epi32(e, odd));
        out[7 - n] = Divide16384(_mm256_sub_epi32(e, odd));
    }
}

// Rows become columns: r[i] lane j <- r[j] lane i.
PEEKAR_AVX2 inline void Transpose(__m256i r[8]) {
    // Works in three steps: pairs of 32-bit lanes, then of 64-bit lanes, then whole 128-bit
    // halves. After two steps b0 holds lane 0 of r[0] to r[3] in its low half and lane 4 of them
    // in its high half.
    const __m256i a0 = _mm256_unpacklo_epi32(r[0], r[1]), a1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(r[2], r[3]), a3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i a4 = _mm256_unpacklo_epi32(r[4], r[5]), a5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i a6 = _mm256_unpacklo_epi32(r[6], r[7]), a7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
    // Selector 0x20 joins the two low halves and 0x31 the two high ones, so b0 and b4 give both
    // row 0 and row 4.
    r[0] = _mm256_permute2x128_si256(b0, b4, 0x20);
    r[1] = _mm256_permute2x128_si256(b1, b5, 0x20);
    r[2] = _mm256_permute2x128_si256(b2, b6, 0x20);
    r[3] = _mm256_permute2x128_si256(b3, b7, 0x20);
    r[4] = _mm256_permute2x128_si256(b0, b4, 0x31);
    r[5] = _mm256_permute2x128_si256(b1, b5, 0x31);
    r[6] = _mm256_permute2x128_si256(b2, b6, 0x31);
    r[7] = _mm256_permute2x128_si256(b3, b7, 0x31);
}

// First pass with a lane per column u (rows of coefficients are vectors),
// a transpose, the second pass with a lane per row y, and a transpose back.
PEEKAR_AVX2 void InverseDctBlocksAvx2(const std::int32_t* coefficients, const std::uint8_t* columnMasks,
                                      int blocks, std::int32_t* samples) {
    const __m256i bias128 = _mm256_set1_epi32(128);
    for (int b = 0; b < blocks; ++b) {
        const std::int32_t* f = coefficients + 64 * b;
        __m256i* out = reinterpret_cast<__m256i*>(samples + 64 * b);
        const unsigned mask = columnMasks[b];
        if (mask == 0 || DcOnly(f, mask)) {
            const __m256i v = mask == 0 ? bias128 : _mm256_set1_epi32(DcOnlySample(f[0]));
            for (int y = 0; y < 8; ++y) _mm256_storeu_si256(out + y, v);
            continue;
        }
        __m256i r[8];
        for (int v = 0; v < 8; ++v) r[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + 8 * v));
        // The mask tells only about columns, so empty rows are found from the coefficients
        // themselves. testz is non-zero when every bit is zero, so the shorter butterflies run
        // only when the inputs they leave out are zero in all lanes.
        const __m256i high = _mm256_or_si256(_mm256_or_si256(r[4], r[5]), _mm256_or_si256(r[6], r[7]));
        const __m256i middle = _mm256_or_si256(r[2], r[3]);
        __m256i t[8];  // t[y], lane u
        if (!_mm256_testz_si256(high, high)) {
            ButterflyLanes(r, t);
        } else if (!_mm256_testz_si256(middle, middle)) {
            ButterflyLanesLow(r, t);
        } else {
            ButterflyLanes01(r, t);
        }
        Transpose(t);  // t[u], lane y
        __m256i s[8];  // s[x], lane y
        // After the first pass an empty column is still empty, so the mask can choose here without
        // a test. Mask 0x05 has columns 0 and 2, no bit of 0xF0 and one of 0x0C, and takes
        // ButterflyLanesLow.
        if ((mask & 0xF0) != 0) {
            ButterflyLanes(t, s);
        } else if ((mask & 0x0C) != 0) {
            ButterflyLanesLow(t, s);
        } else {
            ButterflyLanes01(t, s);
        }
        Transpose(s);  // s[y], lane x
        for (int y = 0; y < 8; ++y) _mm256_storeu_si256(out + y, _mm256_add_epi32(s[y], bias128));
    }
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

}  // namespace

const JpegCosineTable& CosineTable() { return kCosineTable; }

// Uses no mask and no shortcut: 1024 multiplications a block, with each sum complete before it is
// divided, since dividing single terms would drop up to eight fractions.
void InverseDctReference(const std::int32_t* coefficients, std::int32_t* samples) {
    const JpegCosineTable& table = CosineTable();
    std::uint32_t t[8][8];  // t[u][y]
    for (int u = 0; u < 8; ++u) {
        for (int y = 0; y < 8; ++y) {
            std::uint32_t acc = 0;
            for (int v = 0; v < 8; ++v) acc += U(coefficients[v * 8 + u]) * U(table[v][y]);
            t[u][y] = U(DivideTowardZero16384(acc));
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint32_t acc = 0;
            for (int u = 0; u < 8; ++u) acc += t[u][y] * U(table[u][x]);
            samples[y * 8 + x] = static_cast<std::int32_t>(U(DivideTowardZero16384(acc)) + 128u);
        }
    }
}

void InverseDctBlocksPortable(const std::int32_t* coefficients, const std::uint8_t* columnMasks,
                              int blocks, std::int32_t* samples) {
    for (int b = 0; b < blocks; ++b) {
        InverseDctPortable(coefficients + 64 * b, columnMasks[b], samples + 64 * b);
    }
}

void InverseDctBlocks(const std::int32_t* coefficients, const std::uint8_t* columnMasks, int blocks,
                      std::int32_t* samples) {
#ifdef PEEKAR_JPEG_AVX2
    // On builds without the macro this test disappears, and the portable loop is the whole
    // function.
    if (HaveAvx2()) {
        InverseDctBlocksAvx2(coefficients, columnMasks, blocks, samples);
        return;
    }
#endif
    InverseDctBlocksPortable(coefficients, columnMasks, blocks, samples);
}

}  // namespace peekar
