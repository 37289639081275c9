// GifPixelWriter: places the values that come out of the LZW stream into a
// frame's pixel rows, in the image's row order (straight, or the four
// interlaced passes), discarding values that have no colour table entry.
// Rows are stored bottom-up as in a DIB: image row r lives at
// (height - 1 - r) * rowBytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace peekar {

class GifPixelWriter {
public:
    // rows: the pixel rows (height * rowBytes bytes), or null when the frame
    // has no buffer; bits: 8 (colour indexes) or 24 (blue, green, red).
    // colourTable: colourCount three-byte entries (red, green, blue).
    // valueLimit: every value the stream can produce is below it.
    void Start(std::uint8_t* rows, int width, int height, int rowBytes, int bits,
               const std::uint8_t* colourTable, int colourCount, int valueLimit,
               bool interlaced) {
        m_rows = rows;
        m_width = width;
        m_height = height;
        m_rowBytes = rowBytes;
        m_bits = bits;
        m_table = colourTable;
        m_count = colourTable ? colourCount : 0;
        m_interlaced = interlaced;
        m_pass = 0;
        m_col = 0;
        m_row = 0;
        m_wrapped = false;
        m_drop = rows == nullptr || width <= 0 || height <= 0 || m_count == 0;
        // Every value has a table entry and goes into the row as it is.
        m_fast = bits == 8 && m_count >= valueLimit;
        if (!m_drop) m_rowPtr = RowAt(0);
    }

    // Where n values can be written straight into the current row, or null
    // when they need the general path (row end, discards, 24 bits, dropped).
    std::uint8_t* Direct(int n) {
        return (m_fast && !m_drop && m_width - m_col >= n) ? m_rowPtr + m_col : nullptr;
    }
    // True once surplus pixels have started over at the top row, so earlier
    // pixels may be overwritten.
    bool wrapped() const { return m_wrapped; }

    // Moves on after n values were written at Direct(n).
    void Advance(int n) {
        m_col += n;
        if (m_col == m_width) NextRow();
    }

    // Pixels a stream of values can fill before it wraps or is dropped
    // (values without a colour take no position, so more may be placed).
    std::size_t pixelCount() const {
        return m_drop ? 0 : static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    }

    // Places n values in order, as Write does.
    void Place(const std::uint8_t* v, std::size_t n) {
        if (m_drop) return;
        if (m_fast) {
            while (n > 0) {
                const std::size_t k = std::min(n, static_cast<std::size_t>(m_width - m_col));
                std::memcpy(m_rowPtr + m_col, v, k);
                v += k;
                n -= k;
                Advance(static_cast<int>(k));
                if (m_drop) return;
            }
            return;
        }
        for (std::size_t i = 0; i < n && !m_drop; ++i) Put(v[i]);
    }

    void Write(const std::uint16_t* v, int n) {
        if (m_drop) return;
        if (m_fast) {
            while (n > 0) {
                const int k = std::min(n, m_width - m_col);
                std::uint8_t* d = m_rowPtr + m_col;
                for (int i = 0; i < k; ++i) d[i] = static_cast<std::uint8_t>(v[i]);
                v += k;
                n -= k;
                Advance(k);
                if (m_drop) return;
            }
            return;
        }
        for (int i = 0; i < n && !m_drop; ++i) Put(v[i]);
    }

private:
    std::uint8_t* RowAt(int row) const {
        return m_rows + static_cast<std::size_t>(m_height - 1 - row) * m_rowBytes;
    }

    void Put(std::uint16_t v) {
        if (v >= m_count) return;  // no colour for it: the position stays
        if (m_bits == 8) {
            m_rowPtr[m_col] = static_cast<std::uint8_t>(v);
        } else {
            const std::uint8_t* c = m_table + 3 * static_cast<std::size_t>(v);
            std::uint8_t* d = m_rowPtr + 3 * static_cast<std::size_t>(m_col);
            d[0] = c[2];
            d[1] = c[1];
            d[2] = c[0];
        }
        if (++m_col == m_width) NextRow();
    }

    void NextRow() {
        m_col = 0;
        if (!m_interlaced) {
            if (++m_row == m_height) {  // surplus pixels start over at the top
                m_row = 0;
                m_wrapped = true;
            }
            m_rowPtr = RowAt(m_row);
            return;
        }
        static constexpr int kStep[4] = {8, 8, 4, 2};
        static constexpr int kFirst[5] = {0, 4, 2, 1, 0};
        m_row += kStep[m_pass];
        while (m_row >= m_height) {
            if (++m_pass == 4) {  // all four passes done: the rest falls outside
                m_drop = true;
                return;
            }
            m_row = kFirst[m_pass];
        }
        m_rowPtr = RowAt(m_row);
    }

    std::uint8_t* m_rows = nullptr;
    std::uint8_t* m_rowPtr = nullptr;
    const std::uint8_t* m_table = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_rowBytes = 0;
    int m_bits = 8;
    int m_count = 0;
    int m_col = 0;
    int m_row = 0;
    int m_pass = 0;
    bool m_interlaced = false;
    bool m_fast = false;
    bool m_wrapped = false;
    bool m_drop = true;
};

}  // namespace peekar
