// The marker walk the JPEG decoder and the choice of decoder share: where it
// finds segments, stray bytes and the end; and a file with a stray byte
// between two segments, which our decoder stops at and libjpeg reads, so
// the choice sends it to libjpeg and the program shows its picture.
#include "codecs/jpeg_markers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_libjpeg.h"

namespace peekar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using T = JpegMarkerStep::Type;

struct Seen {
    T type;
    std::uint8_t marker;
    std::size_t pos;
    bool complete;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << "{type " << static_cast<int>(s.type) << " marker " << std::hex << int(s.marker) << std::dec
             << " at " << s.pos << (s.complete ? " complete" : "") << "}";
}

// Every step up to the end, a stray byte or a segment that runs past the
// end (stepping over stray bytes when asked, as the choice of decoder does).
std::vector<Seen> Walk(const Bytes& file, bool skipStray) {
    JpegMarkerWalk walk(ByteSpan(file.data(), file.size()), 0);
    std::vector<Seen> seen;
    for (int guard = 0; guard < 100; ++guard) {
        const JpegMarkerStep s = walk.Next();
        seen.push_back({s.type, s.marker, s.pos, s.complete});
        if (s.type == T::End) break;
        if (s.type == T::Stray) {
            if (!skipStray) break;
            walk.SkipStray();
        } else if (s.type == T::Segment && !s.complete) {
            break;
        }
    }
    return seen;
}

TEST(JpegMarkerWalk, FindsSegmentsStrayBytesAndTheEnd) {
    struct Case {
        const char* what;
        Bytes file;
        bool skipStray;
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"SOI, a segment, EOI", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xD9}, false,
         {{T::Standalone, 0xD8, 0, false}, {T::Segment, 0xE0, 2, true}, {T::Standalone, 0xD9, 8, false},
          {T::End, 0, 10, false}}},
        {"a stray byte after a segment stops a walk that does not skip",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 'x', 0xFF, 0xD9}, false,
         {{T::Standalone, 0xD8, 0, false}, {T::Segment, 0xE0, 2, true}, {T::Stray, 0, 6, false}}},
        {"stray bytes are skipped to the next 0xFF",
         {0xFF, 0xD8, 'a', 'b', 'c', 0xFF, 0xE1, 0, 2, 0xFF, 0xD9}, true,
         {{T::Standalone, 0xD8, 0, false}, {T::Stray, 0, 2, false}, {T::Segment, 0xE1, 5, true},
          {T::Standalone, 0xD9, 9, false}, {T::End, 0, 11, false}}},
        {"a segment that runs past the end", {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0, 1}, false,
         {{T::Standalone, 0xD8, 0, false}, {T::Segment, 0xDB, 2, false}}},
        {"a length cut off", {0xFF, 0xD8, 0xFF, 0xDB, 0}, false,
         {{T::Standalone, 0xD8, 0, false}, {T::End, 0, 2, false}}},
        {"a lone 0xFF at the end", {0xFF, 0xD8, 0xFF}, false,
         {{T::Standalone, 0xD8, 0, false}, {T::End, 0, 2, false}}},
        {"a damaged length of 0 steps over the marker only",
         {0xFF, 0xD8, 0xFF, 0xFE, 0, 0, 0xFF, 0xD9}, false,
         {{T::Standalone, 0xD8, 0, false}, {T::Segment, 0xFE, 2, true}, {T::Stray, 0, 4, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Walk(c.file, c.skipStray), c.expected);
    }
}

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The offset of the first segment with this marker.
std::size_t SegmentAt(const Bytes& file, std::uint8_t marker) {
    JpegMarkerWalk walk(ByteSpan(file.data(), file.size()), 0);
    for (;;) {
        const JpegMarkerStep s = walk.Next();
        if (s.type == T::Segment && s.marker == marker) return s.pos;
        if (s.type == T::End || s.type == T::Stray || (s.type == T::Segment && !s.complete)) return 0;
    }
}

TEST(JpegMarkerWalk, AStrayByteBetweenSegmentsGoesToLibjpeg) {
    const Bytes clean = ReadFixture("testorig.jpg");
    ASSERT_GT(clean.size(), 1000u);
    const std::size_t frame = SegmentAt(clean, 0xC0);
    ASSERT_GT(frame, 0u);
    Bytes stray = clean;
    stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(frame), 0x00);
    const ByteSpan cleanSpan(clean.data(), clean.size());
    const ByteSpan straySpan(stray.data(), stray.size());

    // Our decoder takes the stray byte for the start of scan data, before
    // any frame header: not a JPEG it reads.
    EXPECT_EQ(DecodeJpeg(straySpan, nullptr, nullptr, nullptr, 0, nullptr, nullptr), kJpegNotJpeg);
    EXPECT_EQ(ChooseJpegDecoder(cleanSpan), JpegDecoderChoice::Own);
    EXPECT_EQ(ChooseJpegDecoder(straySpan), JpegDecoderChoice::Libjpeg);

    // libjpeg steps over the byte and gives the picture of the clean file,
    // as libjpeg decodes it.
    PackedDib fromClean, fromStray;
    EXPECT_EQ(DecodeJpegWithLibjpeg(cleanSpan, nullptr, nullptr, nullptr, 0, nullptr, &fromClean), 0);
    EXPECT_EQ(DecodeAnyJpeg(straySpan, nullptr, nullptr, nullptr, 0, nullptr, &fromStray), 0);
    ASSERT_FALSE(fromStray.empty());
    EXPECT_EQ(fromStray.bytes, fromClean.bytes);
}

}  // namespace
}  // namespace peekar
