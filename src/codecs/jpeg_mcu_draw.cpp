#include "codecs/jpeg_mcu_draw.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "codecs/jpeg_idct.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PEEKAR_JPEG_AVX2 1
#define PEEKAR_AVX2 __attribute__((target("avx2")))
#endif

namespace peekar {

namespace {

inline std::uint8_t Clamp255(std::int32_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// a + b and a - b as 32-bit two's complement numbers.
inline std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::uint32_t Mul(std::int32_t a, std::uint32_t k) {
    return static_cast<std::uint32_t>(a) * k;
}

// The chroma terms of the colour conversion: R = Y + red, G = Y - green,
// B = Y + blue, each division by 16384 cutting toward zero.
inline std::int32_t RedTerm(std::int32_t cr) { return DivideTowardZero16384(Mul(Sub(cr, 128), 23394)); }
inline std::int32_t GreenTerm(std::int32_t cb, std::int32_t cr) {
    return DivideTowardZero16384(Mul(Sub(cb, 128), 5638) + Mul(Sub(cr, 128), 11697));
}
inline std::int32_t BlueTerm(std::int32_t cb) { return DivideTowardZero16384(Mul(Sub(cb, 128), 28190)); }

#ifdef PEEKAR_JPEG_AVX2

PEEKAR_AVX2 inline __m256i Divide16384(__m256i s) {
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(s, 31), _mm256_set1_epi32(16383));
    return _mm256_srai_epi32(_mm256_add_epi32(s, bias), 14);
}

struct ChromaTerms {
    __m256i red, green, blue;
};

// The terms for eight chroma sample pairs. 23394 = 2 x 11697 and
// 28190 = 5 x 5638, and the products wrap modulo 2^32 as the scalar ones do.
PEEKAR_AVX2 inline ChromaTerms Terms(const std::int32_t* cb, const std::int32_t* cr) {
    const __m256i k128 = _mm256_set1_epi32(128);
    const __m256i cbp = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb)), k128);
    const __m256i crp = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr)), k128);
    const __m256i crg = _mm256_mullo_epi32(crp, _mm256_set1_epi32(11697));
    const __m256i cbg = _mm256_mullo_epi32(cbp, _mm256_set1_epi32(5638));
    return {Divide16384(_mm256_add_epi32(crg, crg)), Divide16384(_mm256_add_epi32(cbg, crg)),
            Divide16384(_mm256_add_epi32(_mm256_slli_epi32(cbg, 2), cbg))};
}

// Each of the first (or last) four lanes twice: chroma for 8 pixels from 4 samples.
PEEKAR_AVX2 inline ChromaTerms Widen(const ChromaTerms& t, bool high) {
    const __m256i index = high ? _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7) : _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    return {_mm256_permutevar8x32_epi32(t.red, index), _mm256_permutevar8x32_epi32(t.green, index),
            _mm256_permutevar8x32_epi32(t.blue, index)};
}

// Eight pixels as blue, green, red bytes (each clamped to 0..255 by the
// saturating packs) at dst. With `n` below 8, or when nothing may be
// written past the 24 bytes, only n pixels are written; otherwise up to 4
// bytes after them are scribbled on (the next pixels, drawn later).
PEEKAR_AVX2 inline void Store8(std::uint8_t* dst, __m256i b, __m256i g, __m256i r, int n, bool exact) {
    const __m256i bg = _mm256_packs_epi32(b, g);
    const __m256i rr = _mm256_packs_epi32(r, r);
    const __m256i bytes = _mm256_packus_epi16(bg, rr);  // per lane: b0-3 g0-3 r0-3 r0-3
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1,  //
                                           0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
    const __m256i px = _mm256_shuffle_epi8(bytes, order);
    if (n == 8 && !exact) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(px));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm256_extracti128_si256(px, 1));
        return;
    }
    alignas(32) std::uint8_t temp[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(temp), _mm256_castsi256_si128(px));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(temp + 12), _mm256_extracti128_si256(px, 1));
    std::memcpy(dst, temp, static_cast<std::size_t>(n) * 3);
}

