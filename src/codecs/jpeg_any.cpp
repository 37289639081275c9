#include "codecs/jpeg_any.h"

#include <new>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_libjpeg.h"
#include "codecs/jpeg_markers.h"
#include "codecs/size_budget.h"

namespace peekar {

namespace {

// What the walk learnt of a file up to its first scan header.
struct JpegLayout {
    bool frameSeen = false;     // any frame header
    bool ownFrameOnly = true;   // every frame header seen is SOF0 or SOF1
    bool ownFrameUsable = false;  // the last SOF0/SOF1 is one our decoder reads
    int components = 0;
    bool scanSeen = false;
    int scanComponents = 0;
    bool adobeRgb = false;      // Adobe APP14 segment with colour transform 0
    bool junk = false;          // bytes between segments that are not a marker
};

bool IsFrameMarker(std::uint8_t m) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC); F7 is the JPEG-LS frame.
    return (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) || m == 0xF7;
}

// Whether our decoder reads this SOF0/SOF1 header: one or three components
// with ids 1..3 (or 0..2) and no zero sampling factor.
bool OwnFrameUsable(ByteSpan file, std::size_t begin, std::size_t length, int& components) {
    if (length < 6 || !RangeFits(file.size(), begin, 6)) return false;
    const std::uint8_t* d = file.data() + begin;
    components = d[5];
    if (components != 1 && components != 3) return false;
    if (!RangeFits(file.size(), begin + 6, 3ull * components)) return false;
    const int shift = d[6] == 0 ? 1 : 0;
    for (int i = 0; i < components; ++i) {
        const std::uint8_t* c = d + 6 + 3 * i;
        const int id = c[0] + shift;
        if (id < 1 || id > 3 || (c[1] >> 4) == 0 || (c[1] & 15) == 0) return false;
    }
    return true;
}

// Walks the segments as our decoder does (JpegMarkerWalk), up to the first
// scan header. A stray byte where a marker should begin, which our decoder
// would take for the start of its scan data, is noted, and the walk goes on
// from the next 0xFF, as libjpeg does; a stray last byte ends it unnoted.
JpegLayout WalkSegments(ByteSpan file) {
    JpegLayout layout;
    const std::size_t n = file.size();
    JpegMarkerWalk walk(file, 2);
    for (;;) {
        const JpegMarkerStep step = walk.Next();
        if (step.type == JpegMarkerStep::Type::End) break;
        if (step.type == JpegMarkerStep::Type::Standalone) continue;
        if (step.type == JpegMarkerStep::Type::Stray) {
            if (step.pos + 1 >= n) break;
            layout.junk = true;
            walk.SkipStray();
            continue;
        }
        const std::uint8_t marker = step.marker;
        const std::size_t begin = step.begin;
        const std::size_t body = step.body();
        if (IsFrameMarker(marker)) {
            layout.frameSeen = true;
            if (marker == 0xC0 || marker == 0xC1) {
                layout.ownFrameUsable = OwnFrameUsable(file, begin, body, layout.components);
            } else {
                layout.ownFrameOnly = false;
            }
        } else if (marker == 0xDA) {
            layout.scanSeen = true;
            if (begin < n) layout.scanComponents = file[begin];
            break;
        } else if (marker == 0xEE && body >= 12 && RangeFits(n, begin, 12) &&
                   file[begin] == 'A' && file[begin + 1] == 'd' && file[begin + 2] == 'o' &&
                   file[begin + 3] == 'b' && file[begin + 4] == 'e') {
            layout.adobeRgb = file[begin + 11] == 0;
        }
        // A segment that runs past the end is read as far as it goes, then
        // ends the walk.
        if (!step.complete) break;
    }
    return layout;
}

}  // namespace

JpegDecoderChoice ChooseJpegDecoder(ByteSpan file) {
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) return JpegDecoderChoice::Own;
    const JpegLayout layout = WalkSegments(file);
    if (!layout.frameSeen) return JpegDecoderChoice::Own;
    const bool own = !layout.junk && layout.ownFrameOnly && layout.ownFrameUsable &&
                     (!layout.scanSeen || layout.scanComponents == layout.components) &&
                     !(layout.components == 3 && layout.adobeRgb);
    return own ? JpegDecoderChoice::Own : JpegDecoderChoice::Libjpeg;
}

int DecodeAnyJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                  int reduce, BmpCopySink* copySink, PackedDib* packedDibOut,
                  CopyOutcome* copyOutcome) {
    if (ChooseJpegDecoder(file) == JpegDecoderChoice::Libjpeg) {
        return DecodeJpegWithLibjpeg(file, dc, bitmap, palette, reduce, copySink, packedDibOut,
                                     copyOutcome);
    }
    return DecodeJpeg(file, dc, bitmap, palette, reduce, copySink, packedDibOut, copyOutcome);
}

int DecodeAnyJpegPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel) {
    if (ChooseJpegDecoder(file) == JpegDecoderChoice::Libjpeg) {
        return DecodeJpegWithLibjpegPicture(file, picture, cancel);
    }
    return DecodeJpegPicture(file, picture, cancel);
}

}  // namespace peekar
