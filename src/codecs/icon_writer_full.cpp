/*
 * Writes icon files in 32-bit colour with alpha, one directory entry for each image given.
 * ToPixels first brings masked and alpha images into one form, which FullColourImage returns as a
 * bitmap and FullColourIconFileBytes encodes as PNG or DIB depending on size. The images are
 * encoded before the directory is written, because its entries need their lengths and offsets. One
 * image that fails makes the whole file empty, which keeps data and images matched by index.
 */
#include "codecs/icon_writer_full.h"

#include <utility>

#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"
#include "codecs/png_encoder.h"

namespace peekar {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr int kPngSide = 256;

// The 0xAARRGGBB colour a masked image's pixel is saved with.
std::uint32_t MaskedPixelColour(std::uint32_t colour, std::uint8_t mask) {
    colour &= 0xFFFFFFu;
    if (!mask) return colour | 0xFF000000u;     // opaque
    if (colour == 0) return 0;                  // transparent
    // An inverting pixel XORs the screen, so on white it shows the complement: 0xFFFFFF becomes
    // black, and 0x0000FF becomes yellow 0xFFFF00.
    return (0xFFFFFFu ^ colour) | 0xFF000000u;  // inverting: its colour on white
}

// One image in the file's form: colour 0xAARRGGBB, top row first, with the
// colour of fully transparent pixels cleared.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colour;
};

Pixels ToPixels(const IconBitmap& b) {
    Pixels p;
    p.width = b.width;
    p.height = b.height;
    p.colour.resize(b.colour.size());
    for (std::size_t i = 0; i < b.colour.size(); ++i) {
        std::uint32_t c = b.colour[i];
        // The mask is consulted just for images without alpha; the others carry their transparency
        // in the colour.
        if (!b.alpha) c = MaskedPixelColour(c, b.mask[i]);
        // A leftover colour under alpha 0 would be XORed into the screen by readers that use the
        // mask, so it is cleared.
        p.colour[i] = (c >> 24) == 0 ? 0u : c;
    }
    return p;
}

// A 32-bit DIB: header (height counting colour and mask), the colour rows
// and the mask rows, both bottom row first.
std::vector<std::uint8_t> EncodeDib(const Pixels& p) {
    const std::size_t w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    // Mask rows are padded to 4 bytes: a width of 33 gives (64 / 32) * 4 = 8 bytes.
    const std::size_t maskStride = ((w + 31) / 32) * 4;
    const std::size_t colourBytes = w * h * 4, maskBytes = maskStride * h;
    std::vector<std::uint8_t> out(40 + colourBytes + maskBytes, 0);
    BitmapInfoHeader header;
    header.biWidth = p.width;
    header.biHeight = 2 * p.height;
    header.biBitCount = 32;
    header.biSizeImage = static_cast<std::uint32_t>(colourBytes + maskBytes);
    header.Write(out.data());
    std::uint8_t* colour = out.data() + 40;
    std::uint8_t* mask = colour + colourBytes;
    for (std::size_t row = 0; row < h; ++row) {
        const std::size_t y = h - 1 - row;  // bottom row first
        for (std::size_t x = 0; x < w; ++x) {
            PutLe32(colour + (row * w + x) * 4, p.colour[y * w + x]);
            // Only alpha 0 sets the mask bit. A partly transparent pixel is solid to readers that
            // go by the mask.
            if ((p.colour[y * w + x] >> 24) == 0)
                mask[row * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

// The directory has one byte per side, and 0 stands for 256; larger sides are written as 0 too.
std::uint8_t SizeByte(int side) { return side < 256 ? static_cast<std::uint8_t>(side) : 0; }

}  // namespace

IconBitmap FullColourImage(const IconBitmap& image) {
    IconBitmap out;
    if (!image.valid()) return out;
    Pixels p = ToPixels(image);
    out.width = p.width;
    out.height = p.height;
    out.alpha = true;
    out.colour = std::move(p.colour);
    return out;
}

std::vector<std::uint8_t> FullColourIconFileBytes(const std::vector<IconBitmap>& images) {
    // The directory's image count is a 16-bit field, so 65535 is the most it can hold.
    if (images.empty() || images.size() > 65535) return {};
    std::vector<std::vector<std::uint8_t>> data;
    for (const IconBitmap& image : images) {
        if (!image.valid()) return {};
        const Pixels p = ToPixels(image);
        std::vector<std::uint8_t> bytes;
        // One long side is enough: a 256 x 16 image is stored as PNG as well.
        if (p.width >= kPngSide || p.height >= kPngSide) {
            if (!EncodePng(p.colour.data(), p.width, p.height, bytes)) return {};
        } else {
            bytes = EncodeDib(p);
        }
        data.push_back(std::move(bytes));
    }
    // Image data starts right after the directory: with two images, at 6 + 16 * 2 = 38.
    std::size_t offset = kHeaderSize + kEntrySize * images.size();
    std::size_t total = offset;
    for (const auto& d : data) total += d.size();
    // Lengths and offsets are 32-bit fields; checking the total here keeps the casts below from
    // losing bits.
    if (total > 0xFFFFFFFFu) return {};
    std::vector<std::uint8_t> file(offset);
    PutLe16(file.data() + 2, 1);  // icon
    PutLe16(file.data() + 4, static_cast<std::uint16_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::uint8_t* e = file.data() + kHeaderSize + kEntrySize * i;
        e[0] = SizeByte(images[i].width);
        e[1] = SizeByte(images[i].height);
        PutLe16(e + 4, 1);   // planes
        PutLe16(e + 6, 32);  // bits per pixel
        PutLe32(e + 8, static_cast<std::uint32_t>(data[i].size()));
        PutLe32(e + 12, static_cast<std::uint32_t>(offset));
        // Advances in the same order in which the data is appended below; the two loops must
        // agree, or entries would point at the wrong image.
        offset += data[i].size();
    }
    file.reserve(total);
    for (const auto& d : data) file.insert(file.end(), d.begin(), d.end());
    return file;
}

}  // namespace peekar
