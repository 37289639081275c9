// Drawing one MCU of the JPEG decoder: inverse DCT of every block, sample
// fetch by the sampling factors, fixed-point colour conversion and the
// write into the bottom-up 24-bit rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/jpeg_decoder.h"

namespace peekar {

// Whether drawing may use 256-bit vector instructions where the processor
// has them (on unless a test turns it off to compare both ways).
void AllowJpegVectorDrawing(bool allowed);

// The coefficient blocks of one MCU, per component (Y, Cb, Cr), with one
// column mask per block.
struct JpegMcuBlocks {
    const std::int32_t* coefficients[3] = {};
    const std::uint8_t* columnMasks[3] = {};
};

class JpegMcuDrawer {
public:
    // Works out the sample positions, the drawing loop and where the pixels
    // go (the state's target, or its output rows) for the state's frame.
    // Call once the scan is about to be decoded.
    void Prepare(JpegDecoderState& s);

    // Draws the MCU at (mcuX, mcuY) and moves to the next one. Returns true
    // when the MCU row position has passed the height (picture complete).
    bool DrawMcu(JpegDecoderState& s);

    // Moves (mcuX, mcuY) to the next MCU; true when the MCU row position has
    // passed the height.
    static bool NextMcu(JpegDecoderState& s);

    // Draws the MCU whose top-left pixel is (mcuX, mcuY) from `blocks`,
    // using `samples` (per component, blockArea values each) for the inverse
    // DCT's output. Touches nothing else but the output rows of that MCU
    // (and, when the rows are handed out, the strip of its MCU row), so MCUs
    // may be drawn on another thread than the one decoding, one thread at
    // a time and in order.
    void Draw(const JpegMcuBlocks& blocks, int mcuX, int mcuY, std::int32_t* const samples[3]) const;

    // When the rows are handed out: gives the last MCU row drawn to the
    // sink, black where no MCU reached. Call after the last Draw, on the
    // thread that drew it (or after that thread has stopped).
    void FinishRows() const;

private:
    static constexpr int kMaxMcu = 8 * 15;  // largest MCU side: 8 x factor 15

    // The common layouts have loops of their own; kGeneral follows the
    // sample positions of m_layout.
    enum class Kind { kGrey, k444, k422, k420, kGeneral };

    struct Layout {
        int rowOffset[kMaxMcu];  // MCU row y -> offset of its sample row
        int colOffset[kMaxMcu];  // MCU column x -> offset within that row
    };

    // Where picture row mcuY starts, and the step in bytes from one picture
    // row to the next.
    std::uint8_t* RowOf(int mcuY, std::ptrdiff_t& step) const;
    void DrawGeneral(const std::int32_t* const samples[3], std::uint8_t* row0, std::ptrdiff_t step, int visibleW,
                     int visibleH) const;
    void FlushStrip() const;

    Layout m_layout[3];
    Kind m_kind = Kind::kGeneral;
    int m_components = 0;  // 1 (grey) or 3
    int m_blocks[3] = {};  // blocks of each component in one MCU
    int m_maxH8 = 0;
    int m_maxV8 = 0;
    int m_width = 0;
    int m_height = 0;
    int m_drawWidth = 0;  // columns that fit the output rows
    std::uint8_t* m_pixels = nullptr;
    std::size_t m_stride = 0;
    bool m_screen = false;   // 0xFFRRGGBB top-down pixels; else blue, green, red bottom-up
    bool m_vector = false;   // 256-bit vector instructions are there

    // Rows handed out: the strip of one MCU row (bottom-up, as m_pixels),
    // the picture row it starts at (-1: none yet) and how many columns of
    // it are drawn. Used only by the thread that draws.
    JpegRowSink* m_sink = nullptr;
    mutable std::vector<std::uint8_t> m_strip;
    mutable int m_stripTop = -1;
    mutable int m_stripRows = 0;
    mutable int m_stripDrawn = 0;
};

// Makes black every pixel of `picture` from the MCU at (mcuX, mcuY) on:
// what a decode that stopped there never drew.
void BlackenUndrawn(Raster& picture, int mcuX, int mcuY, int mcuHeight);

}  // namespace peekar
