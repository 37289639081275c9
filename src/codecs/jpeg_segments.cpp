// The JPEG decoder's pass over the marker segments (JpegMarkerWalk) and the readers of the frame
// header, Huffman tables, quantisation tables, scan header and restart
// interval.
#include <algorithm>
#include <cstring>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_markers.h"
#include "codecs/size_budget.h"

namespace peekar {

const std::uint8_t kJpegZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

// A segment: its data lies in [begin, begin + length) of the file. Fixed
// fields may be read up to the end of the file, as the data that follows a
// short segment would be; nothing is read past the file's end.
struct Segment {
    ByteSpan file;
    std::size_t begin = 0;
    std::size_t length = 0;

    bool Has(std::size_t offset, std::size_t count) const {
        return RangeFits(file.size(), std::uint64_t{begin} + offset, count);
    }
    std::uint8_t At(std::size_t offset) const { return file[begin + offset]; }
};

bool SetUpComponent(JpegComponentArea& c, int h, int v, std::uint8_t quantSelector) {
    c.h = h;
    c.v = v;
    c.quantSelector = quantSelector;
    c.blockArea = h * v * 64;
    c.coefficients.assign(static_cast<std::size_t>(c.blockArea), 0);
    c.samples.assign(static_cast<std::size_t>(c.blockArea), 128);
    c.columnMask.assign(static_cast<std::size_t>(h * v), 0);
    return true;
}

int ReadFrameHeader(JpegDecoderState& s, const Segment& seg) {
    if (seg.length < 9) return kJpegBadFrame;
    const std::uint16_t height = Be16(seg.file.data() + seg.begin + 1);
    const std::uint16_t width = Be16(seg.file.data() + seg.begin + 3);

    // The rows are checked against the budget before anything is allocated.
    const std::uint64_t stride24 = (3ull * width + 3) & ~3ull;
    const std::uint64_t stride8 = (std::uint64_t{width} + 3) & ~3ull;
    if (!CheckedSize(stride24, height) || (s.reduce == 1 && !CheckedSize(stride8, height))) {
        return kJpegNoMemory;
    }
    ReleaseDibOutput(s.out);
    s.frameRead = false;
    s.streaming = false;
    s.out.reduce = s.reduce;
    if (s.target.screen) {
        // Straight into the caller's raster: the same size rules as the
        // rows, then the raster itself (not cleared: every pixel is drawn,
        // and what no MCU reaches is made black at the end).
        if (!ShapeDib24(s.out, width, height)) return kJpegNoMemory;
        if (width == 0 || height == 0) {
            *s.target.screen = Raster{};
        } else if (!s.target.screen->Allocate(width, height)) {
            return kJpegNoMemory;
        }
    } else if (s.target.rows && s.reduce != 1) {
        if (!ShapeDib24(s.out, width, height)) return kJpegNoMemory;
        s.streaming = s.target.rows->Begin(width, height, s.out.stride24);
        if (!s.streaming && !PrepareDib24(s.out, width, height)) return kJpegNoMemory;
    } else {
        if (!PrepareDib24(s.out, width, height)) return kJpegNoMemory;
        if (s.reduce == 1 && !PrepareDib8(s.out, width, height)) return kJpegNoMemory;
    }
    s.frameRead = true;
    s.width = width;
    s.height = height;

    int result = kJpegOk;
    s.componentCount = seg.At(5);
    if (s.componentCount != 1 && s.componentCount != 3) {
        result = kJpegBadFrame;
    } else {
        bool zeroBased = false;
        for (int i = 0; i < s.componentCount; ++i) {
            const std::size_t at = 6 + 3 * static_cast<std::size_t>(i);
            if (!seg.Has(at, 3)) {
                result = kJpegBadFrame;
                break;
            }
            int id = seg.At(at);
            if (i == 0 && id == 0) zeroBased = true;
            if (zeroBased) id += 1;
            const int h = seg.At(at + 1) >> 4;
            const int v = seg.At(at + 1) & 15;
            // A factor of 0 leaves a component without blocks: refused with
            // the frame's other errors.
            if (id < 1 || id > 3 || h == 0 || v == 0) {
                result = kJpegBadFrame;
                break;
            }
            SetUpComponent(s.components[id - 1], h, v, seg.At(at + 2));
        }
    }
    if (s.componentCount == 1) {
        // A single-component scan codes one block per MCU, whatever factors
        // the frame declares.
        JpegComponentArea& y = s.components[0];
        if (y.h != 0) SetUpComponent(y, 1, 1, y.quantSelector);
        for (int c = 1; c < 3; ++c) {
            SetUpComponent(s.components[c], y.h, y.v, s.components[c].quantSelector);
        }
    }
    int maxH = 0;
    int maxV = 0;
    for (const JpegComponentArea& c : s.components) {
        maxH = std::max(maxH, c.h);
        maxV = std::max(maxV, c.v);
    }
    s.maxH8 = std::max(s.maxH8, 8 * maxH);
    s.maxV8 = std::max(s.maxV8, 8 * maxV);
    return result;
}

int ReadHuffmanTables(JpegDecoderState& s, const Segment& seg) {
    std::size_t p = 0;
    while (p < seg.length) {
        const int classId = seg.At(p);
        const bool dc = classId <= 0x03;
        const bool ac = classId >= 0x10 && classId <= 0x13;
        if (!dc && !ac) return kJpegBadHuffmanId;
        // A table whose counts add up to more symbols than the segment
        // holds still takes them from the bytes that follow, as far as the
        // file goes; the next segment starts where the length says.
        if (!seg.Has(p + 1, 16)) break;
        std::uint8_t counts[16];
        int total = 0;
        for (int i = 0; i < 16; ++i) {
            counts[i] = seg.At(p + 1 + i);
            total += counts[i];
        }
        if (!seg.Has(p + 17, static_cast<std::size_t>(total))) break;
        const std::uint8_t* symbols = seg.file.data() + seg.begin + p + 17;
        if (dc) {
            s.dcTables[classId].Build(counts, symbols, total);
        } else {
            s.acTables[classId - 0x10].Build(counts, symbols, total);
        }
        p += 17 + static_cast<std::size_t>(total);
    }
    return kJpegOk;
}

int ReadQuantTables(JpegDecoderState& s, const Segment& seg) {
    std::size_t p = 0;
    while (p < seg.length) {
        const int pq = seg.At(p) >> 4;
        const int tq = seg.At(p) & 15;
        if (pq != 0 && pq != 1) return kJpegBadPrecision;
        if (tq > 3) return kJpegBadQuantId;
        const std::size_t size = 64 * static_cast<std::size_t>(pq + 1);
        // Values past the segment's length come from the bytes that follow.
        if (!seg.Has(p + 1, size)) break;
        const std::uint8_t* d = seg.file.data() + seg.begin + p + 1;
        for (int k = 0; k < 64; ++k) {
            s.quantTables[tq][kJpegZigZag[k]] =
                pq == 0 ? d[k] : static_cast<std::uint16_t>((d[2 * k] << 8) | d[2 * k + 1]);
        }
        p += 1 + size;
    }
    return kJpegOk;
}

// Returns the result, or -1 when the header runs past the end of the file.
int ReadScanHeader(JpegDecoderState& s, const Segment& seg) {
    if (!seg.Has(0, 1)) return -1;
    const int ns = seg.At(0);
    if (!seg.Has(1, 2 * static_cast<std::size_t>(ns) + 3)) return -1;
    bool zeroBased = false;
    for (int i = 0; i < ns; ++i) {
        int id = seg.At(1 + 2 * static_cast<std::size_t>(i));
        const std::uint8_t tables = seg.At(2 + 2 * static_cast<std::size_t>(i));
        if (i == 0 && id == 0) zeroBased = true;
        if (zeroBased) id += 1;
        if (id < 1 || id > 3) continue;
        s.components[id - 1].dcSelector = tables >> 4;
        s.components[id - 1].acSelector = tables & 15;
    }
    const std::size_t after = 1 + 2 * static_cast<std::size_t>(ns);
    if (seg.At(after) != 0 || seg.At(after + 1) != 63 || seg.At(after + 2) != 0) {
        return kJpegNotBaseline;
    }
    return kJpegOk;
}

bool ComponentReady(const JpegDecoderState& s, const JpegComponentArea& c) {
    return c.quantSelector <= 3 && c.dcSelector <= 2 && c.acSelector <= 2 &&
           s.dcTables[c.dcSelector].IsDefined() && s.acTables[c.acSelector].IsDefined();
}

bool CheckScanReady(const JpegDecoderState& s) {
    if (s.componentCount == 3) {
        return ComponentReady(s, s.components[0]) && ComponentReady(s, s.components[1]) &&
               ComponentReady(s, s.components[2]);
    }
    if (s.componentCount == 1) return ComponentReady(s, s.components[0]);
    return false;
}

}  // namespace

