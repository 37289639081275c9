// The EXIF Orientation tag: read from the first EXIF block before the scan
// in either byte order, a damaged block ignored; and pictures and packed
// DIBs turned and mirrored as each of the eight values says.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/jpeg_orientation.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"

using namespace peekar;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Be16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// TIFF numbers in the block's byte order.
struct Tiff {
    bool little;
    Bytes bytes;
    void U16(unsigned v) {
        if (little) {
            bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        } else {
            Be16(bytes, v);
        }
    }
    void U32(std::uint32_t v) {
        if (little) {
            U16(v & 0xFFFF);
            U16(v >> 16);
        } else {
            U16(v >> 16);
            U16(v & 0xFFFF);
        }
    }
};

struct Entry {
    unsigned tag, type;
    std::uint32_t count;
    unsigned value;
};

// A TIFF header and one IFD of the entries; `ifdCount` overrides the
// stated number of entries.
Bytes TiffBlock(bool little, const std::vector<Entry>& entries, int ifdCount = -1, std::uint32_t ifdAt = 8) {
    Tiff t{little, {}};
    t.bytes = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    t.U16(42);
    t.U32(ifdAt);
    t.U16(ifdCount >= 0 ? static_cast<unsigned>(ifdCount) : static_cast<unsigned>(entries.size()));
    for (const Entry& e : entries) {
        t.U16(e.tag);
        t.U16(e.type);
        t.U32(e.count);
        t.U16(e.value);  // a SHORT stands in the first two bytes of the value field
        t.U16(0);
    }
    t.U32(0);  // no next IFD
    return t.bytes;
}

Bytes Segment(unsigned marker, const Bytes& body) {
    Bytes b{0xFF, static_cast<std::uint8_t>(marker)};
    Be16(b, static_cast<unsigned>(body.size() + 2));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes ExifBody(const Bytes& tiff) {
    Bytes body{'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    return body;
}

// SOI, then the segments, then a scan header and a few data bytes.
Bytes Jpeg(const std::vector<Bytes>& segments) {
    Bytes b{0xFF, 0xD8};
    for (const Bytes& s : segments) b.insert(b.end(), s.begin(), s.end());
    const Bytes sos = Segment(0xDA, {1, 1, 0, 0, 63, 0});
    b.insert(b.end(), sos.begin(), sos.end());
    b.insert(b.end(), {0x12, 0x34, 0xFF, 0xD9});
    return b;
}

Bytes App0() { return Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}); }
Bytes Exif(const Bytes& tiff) { return Segment(0xE1, ExifBody(tiff)); }
Bytes Exif(bool little, unsigned orientation) {
    return Exif(TiffBlock(little, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, orientation}}));
}

TEST(JpegOrientation, EveryValueInEitherByteOrder) {
    for (const bool little : {true, false}) {
        for (unsigned v = 1; v <= 8; ++v) {
            SCOPED_TRACE(std::string(little ? "II " : "MM ") + std::to_string(v));
            EXPECT_EQ(JpegExifOrientation(Jpeg({App0(), Exif(little, v)})), static_cast<int>(v));
            EXPECT_EQ(JpegExifOrientation(Jpeg({Exif(little, v)})), static_cast<int>(v));
        }
    }
}