// The same eight pixels as 0xFFRRGGBB values at dst (n of them; with n
// below 8 nothing past them is written).
PEEKAR_AVX2 inline void Store8Screen(std::uint8_t* dst, __m256i b, __m256i g, __m256i r, int n) {
    const __m256i bg = _mm256_packs_epi32(b, g);
    const __m256i ra = _mm256_packs_epi32(r, _mm256_set1_epi32(255));
    const __m256i bytes = _mm256_packus_epi16(bg, ra);  // per lane: b0-3 g0-3 r0-3 a0-3
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i px = _mm256_shuffle_epi8(bytes, order);
    if (n == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), px);
        return;
    }
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), mask, px);
}

template <bool kScreen>
PEEKAR_AVX2 inline void Put8(std::uint8_t* dst, __m256i b, __m256i g, __m256i r, int n, bool exact) {
    if constexpr (kScreen) {
        Store8Screen(dst, b, g, r, n);
    } else {
        Store8(dst, b, g, r, n, exact);
    }
}

template <bool kScreen>
PEEKAR_AVX2 inline void Colour8(std::uint8_t* dst, const std::int32_t* ys, const ChromaTerms& t, int n, bool exact) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys));
    Put8<kScreen>(dst, _mm256_add_epi32(y, t.blue), _mm256_sub_epi32(y, t.green), _mm256_add_epi32(y, t.red), n,
                  exact);
}

// The common layouts, a row of the MCU at a time, from picture row row0 on
// (`step` bytes from one row to the next). `exact`: the MCU is the last of
// its row, so nothing may be written past it.
template <int kKind, bool kScreen>
PEEKAR_AVX2 void DrawLayoutAvx2(const std::int32_t* const samples[3], std::uint8_t* row0, std::ptrdiff_t step,
                                int visibleW, int visibleH, bool exact) {
    // kKind: 0 grey, 1 4:4:4, 2 4:2:2, 3 4:2:0
    constexpr int kBytes = kScreen ? 4 : 3;
    const int first = std::min(visibleW, 8);
    const int second = visibleW - 8;
    if constexpr (kKind == 3) {
        // Each chroma row serves two picture rows: its terms are worked
        // out once for both.
        for (int cy = 0; 2 * cy < visibleH; ++cy) {
            const ChromaTerms t = Terms(samples[1] + 8 * cy, samples[2] + 8 * cy);
            const ChromaTerms left = Widen(t, false);
            const ChromaTerms right = Widen(t, true);
            for (int y = 2 * cy; y < 2 * cy + 2 && y < visibleH; ++y) {
                std::uint8_t* row = row0 + step * y;
                const std::int32_t* ys = samples[0] + (y >> 3) * 128 + (y & 7) * 8;
                Colour8<kScreen>(row, ys, left, first, second > 0 ? false : exact);
                if (second > 0) Colour8<kScreen>(row + 8 * kBytes, ys + 64, right, second, exact);
            }
        }
        return;
    }
    std::uint8_t* row = row0;
    for (int y = 0; y < visibleH; ++y, row += step) {
        if constexpr (kKind == 0) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples[0] + 8 * y));
            Put8<kScreen>(row, v, v, v, first, exact);
        } else if constexpr (kKind == 1) {
            Colour8<kScreen>(row, samples[0] + 8 * y, Terms(samples[1] + 8 * y, samples[2] + 8 * y), first, exact);
        } else {
            const std::int32_t* ys = samples[0] + 8 * y;
            const ChromaTerms t = Terms(samples[1] + 8 * y, samples[2] + 8 * y);
            Colour8<kScreen>(row, ys, Widen(t, false), first, second > 0 ? false : exact);
            if (second > 0) Colour8<kScreen>(row + 8 * kBytes, ys + 64, Widen(t, true), second, exact);
        }
    }
}