int RunJpegDecode(JpegDecoderState& s, ByteSpan file) {
    const std::size_t n = file.size();
    if (n < 10 || file[0] != 0xFF || file[1] != 0xD8) return kJpegNotJpeg;

    int result = kJpegOk;
    JpegMarkerWalk walk(file, 0);
    while (result == kJpegOk) {
        const JpegMarkerStep step = walk.Next();
        if (step.type == JpegMarkerStep::Type::Stray) {
            // The entropy-coded data of the first scan begins here.
            result = CheckScanReady(s) ? DecodeEntropyData(s, file.subspan(step.pos)) : kJpegNotJpeg;
            break;
        }
        if (step.type == JpegMarkerStep::Type::End) break;
        if (step.type == JpegMarkerStep::Type::Standalone) continue;
        // A segment that would lie past the end ends the walk.
        if (!step.complete) break;
        const Segment seg{file, step.begin, step.body()};
        const std::uint8_t marker = step.marker;
        switch (marker) {
            case 0xC0:
            case 0xC1:
                result = ReadFrameHeader(s, seg);
                break;
            case 0xC2:
            case 0xC3:
            case 0xC5:
            case 0xC6:
            case 0xC7:
                result = kJpegUnsupported;
                break;
            case 0xC4:
                result = ReadHuffmanTables(s, seg);
                break;
            case 0xDA: {
                const int r = ReadScanHeader(s, seg);
                if (r < 0) return result;
                result = r;
                const std::size_t data = walk.pos();
                if (result == kJpegOk && data < n) {
                    // The entropy-coded data begins right after the scan
                    // header, whatever its first byte: it may well be 0xFF
                    // (a stuffed zero or a restart marker).
                    return CheckScanReady(s) ? DecodeEntropyData(s, file.subspan(data)) : kJpegNotJpeg;
                }
                break;
            }
            case 0xDB:
                result = ReadQuantTables(s, seg);
                break;
            case 0xDD:
                if (seg.Has(0, 2)) s.restartInterval = Be16(file.data() + seg.begin);
                break;
            case 0xE0:
                if (seg.length < 10) result = kJpegNotJpeg;
                break;
            default:
                break;
        }
    }
    return result;
}

}  // namespace peekar
