/*
 * Finds the orientation in a JPEG's EXIF block and rearranges decoded pixels to match.
 * JpegExifOrientation walks the marker segments to the EXIF block and lets TiffOrientation search
 * its first IFD. Both turning functions go through the upright picture pixel by pixel and ask
 * OrientedSource which stored pixel belongs there, so the geometry is kept in one place. They
 * build the result in a new buffer and move it over the original only at the end, which leaves the
 * original intact when they fail.
 */
#include "codecs/jpeg_orientation.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "codecs/byte_reader.h"

namespace peekar {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTiffShort = 3;
constexpr std::size_t kInfoHeaderBytes = 40;

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Reads TIFF numbers in the byte order the header gives.
struct TiffReader {
    ByteSpan bytes;
    bool little = true;

    bool U16(std::uint64_t at, std::uint16_t& out) const {
        return little ? ReadLe16(bytes, at, out) : ReadBe16(bytes, at, out);
    }
    bool U32(std::uint64_t at, std::uint32_t& out) const {
        // The big-endian case joins two 16-bit reads, high half first: 0x0000 and 0x0008 give 8.
        if (little) return ReadLe32(bytes, at, out);
        std::uint16_t high = 0, low = 0;
        if (!ReadBe16(bytes, at, high) || !ReadBe16(bytes, at + 2, low)) return false;
        out = (static_cast<std::uint32_t>(high) << 16) | low;
        return true;
    }
};

// The Orientation of a TIFF block's first IFD; 0 when absent or damaged.
int TiffOrientation(ByteSpan tiff) {
    if (tiff.size() < 8) return 0;
    TiffReader r{tiff, true};
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        r.little = true;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        r.little = false;
    } else {
        return 0;
    }
    std::uint16_t magic = 0, count = 0;
    std::uint32_t ifd = 0;
    // The tests run in order, so the entry count is read only once the IFD offset is known.
    if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd) || !r.U16(ifd, count)) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the IFD at 8 they start at 10, 22, 34
        // and so on. The sum is 64-bit so that an offset near the 32-bit limit cannot wrap round
        // to the front of the block.
        const std::uint64_t entry = static_cast<std::uint64_t>(ifd) + 2 + 12ull * i;
        std::uint16_t tag = 0, type = 0, value = 0;
        std::uint32_t n = 0;
        if (!RangeFits(tiff.size(), entry, 12) || !r.U16(entry, tag)) return 0;
        if (tag != kOrientationTag) continue;
        // An entry holds the tag, the type at 2, the value count at 4 and the value at 8. A single
        // SHORT fills the first two bytes of the value field in either byte order, so a 16-bit
        // read at 8 is enough.
        if (!r.U16(entry + 2, type) || !r.U32(entry + 4, n) || !r.U16(entry + 8, value)) return 0;
        if (type != kTiffShort || n != 1 || value < 1 || value > 8) return 0;
        return value;
    }
    return 0;
}

}  // namespace

int JpegExifOrientation(ByteSpan file) {
    // The length is given because the literal contains zero bytes, at which a string_view built
    // from the pointer alone would end.
    constexpr std::string_view kExif("Exif\0\0", 6);
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return kOrientationAsStored;
    std::size_t at = 2;
    while (RangeFits(file.size(), at, 2)) {
        if (file[at] != 0xFF) return kOrientationAsStored;  // not a marker: stray bytes end the walk
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return kOrientationAsStored;  // the scan, or the end
        std::uint16_t length = 0;
        // The length includes its own two bytes, so a value below 2 would make the subtraction
        // below wrap.
        if (!ReadBe16(file, at + 2, length) || length < 2 || !RangeFits(file.size(), at + 2, length))
            return kOrientationAsStored;
        const ByteSpan segment = file.subspan(at + 4, length - 2u);
        // Other APP1 segments fail the prefix test and are stepped over.
        if (marker == 0xE1 && segment.size() >= kExif.size() &&
            std::string_view(reinterpret_cast<const char*>(segment.data()), kExif.size()) == kExif) {
            const int orientation = TiffOrientation(segment.subspan(kExif.size()));
            return orientation ? orientation : kOrientationAsStored;
        }
        // With the marker at 2 and a length of 16, the data is bytes 6 to 19 and the next marker
        // is at 20.
        at += 2u + length;
    }
    return kOrientationAsStored;
}

