// Drawing one MCU of the JPEG decoder: inverse DCT of every block, sample
// fetch by the sampling factors, fixed-point colour conversion and the
// write into the bottom-up 24-bit rows.
#pragma once

#include <cstdint>

#include "codecs/jpeg_decoder.h"

namespace peekar {

class JpegMcuDrawer {
public:
    // Works out the sample positions for the state's frame. Call once the
    // scan is about to be decoded.
    void Prepare(const JpegDecoderState& s);

    // Draws the MCU at (mcuX, mcuY) and moves to the next one. Returns true
    // when the MCU row position has passed the height (picture complete).
    bool DrawMcu(JpegDecoderState& s);

private:
    static constexpr int kMaxMcu = 8 * 15;  // largest MCU side: 8 x factor 15

    struct Layout {
        int rowOffset[kMaxMcu];  // MCU row y -> offset of its sample row
        int colOffset[kMaxMcu];  // MCU column x -> offset within that row
    };

    Layout m_layout[3];
    int m_components = 0;       // 1 (grey) or 3
    bool m_sharedChroma = false;  // Cb and Cr have the same factors
    int m_drawWidth = 0;        // columns that fit the output rows
    // Chroma terms of one MCU, per chroma sample.
    std::int32_t m_red[15 * 15 * 64];
    std::int32_t m_green[15 * 15 * 64];
    std::int32_t m_blue[15 * 15 * 64];
};

}  // namespace peekar
