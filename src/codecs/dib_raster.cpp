#include "codecs/dib_raster.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/size_budget.h"

namespace peekar {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// What the info header says about the picture and where its parts lie.
struct DibLayout {
    int width = 0;
    int height = 0;  // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue (direct colour only)
    std::uint64_t tableOffset = 0;       // from the start of the info header
    std::uint64_t tableEntrySize = 4;    // 3 for the RGBTRIPLEs of a core header
    std::uint64_t tableDeclared = 0;     // entries the header declares (pixel offset)
    std::uint64_t tableUsed = 0;         // entries indexes may refer to
    std::uint64_t pixelOffset = 0;       // tableOffset + the declared table
};

// Reads the info header (core, short OS/2, 40-byte or V4/V5), masks and
// colour table layout. False when the header cannot describe a picture we
// can draw the way the display driver would.
bool ParseLayout(ByteSpan info, DibLayout& d) {
    std::uint32_t headerSize = 0;
    if (!ReadLe32(info, 0, headerSize)) return false;
    if (headerSize == 12) {
        if (info.size() < 12) return false;
        d.width = Le16(info.data() + 4);
        d.height = Le16(info.data() + 6);
        if (Le16(info.data() + 8) != 1) return false;
        d.bitCount = Le16(info.data() + 10);
        if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 24) {
            return false;
        }
        d.tableOffset = 12;
        d.tableEntrySize = 3;
        d.tableDeclared = d.bitCount <= 8 ? (1u << d.bitCount) : 0;
        d.tableUsed = d.tableDeclared;
        d.pixelOffset = d.tableOffset + d.tableDeclared * 3;
        return d.width > 0 && d.height > 0;
    }
    if (headerSize < 16 || headerSize > info.size()) return false;

    // Shorter OS/2 headers leave the later fields at zero.
    std::uint8_t full[40] = {};
    std::memcpy(full, info.data(), std::min<std::size_t>(headerSize, 40));
    const BitmapInfoHeader h = BitmapInfoHeader::Read(full);
    if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
        return false;
    }
    d.width = h.biWidth;
    d.topDown = h.biHeight < 0;
    d.height = d.topDown ? -h.biHeight : h.biHeight;
    d.bitCount = h.biBitCount;
    d.compression = h.biCompression;

    switch (d.compression) {
        case kBiRgb:
            if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 16 &&
                d.bitCount != 24 && d.bitCount != 32) {
                return false;
            }
            break;
        case kBiRle8:
            if (d.bitCount != 8 || d.topDown) return false;
            break;
        case kBiRle4:
            if (d.bitCount != 4 || d.topDown) return false;
            break;
        case kBiBitfields:
            if (d.bitCount != 16 && d.bitCount != 32) return false;
            break;
        default:
            return false;
    }

    std::uint64_t masksSize = 0;
    if (d.compression == kBiBitfields) {
        // A 40-byte header is followed by the three masks; larger headers
        // carry them at the same place inside themselves.
        if (headerSize < 40) return false;
        if (headerSize == 40) masksSize = 12;
        if (!RangeFits(info.size(), 40, 12)) return false;
        for (int i = 0; i < 3; ++i) d.masks[i] = Le32(info.data() + 40 + 4 * i);
    } else if (d.bitCount == 16) {
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
    } else if (d.bitCount == 32) {
        d.masks[0] = 0x00FF0000;
        d.masks[1] = 0x0000FF00;
        d.masks[2] = 0x000000FF;
    }

    d.tableOffset = headerSize + masksSize;
    d.tableEntrySize = 4;
    if (d.bitCount <= 8) {
        const std::uint64_t maximum = 1u << d.bitCount;
        d.tableDeclared = h.biClrUsed == 0 ? maximum : h.biClrUsed;
        d.tableUsed = std::min<std::uint64_t>(d.tableDeclared, maximum);
    } else {
        d.tableDeclared = h.biClrUsed;  // optional table, not used for drawing
        d.tableUsed = 0;
    }
    d.pixelOffset = d.tableOffset + d.tableDeclared * 4;
    return true;
}

std::uint64_t RowStride(const DibLayout& d) {
    return (static_cast<std::uint64_t>(d.width) * static_cast<std::uint64_t>(d.bitCount) + 31) /
           32 * 4;
}