// Width and height are those of the stored picture, also where the sides swap. For 3 x 2 stored
// pixels and orientation 6, upright (0, 0) comes from (0, 1): the bottom-left pixel becomes the
// top-left one.
StoredPixel OrientedSource(int orientation, int width, int height, int x, int y) {
    switch (orientation) {
        case 2: return {width - 1 - x, y};
        case 3: return {width - 1 - x, height - 1 - y};
        case 4: return {x, height - 1 - y};
        case 5: return {y, x};
        case 6: return {y, height - 1 - x};
        case 7: return {width - 1 - y, height - 1 - x};
        case 8: return {width - 1 - y, x};
        default: return {x, y};
    }
}

bool OrientRaster(Raster& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.empty()) return true;
    const int w = picture.width, h = picture.height;
    Raster turned;
    if (!(SwapsSides(orientation) ? turned.Allocate(h, w) : turned.Allocate(w, h))) return false;
    for (int y = 0; y < turned.height; ++y) {
        std::uint32_t* row = turned.row(y);
        for (int x = 0; x < turned.width; ++x) {
            const StoredPixel s = OrientedSource(orientation, w, h, x, y);
            row[x] = picture.at(s.x, s.y);
        }
    }
    picture = std::move(turned);
    return true;
}

bool OrientPackedDib(PackedDib& dib, int orientation) {
    if (orientation < 2 || orientation > 8) return true;
    if (dib.bytes.size() < kInfoHeaderBytes) return false;
    const BitmapInfoHeader header = BitmapInfoHeader::Read(dib.bytes.data());
    // INT32_MIN is refused because its negation, needed for the row count below, does not fit an
    // int.
    if (header.biSize != kInfoHeaderBytes || header.biCompression != kBiRgb || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == INT32_MIN)
        return false;
    const int bytesPerPixel = header.biBitCount / 8;
    if (header.biBitCount != 8 && header.biBitCount != 24 && header.biBitCount != 32) return false;
    // An 8-bit picture whose biClrUsed is 0 has the full 256 entries, so its rows start at 40 +
    // 1024 = 1064.
    const std::uint64_t tableBytes =
        header.biBitCount == 8 ? 4ull * (header.biClrUsed ? header.biClrUsed : 256u) : 0;
    const int w = header.biWidth;
    const bool bottomUp = header.biHeight > 0;
    const int h = bottomUp ? header.biHeight : -header.biHeight;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 16, not 15.
    const auto stride = [&](int width) { return (static_cast<std::uint64_t>(width) * bytesPerPixel + 3) & ~3ull; };
    const std::uint64_t rowsAt = kInfoHeaderBytes + tableBytes;
    if (!RangeFits(dib.bytes.size(), rowsAt, stride(w) * static_cast<std::uint64_t>(h))) return false;

    const int tw = SwapsSides(orientation) ? h : w, th = SwapsSides(orientation) ? w : h;
    BitmapInfoHeader out = header;
    out.biWidth = tw;
    out.biHeight = bottomUp ? th : -th;
    // Recomputed because the padding changes with the width: 5 x 3 pixels at 24 bits take 16 * 3 =
    // 48 bytes, turned to 3 x 5 they take 12 * 5 = 60.
    out.biSizeImage = static_cast<std::uint32_t>(stride(tw) * static_cast<std::uint64_t>(th));
    PackedDib turned;
    try {
        turned.bytes.assign(rowsAt + static_cast<std::size_t>(out.biSizeImage), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::copy(dib.bytes.begin(), dib.bytes.begin() + static_cast<std::ptrdiff_t>(rowsAt), turned.bytes.begin());
    // Written after the copy above, which brought over the old header along with the colour table.
    out.Write(turned.bytes.data());
    // Row r of the upright picture counted from the top.
    const auto rowOf = [&](std::uint8_t* base, int width, int height, int r) {
        // Serves both buffers, since the turned header keeps the sign of the height and with it
        // the row order.
        const int stored = bottomUp ? height - 1 - r : r;
        return base + rowsAt + stride(width) * static_cast<std::uint64_t>(stored);
    };
    for (int y = 0; y < th; ++y) {
        std::uint8_t* target = rowOf(turned.bytes.data(), tw, th, y);
        for (int x = 0; x < tw; ++x) {
            const StoredPixel s = OrientedSource(orientation, w, h, x, y);
            const std::uint8_t* source = rowOf(dib.bytes.data(), w, h, s.y) + static_cast<std::size_t>(s.x) * bytesPerPixel;
            std::copy(source, source + bytesPerPixel, target + static_cast<std::size_t>(x) * bytesPerPixel);
        }
    }
    dib = std::move(turned);
    return true;
}

}  // namespace peekar
