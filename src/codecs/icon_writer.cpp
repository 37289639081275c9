/*
 * Builds a fixed-size 16-colour icon file from two renderings of the same icon. IconFileBytes and
 * IconFrameFileBytes draw it on a white and on a black raster, and MakeIconFileBytes compares the
 * two pixel by pixel, filling the colour table, the 4-bit colour image and the 1-bit mask in one
 * pass. The offsets below chain the parts together, so a change to one part's size moves those
 * after it.
 */
#include "codecs/icon_writer.h"

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"

namespace peekar {
namespace {

constexpr int kSide = 32;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kTransparentIndex = 15;
constexpr std::size_t kHeaderAt = 22;
constexpr std::size_t kTableAt = kHeaderAt + 40;
constexpr std::size_t kColourAt = kTableAt + 64;
// The parts end at 638 + 128 mask bytes = 766, which is kIconFileBytes.
constexpr std::size_t kMaskAt = kColourAt + 512;

Raster Filled(std::uint32_t rgb) {
    return Raster{kSide, kSide, RasterPixels(kSide * kSide, 0xFF000000u | rgb)};
}

std::uint32_t PixelOf(const Raster& r, int x, int y) {
    // A pixel outside the raster reads as black. Black in both renderings counts as opaque black,
    // not as transparent.
    if (x >= r.width || y >= r.height ||
        r.pixels.size() != static_cast<std::size_t>(r.width) * r.height)
        return 0;
    return r.at(x, y) & 0xFFFFFFu;
}

}  // namespace

std::vector<std::uint8_t> MakeIconFileBytes(const Raster& onWhite, const Raster& onBlack) {
    std::vector<std::uint8_t> file(kIconFileBytes, 0);
    std::uint8_t* p = file.data();
    PutLe16(p + 2, 1);       // icon
    PutLe16(p + 4, 1);       // one image
    p[6] = kSide;
    p[7] = kSide;
    p[8] = 16;               // colours
    PutLe32(p + 14, 744);    // header + table + colour image + mask
    PutLe32(p + 18, kHeaderAt);
    BitmapInfoHeader header;
    header.biWidth = kSide;
    // An icon's header counts the colour and mask rows together, hence 64 for 32 rows.
    header.biHeight = 2 * kSide;
    header.biBitCount = 4;
    header.biSizeImage = 640;
    header.Write(p + kHeaderAt);

    std::uint32_t colours[15];
    int used = 0;
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; ++x) {
            // Numbers pixels from the bottom row up. One running number serves both images because
            // a row takes 16 bytes of colour or 4 of mask, both multiples of 4 that need no
            // padding.
            const int n = (kSide - 1 - y) * kSide + x;
            const std::uint32_t w = PixelOf(onWhite, x, y), b = PixelOf(onBlack, x, y);
            std::uint32_t index = 0;
            if (w == kWhite && b == 0) {
                // Table entry 15 stays zero, so the transparent pixel is black and XORs nothing
                // into the screen.
                index = kTransparentIndex;
                p[kMaskAt + n / 8] |= static_cast<std::uint8_t>(0x80 >> (n % 8));
            } else {
                int found = 0;
                while (found < used && colours[found] != w) ++found;
                if (found == used && used < 15) {
                    colours[used] = w;
                    std::uint8_t* e = p + kTableAt + 4 * used;
                    e[0] = static_cast<std::uint8_t>(w);
                    e[1] = static_cast<std::uint8_t>(w >> 8);
                    e[2] = static_cast<std::uint8_t>(w >> 16);
                    ++used;
                }
                // A colour just added passes this test because used has grown; with 15 entries
                // taken, a new colour fails it and gets 0.
                index = found < used ? static_cast<std::uint32_t>(found) : 0;
            }
            // Two pixels share a byte, the left one in the high half: pixel 5 goes to the low half
            // of byte 2.
            p[kColourAt + n / 2] |= static_cast<std::uint8_t>(n % 2 == 0 ? index << 4 : index);
        }
    }
    return file;
}

std::vector<std::uint8_t> IconFileBytes(const Icon& icon) {
    Raster white = Filled(kWhite), black = Filled(0);
    // If nothing is drawn, the rasters stay plain white and black, and the file comes out fully
    // transparent.
    DrawIcon(white, 0, 0, icon);
    DrawIcon(black, 0, 0, icon);
    return MakeIconFileBytes(white, black);
}

bool IconFrameFileBytes(const Icon& icon, int step, std::vector<std::uint8_t>& out) {
    Raster white = Filled(kWhite), black = Filled(0);
    if (!DrawIconEx(white, 0, 0, icon, step) || !DrawIconEx(black, 0, 0, icon, step)) return false;
    out = MakeIconFileBytes(white, black);
    return true;
}

}  // namespace peekar
