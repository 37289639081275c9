// JpegMarkerWalk: the one walk over a JPEG file's marker segments, shared by
// the decoder and by the choice of decoder, so that both find the segments
// in the same places. Each step looks at the byte where the next marker
// should begin: a marker (SOI and EOI stand alone, every other marker has
// a two-byte length), a stray byte that is no marker, or the file's end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/byte_reader.h"

namespace peekar {

struct JpegMarkerStep {
    enum class Type {
        End,         // no marker can begin here: the file ends
        Standalone,  // SOI or EOI
        Segment,     // a marker with a length
        Stray,       // a byte that is not 0xFF where a marker should be
    };
    Type type = Type::End;
    std::uint8_t marker = 0;
    std::size_t pos = 0;     // where the step's first byte lies
    std::size_t begin = 0;   // Segment: its data, after the length
    std::size_t length = 0;  // Segment: the length field (may be 0 or 1 in a damaged file)
    bool complete = false;   // Segment: the whole segment lies inside the file

    // Segment: the size of its data (the length less its own two bytes).
    std::size_t body() const { return length >= 2 ? length - 2 : 0; }
};

class JpegMarkerWalk {
public:
    JpegMarkerWalk(ByteSpan file, std::size_t pos) : m_file(file), m_pos(pos) {}

    // The step at the current place. A Standalone step and a complete
    // Segment move the walk past themselves; an End, a Stray byte or a
    // Segment that runs past the file's end leave it where it is.
    JpegMarkerStep Next() {
        JpegMarkerStep step;
        const std::size_t n = m_file.size();
        step.pos = m_pos;
        if (m_pos >= n) return step;
        if (m_file[m_pos] != 0xFF) {
            step.type = JpegMarkerStep::Type::Stray;
            return step;
        }
        if (m_pos + 1 >= n) return step;
        const std::uint8_t marker = m_file[m_pos + 1];
        if (marker == 0xD8 || marker == 0xD9) {
            step.type = JpegMarkerStep::Type::Standalone;
            step.marker = marker;
            m_pos += 2;
            return step;
        }
        if (m_pos + 4 > n) return step;
        step.type = JpegMarkerStep::Type::Segment;
        step.marker = marker;
        step.length = Be16(m_file.data() + m_pos + 2);
        step.begin = m_pos + 4;
        step.complete = m_pos + 2 + step.length <= n;
        if (step.complete) m_pos += 2 + step.length;
        return step;
    }

    // Past a stray byte to the next 0xFF (or the file's end), as libjpeg
    // steps over bytes between segments.
    void SkipStray() {
        const std::size_t n = m_file.size();
        ++m_pos;
        while (m_pos < n && m_file[m_pos] != 0xFF) ++m_pos;
    }

    std::size_t pos() const { return m_pos; }

private:
    ByteSpan m_file;
    std::size_t m_pos;
};

}  // namespace peekar