template <bool kScreen>
PEEKAR_AVX2 void DrawKindAvx2(int kind, const std::int32_t* const samples[3], std::uint8_t* row0,
                              std::ptrdiff_t step, int visibleW, int visibleH, bool exact) {
    switch (kind) {
        case 0: DrawLayoutAvx2<0, kScreen>(samples, row0, step, visibleW, visibleH, exact); return;
        case 1: DrawLayoutAvx2<1, kScreen>(samples, row0, step, visibleW, visibleH, exact); return;
        case 2: DrawLayoutAvx2<2, kScreen>(samples, row0, step, visibleW, visibleH, exact); return;
        default: DrawLayoutAvx2<3, kScreen>(samples, row0, step, visibleW, visibleH, exact); return;
    }
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

std::atomic<bool> gVectorAllowed{true};

}  // namespace

void AllowJpegVectorDrawing(bool allowed) { gVectorAllowed.store(allowed); }

void JpegMcuDrawer::Prepare(JpegDecoderState& s) {
    m_components = s.componentCount == 3 ? 3 : 1;
    m_maxH8 = s.maxH8;
    m_maxV8 = s.maxV8;
    m_width = s.width;
    m_height = s.height;
    const int mcuBlocksH = s.maxH8 / 8;
    const int mcuBlocksV = s.maxV8 / 8;
    for (int c = 0; c < 3; ++c) m_blocks[c] = s.components[c].h * s.components[c].v;
    for (int c = 0; c < m_components; ++c) {
        const JpegComponentArea& comp = s.components[c];
        // Factors that do not divide the largest factor are read with the
        // nearest lower ratio, clamped to the component's own samples.
        const int hRatio = std::max(1, mcuBlocksH / std::max(1, comp.h));
        const int vRatio = std::max(1, mcuBlocksV / std::max(1, comp.v));
        for (int x = 0; x < std::min(s.maxH8, kMaxMcu); ++x) {
            const int sx = std::min(x / hRatio, 8 * comp.h - 1);
            m_layout[c].colOffset[x] = (sx >> 3) * 64 + (sx & 7);
        }
        for (int y = 0; y < std::min(s.maxV8, kMaxMcu); ++y) {
            const int sy = std::min(y / vRatio, 8 * comp.v - 1);
            m_layout[c].rowOffset[y] = (sy >> 3) * comp.h * 64 + (sy & 7) * 8;
        }
    }
    m_drawWidth = 0;
    m_pixels = nullptr;
    m_stride = s.out.stride24;
    m_screen = false;
    m_sink = nullptr;
    m_strip.clear();
    m_stripTop = -1;
    m_stripRows = 0;
    m_stripDrawn = 0;
    Raster* screen = s.target.screen;
    if (!s.frameRead) {
        // Nothing to draw into.
    } else if (screen) {
        if (screen->width == s.width && screen->height == s.height && !screen->empty()) {
            m_screen = true;
            m_stride = std::size_t{s.width} * 4;
            m_drawWidth = s.width;
            m_pixels = reinterpret_cast<std::uint8_t*>(screen->pixels.data());
        }
    } else if (s.streaming) {
        // One MCU row of bottom-up rows, its padding zero for good.
        if (s.maxV8 > 0 && s.out.stride24 >= std::size_t{s.width} * 3) {
            m_strip.assign(std::size_t{s.out.stride24} * static_cast<std::size_t>(std::min(s.maxV8, kMaxMcu)), 0);
            m_sink = s.target.rows;
            m_drawWidth = s.width;
        }
    } else if (s.out.pixels24.size() >= std::size_t{s.out.stride24} * s.height) {
        m_drawWidth = std::min<int>(s.width, s.out.stride24 / 3);
        m_pixels = s.out.pixels24.data();
    }

    // The loops of the common layouts give the samples the general rule
    // gives: each component's ratio divides the MCU exactly.
    const JpegComponentArea& y = s.components[0];
    const bool chroma11 = s.components[1].h == 1 && s.components[1].v == 1 && s.components[2].h == 1 &&
                          s.components[2].v == 1;
    const bool mcuOfY = s.maxH8 == 8 * y.h && s.maxV8 == 8 * y.v;
    m_kind = Kind::kGeneral;
    if (m_components == 1 && y.h == 1 && y.v == 1 && mcuOfY) {
        m_kind = Kind::kGrey;
    } else if (m_components == 3 && chroma11 && mcuOfY) {
        if (y.h == 1 && y.v == 1) m_kind = Kind::k444;
        if (y.h == 2 && y.v == 1) m_kind = Kind::k422;
        if (y.h == 2 && y.v == 2) m_kind = Kind::k420;
    }
#ifdef PEEKAR_JPEG_AVX2
    m_vector = gVectorAllowed.load() && HaveAvx2();
#else
    m_vector = false;
#endif
}

