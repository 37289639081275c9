/*
 * Turns a block of 32-bit pixels into PNG bytes in memory, calling libpng twice: once to learn the
 * size, once to write.
 */
#include "codecs/png_encoder.h"

#include <bit>
#include <cstring>

#include "codecs/png_library.h"

namespace peekar {

// Pixels are 0xAARRGGBB words, which libpng reads as B, G, R, A.
static_assert(std::endian::native == std::endian::little);

bool EncodePng(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out) {
    // The limit of 2^24 keeps width * 4 at or below 2^26, within a 32-bit stride.
    if (!pixels || width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    const auto stride = static_cast<png_int_32>(width * 4);
    const PngLibrary* png = Libpng();
    if (!png) return false;
    png_alloc_size_t size = 0;
    if (!png->writeToMemory(&image, nullptr, &size, 0, pixels, stride, nullptr)) return false;
    out.resize(size);
    if (!png->writeToMemory(&image, out.data(), &size, 0, pixels, stride, nullptr)) return false;
    // The second call sets size to the bytes really written, so any surplus is cut off.
    out.resize(size);
    return true;
}

}  // namespace peekar