// Index -> pixel; indexes past the table (or past the bytes present) are black.
void BuildColourTable(ByteSpan info, const DibLayout& d, std::uint32_t (&lut)[256]) {
    for (std::uint32_t& c : lut) c = kBlack;
    for (std::uint64_t i = 0; i < d.tableUsed; ++i) {
        const std::uint64_t off = d.tableOffset + i * d.tableEntrySize;
        if (!RangeFits(info.size(), off, 3)) break;
        const std::uint8_t* e = info.data() + off;
        lut[i] = kBlack | (static_cast<std::uint32_t>(e[2]) << 16) |
                 (static_cast<std::uint32_t>(e[1]) << 8) | e[0];
    }
}

// One channel of a direct-colour pixel: the masked bits scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;  // mask >> shift

    explicit Channel(std::uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            maximum = m >> shift;
        }
    }
    std::uint32_t operator()(std::uint32_t pixel) const {
        if (maximum == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint32_t>((v * 255 + maximum / 2) / maximum);
    }
};

// Draws `count` pixels of one uncompressed row. lut16, when not empty, maps
// every 16-bit pixel value (made once for large pictures).
void DrawRow(const DibLayout& d, const std::uint32_t (&lut)[256], const Channel (&ch)[3],
             const std::vector<std::uint32_t>& lut16, const std::uint8_t* src, std::uint32_t* dst,
             int count) {
    switch (d.bitCount) {
        case 1:
            for (int x = 0; x < count; ++x) {
                dst[x] = lut[(src[x >> 3] >> (7 - (x & 7))) & 1];
            }
            break;
        case 4:
            for (int x = 0; x < count; ++x) {
                const std::uint8_t b = src[x >> 1];
                dst[x] = lut[(x & 1) ? (b & 15) : (b >> 4)];
            }
            break;
        case 8:
            for (int x = 0; x < count; ++x) dst[x] = lut[src[x]];
            break;
        case 16:
            if (!lut16.empty()) {
                for (int x = 0; x < count; ++x) dst[x] = lut16[Le16(src + 2 * x)];
                break;
            }
            for (int x = 0; x < count; ++x) {
                const std::uint32_t p = Le16(src + 2 * x);
                dst[x] = kBlack | (ch[0](p) << 16) | (ch[1](p) << 8) | ch[2](p);
            }
            break;
        case 24:
            for (int x = 0; x < count; ++x, src += 3) {
                dst[x] = kBlack | (static_cast<std::uint32_t>(src[2]) << 16) |
                         (static_cast<std::uint32_t>(src[1]) << 8) | src[0];
            }
            break;
        case 32:
            if (d.masks[0] == 0x00FF0000 && d.masks[1] == 0x0000FF00 && d.masks[2] == 0x000000FF) {
                for (int x = 0; x < count; ++x, src += 4) {
                    dst[x] = kBlack | (static_cast<std::uint32_t>(src[2]) << 16) |
                             (static_cast<std::uint32_t>(src[1]) << 8) | src[0];
                }
            } else {
                for (int x = 0; x < count; ++x) {
                    const std::uint32_t p = Le32(src + 4 * x);
                    dst[x] = kBlack | (ch[0](p) << 16) | (ch[1](p) << 8) | ch[2](p);
                }
            }
            break;
        default:
            break;
    }
}

// Rows are drawn in blocks of this many, the caller's flag looked at
// between them.
constexpr int kRowBlock = 32;

// Draws every row the data holds and makes the rest black: the raster is
// not cleared beforehand. False when stopped by the flag.
bool DrawUncompressed(const DibLayout& d, const std::uint32_t (&lut)[256], ByteSpan bits,
                      Raster& r, const DecodeCancelFlag* cancel) {
    const Channel ch[3] = {Channel(d.masks[0]), Channel(d.masks[1]), Channel(d.masks[2])};
    std::vector<std::uint32_t> lut16;
    if (d.bitCount == 16 && static_cast<std::uint64_t>(d.width) * d.height >= 65536) {
        try {
            lut16.resize(65536);
        } catch (const std::bad_alloc&) {
            lut16.clear();  // drawn pixel by pixel instead
        }
        for (std::uint32_t p = 0; p < lut16.size(); ++p) {
            lut16[p] = kBlack | (ch[0](p) << 16) | (ch[1](p) << 8) | ch[2](p);
        }
    }
    const std::uint64_t stride = RowStride(d);
    for (int row = 0; row < d.height; ++row) {
        if (row % kRowBlock == 0 && DecodeCancelled(cancel)) return false;
        const int y = d.topDown ? row : d.height - 1 - row;
        std::uint32_t* dst = &r.pixels[static_cast<std::size_t>(y) * d.width];
        const std::uint64_t off = stride * static_cast<std::uint64_t>(row);
        int count = 0;
        if (off < bits.size()) {
            const std::uint64_t available = std::min<std::uint64_t>(stride, bits.size() - off);
            const std::uint64_t whole = available * 8 / static_cast<std::uint64_t>(d.bitCount);
            count = static_cast<int>(std::min<std::uint64_t>(whole, d.width));
            DrawRow(d, lut, ch, lut16, bits.data() + off, dst, count);
        }
        // What the data leaves out is black.
        std::fill(dst + count, dst + d.width, kBlack);
    }
    return true;
}

