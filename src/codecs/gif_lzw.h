// The GIF flavour of LZW: CLzwTable, the string table, and CGifLzwDecoder,
// which turns an image's data bytes into pixel values for a GifPixelWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/zeroed_bytes.h"
#include "codecs/gif_pixels.h"

namespace peekar {

// Entry i holds the string of code i; the table's size is the next free code.
// A string is stored as (prefix code, last value); `run` marks a string that
// is one value repeated, so it can be written with a fill.
class CLzwTable {
public:
    static constexpr int kMaxEntries = 4096;

    static constexpr std::uint32_t kNowhere = 0xFFFFFFFF;

    // One cache line's half, so that a code's whole entry comes in one read.
    struct alignas(32) Entry {
        std::int32_t prefix;   // -1 for a root
        std::uint16_t suffix;  // last value
        std::uint16_t first;   // first value
        std::uint16_t length;  // number of values
        std::uint8_t run;      // one value repeated
        // Kept by the decoder's fast path only (Add leaves them empty): where
        // the string lies whole in the decoder's stream, and the string
        // itself, zero-padded little-endian, when it has up to 16 values.
        std::uint32_t where;
        std::uint64_t shortLo;
        std::uint64_t shortHi;
    };

    CLzwTable() : m_entries(std::make_unique<Entry[]>(kMaxEntries)) {}

    // Roots 0 .. clearCode - 1 with their own index as value, then the two
    // roots standing for the clear and end codes.
    void Reset(int clearCode) {
        m_size = 0;
        const int roots = clearCode + 2 <= kMaxEntries ? clearCode + 2 : kMaxEntries;
        for (int i = 0; i < roots; ++i) {
            const auto v = static_cast<std::uint16_t>(i);
            m_entries[i] = Entry{-1, v, v, 1, 1, kNowhere, v, 0};
        }
        m_size = roots;
    }

    int size() const { return m_size; }
    const Entry& operator[](int code) const { return m_entries[code]; }

    // Adds (prefix, value); false when the table is full or the prefix has
    // no entry.
    bool Add(int prefix, std::uint16_t value) {
        if (m_size >= kMaxEntries || prefix < 0 || prefix >= m_size) return false;
        m_entries[m_size] = Extend(m_entries[prefix], prefix, value);
        ++m_size;
        return true;
    }

    // The entry for the string of `prefix` (whose entry is p) plus value.
    static Entry Extend(const Entry& p, int prefix, std::uint16_t value) {
        return Entry{prefix, value, p.first, static_cast<std::uint16_t>(p.length + 1),
                     static_cast<std::uint8_t>(p.run && value == p.first), kNowhere, 0, 0};
    }

    // For a decoder loop that keeps the size in a local variable and adds
    // entries itself (under the same conditions as Add): the entries, and
    // the size to take back when it is done.
    Entry* entries() { return m_entries.get(); }
    void SetSize(int size) { m_size = size; }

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
    // (0 .. kMaxMinimumCodeSize) and that holds pixelCount pixels (0 when
    // nothing of it is kept).
    void Start(int minimumCodeSize, std::size_t pixelCount);

    // Decodes the image's data (its sub-blocks joined); codes are handled as
    // soon as their bits are there, and nothing after the end code is used.
    // Every value decoded so far has reached `out` when it returns.
    void Feed(const std::uint8_t* data, std::size_t size, GifPixelWriter& out);

    bool finished() const { return m_finished; }
    int clearCode() const { return m_clearCode; }

private:
    void Clear();
    // The fast path: strings go one after another into m_stream; a later
    // code copies its string from its table entry when it is short, else
    // from where it was first written in m_stream. It returns when the data
    // runs out, at the end code, or at the first string that would go past
    // the picture's last pixel; `at` is where the data not yet read begins.
    void FeedStream(const std::uint8_t* data, std::size_t size, std::size_t& at,
                    GifPixelWriter& out);
    // The general path (values over 8 bits, surplus pixels past the last
    // one, no stream buffer): each string is expanded from the table.
    void FeedGeneral(const std::uint8_t* data, std::size_t size, std::size_t at,
                     GifPixelWriter& out);
    // Hands the stream's values not yet placed to the writer.
    void Place(GifPixelWriter& out);
    // Places everything, then keeps only the stream's last kStreamKeep
    // values at its start; strings that began before them can no longer be
    // copied from the stream. Returns the new end of the stream.
    std::size_t CompactStream(std::size_t pos, std::uint32_t& prevWhere, GifPixelWriter& out);

    static constexpr std::uint32_t kNowhere = CLzwTable::kNowhere;
    // The stream is a window small enough to stay in the cache: when it
    // fills past kStreamCompactAt it is placed and its last kStreamKeep
    // values move to the start. Behind kStreamCompactAt there is room for the
    // longest string and for copying strings in whole 16-byte pieces.
    static constexpr std::size_t kStreamCompactAt = 192 * 1024;
    static constexpr std::size_t kStreamKeep = 64 * 1024;
    static constexpr std::size_t kStreamBytes = kStreamCompactAt + CLzwTable::kMaxEntries + 64;
    static constexpr int kShortLength = 16;

    // A string of up to 16 values in two little-endian words, zero-padded.
    struct ShortString {
        std::uint64_t lo;
        std::uint64_t hi;
    };

    CLzwTable m_table;
    // The previous code's short string (when it has 16 values or fewer).
    ShortString m_prevShort{};
    std::unique_ptr<std::uint16_t[]> m_expansion =
        std::make_unique<std::uint16_t[]>(CLzwTable::kMaxEntries);
    // The latest values in stream order, when the fast path is used.
    ZeroedBytes m_stream;
    bool m_streaming = false;
    std::size_t m_streamLeft = 0;  // values still to come before the picture is full
    std::size_t m_streamPos = 0;   // end of the values in m_stream
    std::size_t m_placed = 0;      // end of the values handed to the writer
    int m_initialCodeSize = 0;
    int m_codeSize = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    std::uint64_t m_bitBuffer = 0;
    int m_bitCount = 0;
    int m_previous = 0;
    bool m_hasPrevious = false;
    // Where in m_stream the previous code's string begins (kNowhere when the
    // previous code wrote nothing there).
    std::uint32_t m_prevWhere = kNowhere;
    int m_prevLength = 1;
    bool m_finished = true;
};

}  // namespace peekar
