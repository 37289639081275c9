#include "codecs/jpeg_mcu_draw.h"

#include <algorithm>

#include "codecs/jpeg_idct.h"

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

void InverseDctComponent(JpegComponentArea& c) {
    InverseDctBlocks(c.coefficients.data(), c.columnMask.data(), c.h * c.v, c.samples.data());
}

}  // namespace

void JpegMcuDrawer::Prepare(const JpegDecoderState& s) {
    m_components = s.componentCount == 3 ? 3 : 1;
    const int mcuBlocksH = s.maxH8 / 8;
    const int mcuBlocksV = s.maxV8 / 8;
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
    m_sharedChroma = m_components == 3 && s.components[1].h == s.components[2].h &&
                     s.components[1].v == s.components[2].v;
    m_drawWidth = 0;
    if (s.frameRead && s.out.pixels24.size() >= std::size_t{s.out.stride24} * s.height) {
        m_drawWidth = std::min<int>(s.width, s.out.stride24 / 3);
    }
}

bool JpegMcuDrawer::DrawMcu(JpegDecoderState& s) {
    for (int c = 0; c < m_components; ++c) InverseDctComponent(s.components[c]);

    const int visibleW = std::min({s.maxH8, kMaxMcu, m_drawWidth - s.mcuX});
    const int visibleH = std::min({s.maxV8, kMaxMcu, static_cast<int>(s.height) - s.mcuY});
    if (visibleW > 0 && visibleH > 0) {
        std::uint8_t* pixels = s.out.pixels24.data();
        const std::size_t stride = s.out.stride24;
        const std::int32_t* ys = s.components[0].samples.data();
        const Layout& ly = m_layout[0];
        const int* __restrict yCols = ly.colOffset;
        if (m_components == 1) {
            // Cb and Cr are 128: every chroma term is 0.
            for (int y = 0; y < visibleH; ++y) {
                std::uint8_t* __restrict row = pixels + (s.height - 1 - (s.mcuY + y)) * stride + s.mcuX * 3;
                const std::int32_t* __restrict yrow = ys + ly.rowOffset[y];
                for (int x = 0; x < visibleW; ++x) {
                    const std::uint8_t v = Clamp255(yrow[yCols[x]]);
                    row[3 * x] = v;
                    row[3 * x + 1] = v;
                    row[3 * x + 2] = v;
                }
            }
        } else if (m_sharedChroma) {
            const std::int32_t* cbs = s.components[1].samples.data();
            const std::int32_t* crs = s.components[2].samples.data();
            const int area = s.components[1].blockArea;
            for (int i = 0; i < area; ++i) {
                m_red[i] = RedTerm(crs[i]);
                m_green[i] = GreenTerm(cbs[i], crs[i]);
                m_blue[i] = BlueTerm(cbs[i]);
            }
            const Layout& lc = m_layout[1];
            const int* __restrict cCols = lc.colOffset;
            for (int y = 0; y < visibleH; ++y) {
                std::uint8_t* __restrict row = pixels + (s.height - 1 - (s.mcuY + y)) * stride + s.mcuX * 3;
                const std::int32_t* __restrict yrow = ys + ly.rowOffset[y];
                const std::int32_t* __restrict red = m_red + lc.rowOffset[y];
                const std::int32_t* __restrict green = m_green + lc.rowOffset[y];
                const std::int32_t* __restrict blue = m_blue + lc.rowOffset[y];
                for (int x = 0; x < visibleW; ++x) {
                    const std::int32_t yv = yrow[yCols[x]];
                    const int ci = cCols[x];
                    row[3 * x] = Clamp255(Add(yv, blue[ci]));
                    row[3 * x + 1] = Clamp255(Sub(yv, green[ci]));
                    row[3 * x + 2] = Clamp255(Add(yv, red[ci]));
                }
            }
        } else {
            const std::int32_t* cbs = s.components[1].samples.data();
            const std::int32_t* crs = s.components[2].samples.data();
            const Layout& lb = m_layout[1];
            const Layout& lr = m_layout[2];
            for (int y = 0; y < visibleH; ++y) {
                std::uint8_t* __restrict row = pixels + (s.height - 1 - (s.mcuY + y)) * stride + s.mcuX * 3;
                const std::int32_t* __restrict yrow = ys + ly.rowOffset[y];
                const std::int32_t* __restrict cbrow = cbs + lb.rowOffset[y];
                const std::int32_t* __restrict crrow = crs + lr.rowOffset[y];
                for (int x = 0; x < visibleW; ++x) {
                    const std::int32_t yv = yrow[yCols[x]];
                    const std::int32_t cb = cbrow[lb.colOffset[x]];
                    const std::int32_t cr = crrow[lr.colOffset[x]];
                    row[3 * x] = Clamp255(Add(yv, BlueTerm(cb)));
                    row[3 * x + 1] = Clamp255(Sub(yv, GreenTerm(cb, cr)));
                    row[3 * x + 2] = Clamp255(Add(yv, RedTerm(cr)));
                }
            }
        }
    }

    s.mcuX += s.maxH8;
    if (s.mcuX >= s.width) {
        s.mcuX = 0;
        s.mcuY += s.maxV8;
        if (s.mcuY > s.height) return true;
    }
    return false;
}

}  // namespace peekar