// RLE4 and RLE8: runs, absolute runs, end of line, end of bitmap and deltas.
// Pixels that no code reaches (holes, or data that ends early) stay black.
void DrawRunLength(const DibLayout& d, const std::uint32_t (&lut)[256], ByteSpan bits,
                   Raster& r) {
    const bool four = d.compression == kBiRle4;
    const std::uint8_t* p = bits.data();
    const std::size_t size = bits.size();
    std::size_t pos = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;  // from the bottom row
    auto put = [&](std::uint32_t index) {
        if (x < d.width) {
            r.pixels[static_cast<std::size_t>(d.height - 1 - y) * d.width +
                     static_cast<std::size_t>(x)] = lut[index];
        }
        ++x;
    };
    while (y < d.height && pos + 1 < size) {
        const std::uint32_t count = p[pos];
        const std::uint8_t value = p[pos + 1];
        pos += 2;
        if (count > 0) {
            const std::int64_t n = std::min<std::int64_t>(count, std::max<std::int64_t>(0, d.width - x));
            for (std::int64_t i = 0; i < n; ++i) {
                put(four ? ((i & 1) ? (value & 15) : (value >> 4)) : value);
            }
            x += count - n;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (pos + 1 >= size) break;
            x += p[pos];
            y += p[pos + 1];
            pos += 2;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::size_t at = pos + (four ? i / 2 : i);
                if (at >= size || y >= d.height) break;
                put(four ? ((i & 1) ? (p[at] & 15) : (p[at] >> 4)) : p[at]);
            }
            pos += (bytes + 1) & ~std::size_t{1};
        }
    }
}

}  // namespace

RasterOutcome RasteriseDibInto(ByteSpan bitmapInfo, ByteSpan bits, Raster& out,
                               const DecodeCancelFlag* cancel) {
    DibLayout d;
    if (!ParseLayout(bitmapInfo, d) ||
        !CheckedSize(static_cast<std::uint64_t>(d.width), static_cast<std::uint64_t>(d.height) * 4)) {
        out = Raster{};
        return RasterOutcome::Unusable;
    }
    std::uint32_t lut[256];
    BuildColourTable(bitmapInfo, d, lut);

    if (!out.Allocate(d.width, d.height)) return RasterOutcome::NoMemory;
    bool finished = true;
    if (d.compression == kBiRle4 || d.compression == kBiRle8) {
        // Runs leave holes: black until a code reaches them.
        std::fill(out.pixels.begin(), out.pixels.end(), kBlack);
        if (DecodeCancelled(cancel)) {
            finished = false;
        } else {
            DrawRunLength(d, lut, bits, out);
        }
    } else {
        finished = DrawUncompressed(d, lut, bits, out, cancel);
    }
    if (!finished) {
        out = Raster{};
        return RasterOutcome::Cancelled;
    }
    return RasterOutcome::Made;
}

bool RasteriseDib(ByteSpan bitmapInfo, ByteSpan bits, Raster& out) {
    Raster made;
    if (RasteriseDibInto(bitmapInfo, bits, made, nullptr) != RasterOutcome::Made) return false;
    out = std::move(made);
    return true;
}

std::optional<std::size_t> PackedDibPixelOffset(ByteSpan packedDib) {
    DibLayout d;
    if (!ParseLayout(packedDib, d) || d.pixelOffset > packedDib.size()) return std::nullopt;
    return static_cast<std::size_t>(d.pixelOffset);
}

bool RasterisePackedDib(ByteSpan packedDib, Raster& out) {
    const std::optional<std::size_t> offset = PackedDibPixelOffset(packedDib);
    if (!offset) return false;
    return RasteriseDib(packedDib.first(*offset), packedDib.subspan(*offset), out);
}

}  // namespace peekar