std::uint8_t* JpegMcuDrawer::RowOf(int mcuY, std::ptrdiff_t& step) const {
    if (m_sink) {
        if (m_stripTop != mcuY) {
            if (m_stripTop >= 0) FlushStrip();
            m_stripTop = mcuY;
            m_stripRows = std::min({m_maxV8, kMaxMcu, m_height - mcuY});
            m_stripDrawn = 0;
        }
        step = -static_cast<std::ptrdiff_t>(m_stride);
        return m_strip.data() + static_cast<std::size_t>(m_stripRows - 1) * m_stride;
    }
    if (m_screen) {
        step = static_cast<std::ptrdiff_t>(m_stride);
        return m_pixels + static_cast<std::size_t>(mcuY) * m_stride;
    }
    step = -static_cast<std::ptrdiff_t>(m_stride);
    return m_pixels + static_cast<std::size_t>(m_height - 1 - mcuY) * m_stride;
}

void JpegMcuDrawer::Draw(const JpegMcuBlocks& blocks, int mcuX, int mcuY,
                         std::int32_t* const samples[3]) const {
    for (int c = 0; c < m_components; ++c) {
        InverseDctBlocks(blocks.coefficients[c], blocks.columnMasks[c], m_blocks[c], samples[c]);
    }
    const int visibleW = std::min({m_maxH8, kMaxMcu, m_drawWidth - mcuX});
    const int visibleH = std::min({m_maxV8, kMaxMcu, m_height - mcuY});
    if (visibleW <= 0 || visibleH <= 0 || (m_pixels == nullptr && m_sink == nullptr)) return;
    std::ptrdiff_t step = 0;
    std::uint8_t* row0 = RowOf(mcuY, step) + static_cast<std::size_t>(mcuX) * (m_screen ? 4 : 3);
    if (m_sink) m_stripDrawn = mcuX + visibleW;
#ifdef PEEKAR_JPEG_AVX2
    if (m_vector && m_kind != Kind::kGeneral) {
        const bool exact = mcuX + m_maxH8 >= m_drawWidth;
        const std::int32_t* const in[3] = {samples[0], samples[1], samples[2]};
        const int kind = m_kind == Kind::kGrey ? 0 : m_kind == Kind::k444 ? 1 : m_kind == Kind::k422 ? 2 : 3;
        if (m_screen) {
            DrawKindAvx2<true>(kind, in, row0, step, visibleW, visibleH, exact);
        } else {
            DrawKindAvx2<false>(kind, in, row0, step, visibleW, visibleH, exact);
        }
        return;
    }
#endif
    DrawGeneral(samples, row0, step, visibleW, visibleH);
}

void JpegMcuDrawer::FlushStrip() const {
    m_sink->Rows(m_stripTop, m_stripRows, m_strip.data());
}

void JpegMcuDrawer::FinishRows() const {
    if (!m_sink || m_stripTop < 0) return;
    if (m_stripDrawn < m_width) {
        // The decode stopped inside this MCU row: the rest of it is black.
        const std::size_t from = static_cast<std::size_t>(m_stripDrawn) * 3;
        const std::size_t to = static_cast<std::size_t>(m_width) * 3;
        for (int r = 0; r < m_stripRows; ++r) std::memset(m_strip.data() + r * m_stride + from, 0, to - from);
    }
    FlushStrip();
    m_stripTop = -1;
}

