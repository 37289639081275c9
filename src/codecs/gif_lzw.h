// The GIF flavour of LZW: CLzwTable, the string table, and CGifLzwDecoder,
// which turns an image's data bytes into pixel values for a GifPixelWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/gif_pixels.h"

namespace peekar {

// Entry i holds the string of code i; the table's size is the next free code.
// A string is stored as (prefix code, last value); `run` marks a string that
// is one value repeated, so it can be written with a fill.
class CLzwTable {
public:
    static constexpr int kMaxEntries = 4096;

    struct Entry {
        std::int32_t prefix;   // -1 for a root
        std::uint16_t suffix;  // last value
        std::uint16_t first;   // first value
        std::uint16_t length;  // number of values
        std::uint8_t run;      // one value repeated
    };

    CLzwTable() : m_entries(std::make_unique<Entry[]>(kMaxEntries)) {}

    // Roots 0 .. clearCode - 1 with their own index as value, then the two
    // roots standing for the clear and end codes.
    void Reset(int clearCode) {
        m_size = 0;
        const int roots = clearCode + 2 <= kMaxEntries ? clearCode + 2 : kMaxEntries;
        for (int i = 0; i < roots; ++i) {
            const auto v = static_cast<std::uint16_t>(i);
            m_entries[i] = Entry{-1, v, v, 1, 1};
        }
        m_size = roots;
    }

    int size() const { return m_size; }
    const Entry& operator[](int code) const { return m_entries[code]; }

    // Adds (prefix, value); false when the table is full or the prefix has
    // no entry.
    bool Add(int prefix, std::uint16_t value) {
        if (m_size >= kMaxEntries || prefix < 0 || prefix >= m_size) return false;
        const Entry& p = m_entries[prefix];
        m_entries[m_size++] =
            Entry{prefix, value, p.first, static_cast<std::uint16_t>(p.length + 1),
                  static_cast<std::uint8_t>(p.run && value == p.first)};
        return true;
    }

    // Writes the string of `code` (which must have an entry) to out[0 ..
    // length), from its last value backwards; a repeated run ends the walk
    // with a fill of the positions still open.
    template <typename T>
    void Expand(int code, T* out) const {
        const Entry* e = &m_entries[code];
        int pos = e->length;
        while (!e->run) {
            out[--pos] = static_cast<T>(e->suffix);
            e = &m_entries[e->prefix];
        }
        const T f = static_cast<T>(e->first);
        for (int i = 0; i < pos; ++i) out[i] = f;
    }

private:
    std::unique_ptr<Entry[]> m_entries;
    int m_size = 0;
};

class CGifLzwDecoder {
public:
    // Largest minimum code size this decoder handles (first codes of 12 bits).
    static constexpr int kMaxMinimumCodeSize = 11;

    // Starts an image whose data begins with this minimum code size
    // (0 .. kMaxMinimumCodeSize).
    void Start(int minimumCodeSize);

    // Decodes the image's data (its sub-blocks joined); codes are handled as
    // soon as their bits are there, and nothing after the end code is used.
    void Feed(const std::uint8_t* data, std::size_t size, GifPixelWriter& out);

    bool finished() const { return m_finished; }
    int clearCode() const { return m_clearCode; }

private:
    void Clear();

    CLzwTable m_table;
    // Where the string of each code was last written whole inside the pixel
    // rows (null when not), so that it can be copied instead of expanded.
    std::unique_ptr<const std::uint8_t*[]> m_where =
        std::make_unique<const std::uint8_t*[]>(CLzwTable::kMaxEntries);
    std::unique_ptr<std::uint16_t[]> m_expansion =
        std::make_unique<std::uint16_t[]>(CLzwTable::kMaxEntries);
    int m_initialCodeSize = 0;
    int m_codeSize = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    std::uint64_t m_bitBuffer = 0;
    int m_bitCount = 0;
    int m_previous = 0;
    bool m_hasPrevious = false;
    // The previous code's string, when it was written whole in the rows.
    const std::uint8_t* m_prevWhere = nullptr;
    int m_prevLength = 0;
    bool m_finished = true;
};

}  // namespace peekar