TEST(JpegOrientation, DamagedOrMissingBlocksChangeNothing) {
    const Bytes good = TiffBlock(true, {{0x0112, 3, 1, 6}});
    Bytes cutTiff = good;
    cutTiff.resize(14);  // the entry's end is missing
    Bytes badMagic = good;
    badMagic[2] = 43;
    Bytes shortApp1 = Jpeg({Exif(good)});
    shortApp1[5] = 200;  // its length runs past the file's end
    const Bytes xmp = Segment(0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, 1, 2});
    Bytes sixAfterScan = Jpeg({App0()});
    const Bytes late = Exif(true, 6);
    sixAfterScan.insert(sixAfterScan.end() - 2, late.begin(), late.end());
    struct {
        const char* what;
        Bytes file;
        int orientation;
    } rows[] = {
        {"no EXIF block", Jpeg({App0()}), 1},
        {"an EXIF block without the tag", Jpeg({Exif(TiffBlock(true, {{0x010F, 2, 4, 0}}))}), 1},
        {"the TIFF block cut inside the entry", Jpeg({Exif(cutTiff)}), 1},
        {"the TIFF block cut after its header", Jpeg({Exif(Bytes(good.begin(), good.begin() + 6))}), 1},
        {"not II or MM", Jpeg({Exif(Bytes{'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0})}), 1},
        {"not 42", Jpeg({Exif(badMagic)}), 1},
        {"the IFD past the end", Jpeg({Exif(TiffBlock(true, {{0x0112, 3, 1, 6}}, -1, 0xFFFFFFF0u))}), 1},
        {"more entries stated than stand", Jpeg({Exif(TiffBlock(true, {{0x010F, 2, 4, 0}}, 5000))}), 1},
        {"the tag as a LONG", Jpeg({Exif(TiffBlock(true, {{0x0112, 4, 1, 6}}))}), 1},
        {"two values", Jpeg({Exif(TiffBlock(true, {{0x0112, 3, 2, 6}}))}), 1},
        {"value 0", Jpeg({Exif(TiffBlock(false, {{0x0112, 3, 1, 0}}))}), 1},
        {"value 9", Jpeg({Exif(TiffBlock(false, {{0x0112, 3, 1, 9}}))}), 1},
        {"only \"Exif\"", Jpeg({Segment(0xE1, {'E', 'x', 'i', 'f', 0, 0})}), 1},
        {"the APP1 longer than the file", shortApp1, 1},
        {"a block after the scan is not read", sixAfterScan, 1},
        {"not a JPEG", ExifBody(good), 1},
        {"empty", {}, 1},
        {"just the start marker", {0xFF, 0xD8}, 1},
        // A damaged first EXIF block is ignored, not passed over for a later one.
        {"the first EXIF block decides", Jpeg({Exif(badMagic), Exif(true, 6)}), 1},
        // Other APP1 blocks (XMP) and fill bytes are stepped over.
        {"after an XMP block", Jpeg({xmp, Exif(false, 8)}), 8},
        {"after fill bytes", Jpeg({Bytes{0xFF, 0xFF}, Exif(true, 3)}), 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(JpegExifOrientation(r.file), r.orientation);
    }
}

// A 3 x 2 picture whose pixels are numbered 1..6 row by row:
//   1 2 3
//   4 5 6
Raster Numbered() {
    Raster r;
    r.Allocate(3, 2);
    for (int i = 0; i < 6; ++i) r.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i + 1);
    return r;
}

struct Upright {
    int orientation;
    int width, height;
    std::vector<std::uint32_t> pixels;  // row by row
};

const Upright kUpright[] = {
    {1, 3, 2, {1, 2, 3, 4, 5, 6}},
    {2, 3, 2, {3, 2, 1, 6, 5, 4}},  // mirrored left-right
    {3, 3, 2, {6, 5, 4, 3, 2, 1}},  // turned 180
    {4, 3, 2, {4, 5, 6, 1, 2, 3}},  // mirrored top-bottom
    {5, 2, 3, {1, 4, 2, 5, 3, 6}},  // transposed
    {6, 2, 3, {4, 1, 5, 2, 6, 3}},  // turned clockwise: the left column becomes the top row
    {7, 2, 3, {6, 3, 5, 2, 4, 1}},  // transverse
    {8, 2, 3, {3, 6, 2, 5, 1, 4}},  // turned counter-clockwise: the right column becomes the top row
    {0, 3, 2, {1, 2, 3, 4, 5, 6}},  // outside 1-8: as stored
    {9, 3, 2, {1, 2, 3, 4, 5, 6}},
};

TEST(JpegOrientation, TurnsARaster) {
    for (const Upright& u : kUpright) {
        SCOPED_TRACE(u.orientation);
        Raster r = Numbered();
        ASSERT_TRUE(OrientRaster(r, u.orientation));
        EXPECT_EQ(r.width, u.width);
        EXPECT_EQ(r.height, u.height);
        EXPECT_EQ(r.pixels, u.pixels);
    }
}

// A packed DIB of the numbered picture: 24-bit pixels (n, n, n) or 8-bit
// indexes n with a colour table, bottom row first.
PackedDib NumberedDib(int bits, bool topDown) {
    const int w = 3, h = 2;
    const int bpp = bits / 8;
    const int stride = (w * bpp + 3) & ~3;
    const int table = bits == 8 ? 256 * 4 : 0;
    PackedDib dib;
    dib.bytes.assign(static_cast<std::size_t>(40 + table + stride * h), 0xEE);  // padding bytes marked
    BitmapInfoHeader header;
    header.biWidth = w;
    header.biHeight = topDown ? -h : h;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biSizeImage = static_cast<std::uint32_t>(stride * h);
    header.biXPelsPerMeter = 2835;
    header.Write(dib.bytes.data());
    for (int i = 0; i < table; ++i) dib.bytes[static_cast<std::size_t>(40 + i)] = static_cast<std::uint8_t>(i);
    for (int y = 0; y < h; ++y) {
        const int stored = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c)
                dib.bytes[static_cast<std::size_t>(40 + table + stored * stride + x * bpp + c)] =
                    static_cast<std::uint8_t>(y * w + x + 1);
    }
    return dib;
}

// The pixel numbers of a DIB row by row from the top, and its header.
std::vector<std::uint32_t> DibPixels(const PackedDib& dib, BitmapInfoHeader& header) {
    header = BitmapInfoHeader::Read(dib.bytes.data());
    const int bpp = header.biBitCount / 8;
    const int w = header.biWidth, h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int stride = (w * bpp + 3) & ~3;
    const int table = header.biBitCount == 8 ? 256 * 4 : 0;
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
        const int stored = header.biHeight < 0 ? y : h - 1 - y;
        for (int x = 0; x < w; ++x)
            out.push_back(dib.bytes[static_cast<std::size_t>(40 + table + stored * stride + x * bpp)]);
    }
    return out;
}

TEST(JpegOrientation, TurnsAPackedDib) {
    for (const int bits : {8, 24, 32}) {
        for (const bool topDown : {false, true}) {
            for (const Upright& u : kUpright) {
                SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down " : " bottom-up ") +
                             std::to_string(u.orientation));
                PackedDib dib = NumberedDib(bits, topDown);
                const Bytes table(dib.bytes.begin() + 40, dib.bytes.begin() + 40 + (bits == 8 ? 1024 : 0));
                ASSERT_TRUE(OrientPackedDib(dib, u.orientation));
                BitmapInfoHeader header;
                EXPECT_EQ(DibPixels(dib, header), u.pixels);
                EXPECT_EQ(header.biWidth, u.width);
                EXPECT_EQ(header.biHeight < 0, topDown);
                EXPECT_EQ(header.biHeight < 0 ? -header.biHeight : header.biHeight, u.height);
                EXPECT_EQ(header.biBitCount, bits);
                EXPECT_EQ(header.biXPelsPerMeter, 2835);
                const std::size_t stride = (static_cast<std::size_t>(u.width) * (bits / 8) + 3) & ~3u;
                EXPECT_EQ(header.biSizeImage, stride * static_cast<std::size_t>(u.height));
                EXPECT_EQ(dib.bytes.size(), 40 + table.size() + header.biSizeImage);
                EXPECT_TRUE(std::equal(table.begin(), table.end(), dib.bytes.begin() + 40));
            }
        }
    }
}

TEST(JpegOrientation, RefusesDibsItCannotTurn) {
    PackedDib rle = NumberedDib(8, false);
    BitmapInfoHeader h = BitmapInfoHeader::Read(rle.bytes.data());
    h.biCompression = kBiRle8;
    h.Write(rle.bytes.data());
    PackedDib cut = NumberedDib(24, false);
    cut.bytes.resize(cut.bytes.size() - 1);
    PackedDib fourBit = NumberedDib(8, false);
    h = BitmapInfoHeader::Read(fourBit.bytes.data());
    h.biBitCount = 4;
    h.Write(fourBit.bytes.data());
    for (PackedDib* dib : {&rle, &cut, &fourBit}) {
        const Bytes before = dib->bytes;
        EXPECT_FALSE(OrientPackedDib(*dib, 6));
        EXPECT_EQ(dib->bytes, before);
    }
    PackedDib empty;
    EXPECT_FALSE(OrientPackedDib(empty, 6));
    EXPECT_TRUE(OrientPackedDib(empty, 1));  // nothing to do
}

}  // namespace