// Every layout by the sample positions worked out in Prepare, pixel by
// pixel: the portable twin of the loops above and the path of the rare
// layouts.
void JpegMcuDrawer::DrawGeneral(const std::int32_t* const samples[3], std::uint8_t* row0, std::ptrdiff_t step,
                                int visibleW, int visibleH) const {
    const std::int32_t* ys = samples[0];
    const Layout& ly = m_layout[0];
    const int* __restrict yCols = ly.colOffset;
    const int bytes = m_screen ? 4 : 3;
    // Blue, green, red as the rows hold them.
    auto put = [&](std::uint8_t* px, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        px[0] = b;
        px[1] = g;
        px[2] = r;
        if (bytes == 4) px[3] = 0xFF;
    };
    std::uint8_t* rowStart = row0;
    for (int y = 0; y < visibleH; ++y, rowStart += step) {
        std::uint8_t* __restrict row = rowStart;
        const std::int32_t* __restrict yrow = ys + ly.rowOffset[y];
        if (m_components == 1) {
            // Cb and Cr are 128: every chroma term is 0.
            for (int x = 0; x < visibleW; ++x) {
                const std::uint8_t v = Clamp255(yrow[yCols[x]]);
                put(row + bytes * x, v, v, v);
            }
            continue;
        }
        const Layout& lb = m_layout[1];
        const Layout& lr = m_layout[2];
        const std::int32_t* __restrict cbrow = samples[1] + lb.rowOffset[y];
        const std::int32_t* __restrict crrow = samples[2] + lr.rowOffset[y];
        for (int x = 0; x < visibleW; ++x) {
            const std::int32_t yv = yrow[yCols[x]];
            const std::int32_t cb = cbrow[lb.colOffset[x]];
            const std::int32_t cr = crrow[lr.colOffset[x]];
            put(row + bytes * x, Clamp255(Add(yv, BlueTerm(cb))), Clamp255(Sub(yv, GreenTerm(cb, cr))),
                Clamp255(Add(yv, RedTerm(cr))));
        }
    }
}

bool JpegMcuDrawer::DrawMcu(JpegDecoderState& s) {
    JpegMcuBlocks blocks;
    std::int32_t* samples[3] = {};
    for (int c = 0; c < 3; ++c) {
        blocks.coefficients[c] = s.components[c].coefficients.data();
        blocks.columnMasks[c] = s.components[c].columnMask.data();
        samples[c] = s.components[c].samples.data();
    }
    Draw(blocks, s.mcuX, s.mcuY, samples);
    return NextMcu(s);
}

bool JpegMcuDrawer::NextMcu(JpegDecoderState& s) {
    s.mcuX += s.maxH8;
    if (s.mcuX >= s.width) {
        s.mcuX = 0;
        s.mcuY += s.maxV8;
    }
    // Tested after every advance, wrapped or not: a restart's draw (whose
    // report is not acted on) may have carried the row position past the
    // height already, and the next MCU drawn ends the picture.
    return s.mcuY > s.height;
}

void BlackenUndrawn(Raster& picture, int mcuX, int mcuY, int mcuHeight) {
    if (picture.empty() || mcuY >= picture.height) return;
    constexpr std::uint32_t kBlack = 0xFF000000u;
    int fullFrom = mcuY;
    if (mcuX > 0) {
        // The MCU row the decode stopped in, right of where it stopped.
        fullFrom = std::min(picture.height, mcuY + std::max(mcuHeight, 1));
        for (int y = mcuY; y < fullFrom; ++y) {
            std::uint32_t* row = picture.row(y);
            std::fill(row + std::min(mcuX, picture.width), row + picture.width, kBlack);
        }
    }
    std::fill(picture.pixels.begin() + static_cast<std::ptrdiff_t>(fullFrom) * picture.width, picture.pixels.end(),
              kBlack);
}

}  // namespace peekar
