/*
 * Turns the bytes of one icon image into 0xAARRGGBB pixels and resamples them to a requested size.
 * The first bytes choose the path: a PNG is begun and finished through libpng, anything else is
 * unpacked by hand as a DIB with colour rows and mask rows. Both paths check and charge the size
 * before they make a pixel buffer, and write the caller's bitmap only once decoding has succeeded.
 * Scaling works on a borrowed view of pixels, so a decoded bitmap and a raw buffer share the same
 * code.
 */
#include "codecs/icon_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "codecs/png_library.h"
#include "codecs/size_budget.h"
#include "platform/zeroed_bytes.h"

namespace peekar {
namespace {

// Pixels are 0xAARRGGBB words, which libpng reads and writes as B, G, R, A.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Largest pixel buffer one icon image may need (4096 x 4096 x 4 bytes).
constexpr std::uint64_t kIconPixelBudgetBytes = 64ull * 1024 * 1024;

// Charges an image whose header passed the size checks; false (nothing
// charged) when it is over what is left.
bool BeginDecode(std::uint64_t width, std::uint64_t height, IconDecodeBudget* budget) {
    // Without a budget nothing is counted, but the callers' side limits still hold.
    if (!budget) return true;
    // The test must come before the charge, because Charge subtracts unsigned numbers and would
    // wrap round to a huge allowance.
    if (!budget->Allows(width, height)) return false;
    budget->Charge(width, height);
    return true;
}

// Reads a PNG's header (IHDR) and checks and charges its size, before any
// pixel buffer is made; libpng then reads only the chunks that change
// pixels. Returns the library that holds the begun image, or null (the
// image freed) when the PNG is refused.
const PngLibrary* BeginPng(ByteSpan bytes, png_image& image, IconDecodeBudget* budget) {
    // libpng's simplified interface needs a zeroed structure with its version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const PngLibrary* png = Libpng();
    if (!png || !png->beginReadFromMemory(&image, bytes.data(), bytes.size())) return nullptr;
    // The side limits are tested first, so the products formed afterwards stay small: at most 4096
    // x 4096 = 16777216 pixels. A begun image holds libpng state, so a refusal here has to free
    // it.
    if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide ||
        image.height > kMaxIconSide ||
        !CheckedSize(image.width, image.height, 0, kIconPixelBudgetBytes / 4) ||
        !BeginDecode(image.width, image.height, budget)) {
        png->free(&image);
        return nullptr;
    }
    // Beginning the read fills in the file's own format; replacing it afterwards makes libpng
    // convert palette, grey and 16-bit images to this one.
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    return png;
}

// Decodes the pixels of a begun PNG into width x height words.
bool FinishPng(const PngLibrary& png, png_image& image, std::uint32_t* pixels) {
    // The stride counts components, four to a pixel. No background is needed because the alpha
    // channel is kept, and no colour map because the format is not indexed.
    const bool ok = png.finishRead(&image, nullptr, pixels,
                                   static_cast<png_int_32>(image.width * 4), nullptr) != 0;
    // Freed on success and failure alike, so callers must not free it again. The width and height
    // stay readable, and DecodeIconImageAt uses them after this.
    png.free(&image);
    return ok;
}

bool DecodePng(ByteSpan bytes, IconBitmap& out, IconDecodeBudget* budget) {
    png_image image;
    const PngLibrary* png = BeginPng(bytes, image, budget);
    if (!png) return false;
    IconBitmap bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    // The mask stays empty, which IconBitmap::valid accepts only for alpha images.
    bitmap.alpha = true;
    bitmap.colour.resize(static_cast<std::size_t>(image.width) * image.height);
    if (!FinishPng(*png, image, bitmap.colour.data())) return false;
    out = std::move(bitmap);
    return true;
}

// A channel taken from a bit-field mask, widened to 8 bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
    // A zero mask has no lowest set bit, so the search below would never end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    const std::uint32_t m = mask >> shift;
    int width = 0;
    while (width < 32 && ((m >> width) & 1u)) ++width;
    std::uint32_t v = (value & mask) >> shift;
    // Wide channels drop their low bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
    if (width >= 8) return v >> (width - 8);
    // Narrow channels are stretched with rounding so that full stays full. For 5 bits max is 31:
    // 31 gives 255, and 16 gives (4080 + 15) / 31 = 132.
    const std::uint32_t max = (1u << width) - 1;
    return max ? (v * 255 + max / 2) / max : 0;
}

// Walks the layout in order with pos: header, optional bit-field masks, colour table, colour rows,
// then mask rows. Each part except the mask must lie wholly inside the bytes.
bool DecodeDib(ByteSpan bytes, IconBitmap& out, IconDecodeBudget* budget) {
    std::uint32_t headerSize = 0;
    if (!ReadLe32(bytes, 0, headerSize)) return false;
    std::int64_t width = 0, fullHeight = 0;
    std::uint32_t bits = 0, compression = 0, clrUsed = 0;
    std::size_t entrySize = 4;
    // The 12-byte header has 16-bit sizes and 3-byte table entries; the longer ones have 32-bit
    // signed sizes and 4-byte entries. Both branches check the length first, since only four bytes
    // are known to exist so far.
    if (headerSize == 12) {
        if (bytes.size() < 12) return false;
        width = Le16(bytes.data() + 4);
        fullHeight = Le16(bytes.data() + 6);
        bits = Le16(bytes.data() + 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= bytes.size()) {
        width = static_cast<std::int32_t>(Le32(bytes.data() + 4));
        fullHeight = static_cast<std::int32_t>(Le32(bytes.data() + 8));
        bits = Le16(bytes.data() + 14);
        compression = Le32(bytes.data() + 16);
        clrUsed = Le32(bytes.data() + 32);
    } else {
        return false;
    }
    // A 32 x 32 icon stores a height of 64. A negative height, which marks a top-down DIB, is
    // refused by the next test.
    const std::int64_t height = fullHeight / 2;
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // A DIB refused further down stays charged.
    if (!BeginDecode(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), budget))
        return false;

    std::uint64_t pos = headerSize;
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
    // The three masks start at byte 40 in headers of 52 bytes or more. Shorter headers are
    // followed by them, so pos has to step over those 12 bytes to reach the table.
    if (compression == 3 && (bits == 16 || bits == 32)) {
        const std::uint64_t at = headerSize >= 52 ? 40 : headerSize;
        for (int i = 0; i < 3; ++i)
            if (!ReadLe32(bytes, at + 4 * i, masks[i])) return false;
        if (headerSize < 52) pos += 12;
    } else if (compression != 0) {
        return false;
    }
    std::uint64_t tableLength = 0;
    // A count of zero or one too large for the depth means a full table: at 4 bits, 10 gives 10
    // entries and 0 gives 16. Deeper images do not look colours up, but a table they carry must
    // still be skipped to find the pixels.
    if (bits <= 8) tableLength = clrUsed != 0 && clrUsed < (1u << bits) ? clrUsed : (1u << bits);
    else tableLength = std::min<std::uint64_t>(clrUsed, 256);
    if (!RangeFits(bytes.size(), pos, tableLength * entrySize)) return false;
    const std::uint8_t* table = bytes.data() + pos;
    pos += tableLength * entrySize;

    // Rows are padded to whole 4-byte units: 48 pixels at 4 bits take 192 bits, so 24 bytes, while
    // their mask row takes 48 bits, rounded up to 8 bytes.
    const std::uint64_t xorStride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    const std::uint64_t andStride = ((static_cast<std::uint64_t>(width) + 31) / 32) * 4;
    const auto xorSize = CheckedSize(xorStride, static_cast<std::uint64_t>(height));
    if (!xorSize || !RangeFits(bytes.size(), pos, *xorSize)) return false;
    const std::uint8_t* xorBits = bytes.data() + pos;
    pos += *xorSize;
    // A missing mask (some writers leave it out of 32-bit images) is all 0.
    const std::uint8_t* andBits =
        RangeFits(bytes.size(), pos, andStride * static_cast<std::uint64_t>(height))
            ? bytes.data() + pos : nullptr;

    IconBitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    bitmap.colour.resize(count);
    bitmap.mask.resize(count);
    bool anyAlpha = false;
    for (std::int64_t y = 0; y < height; ++y) {
        // Rows are stored bottom first, in the mask as well, and the bitmap wants the top row
        // first.
        const std::uint8_t* row = xorBits + static_cast<std::uint64_t>(height - 1 - y) * xorStride;
        const std::uint8_t* maskRow =
            andBits ? andBits + static_cast<std::uint64_t>(height - 1 - y) * andStride : nullptr;
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t c = 0;
            if (bits <= 8) {
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 gives
                // bitPos 12, so byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
                const std::uint64_t bitPos = static_cast<std::uint64_t>(x) * bits;
                const std::uint32_t index =
                    (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                // An index beyond a shortened table leaves the pixel black instead of reading past
                // the table.
                if (index < tableLength) {
                    const std::uint8_t* e = table + index * entrySize;
                    c = (static_cast<std::uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
                }
            } else if (bits == 16) {
                const std::uint32_t v = Le16(row + x * 2);
                c = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
            } else if (bits == 24) {
                const std::uint8_t* p = row + x * 3;
                c = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
            } else {
                const std::uint32_t v = Le32(row + x * 4);
                if (compression == 3)
                    c = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) |
                        Channel(v, masks[2]);
                else
                    c = v;  // 0xAARRGGBB
                // One non-zero top byte makes the whole image blended. Bit-field images never set
                // this and are drawn by their mask.
                if (compression == 0 && (v >> 24) != 0) anyAlpha = true;
            }
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            bitmap.colour[i] = c;
            bitmap.mask[i] = maskRow ? (maskRow[x / 8] >> (7 - x % 8)) & 1 : 0;
        }
    }
    if (anyAlpha) {
        bitmap.alpha = true;
    } else {
        // For mask-drawn pixels a non-zero colour has to mean that RGB bits are set, because
        // HasInvertingPixels tests the whole word.
        for (std::uint32_t& c : bitmap.colour) c &= 0x00FFFFFFu;
    }
    out = std::move(bitmap);
    return true;
}

}  // namespace

bool IsPngSignature(ByteSpan bytes) {
    return bytes.size() >= sizeof kPngSignature &&
           std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool DecodeIconImage(ByteSpan bytes, IconBitmap& out, IconDecodeBudget* budget) {
    return IsPngSignature(bytes) ? DecodePng(bytes, out, budget) : DecodeDib(bytes, out, budget);
}

// Needs only the first 16 bytes of an image and checks nothing else, so a depth returned here does
// not mean that the image will decode.
int PeekIconImageDepth(ByteSpan head) {
    if (IsPngSignature(head)) return 32;
    std::uint32_t size = 0;
    std::uint16_t bits = 0;
    if (!ReadLe32(head, 0, size)) return 0;
    if (size == 12) return ReadLe16(head, 10, bits) ? bits : 0;
    if (size >= 40) return ReadLe16(head, 14, bits) ? bits : 0;
    return 0;
}

namespace {

// The source pixels a target pixel overlaps along one axis, with their
// overlap in units of 1 / target size of a source pixel.
struct Span {
    // Index of the first source pixel; the weights belong to it and the pixels that follow. For
    // one target pixel they add up to the source size.
    int first = 0;
    std::vector<std::uint32_t> weights;
};

// Works in whole numbers, so no coverage is lost to rounding. Shrinking 3 pixels to 2 gives
// weights {2, 1} from pixel 0 and {1, 2} from pixel 1. The target must be positive, as it is a
// divisor.
std::vector<Span> Spans(int source, int target) {
    std::vector<Span> spans(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t) {
        // Target pixel t covers [t * source, (t + 1) * source) in units where
        // a source pixel is `target` wide.
        const std::int64_t lo = static_cast<std::int64_t>(t) * source;
        const std::int64_t hi = lo + source;
        Span& s = spans[static_cast<std::size_t>(t)];
        s.first = static_cast<int>(lo / target);
        for (std::int64_t i = s.first; i * target < hi && i < source; ++i) {
            const std::int64_t a = std::max(lo, i * target), b = std::min(hi, (i + 1) * target);
            s.weights.push_back(static_cast<std::uint32_t>(b - a));
        }
    }
    return spans;
}

// A decoded image's pixels, wherever they are kept; no mask for an image
// drawn by alpha alone.
struct PixelView {
    // The view owns nothing, so the pixels must outlive it. The mask may be null only when alpha
    // is set.
    int width = 0;
    int height = 0;
    bool alpha = false;
    const std::uint32_t* colour = nullptr;
    const std::uint8_t* mask = nullptr;
};

bool HasInvertingPixels(const PixelView& b) {
    // This must come first, since a blended view may have no mask to read.
    if (b.alpha) return false;
    const std::size_t count = static_cast<std::size_t>(b.width) * b.height;
    for (std::size_t i = 0; i < count; ++i)
        if (b.mask[i] && b.colour[i] != 0) return true;
    return false;
}

// Both sizes must be positive. The result is mask-drawn if the source has inverting pixels and
// blended otherwise, even when the source was a masked image.
IconBitmap ScalePixels(const PixelView& in, int width, int height) {
    IconBitmap out;
    out.width = width;
    out.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    out.colour.resize(count);
    out.mask.assign(count, 0);
    if (HasInvertingPixels(in)) {
        // Inverting pixels cannot be mixed: take the source pixel under the
        // centre of each target pixel.
        for (int y = 0; y < height; ++y) {
            // Going from 4 rows to 2, y = 0 and 1 take rows 1 and 3. The result is always below
            // the source height.
            const std::size_t sy = static_cast<std::size_t>((2 * static_cast<std::int64_t>(y) + 1) * in.height / (2 * height));
            for (int x = 0; x < width; ++x) {
                const std::size_t sx = static_cast<std::size_t>((2 * static_cast<std::int64_t>(x) + 1) * in.width / (2 * width));
                const std::size_t i = sy * static_cast<std::size_t>(in.width) + sx;
                const std::size_t o = static_cast<std::size_t>(y) * width + x;
                out.colour[o] = in.colour[i];
                out.mask[o] = in.mask[i];
            }
        }
        return out;
    }
    // Otherwise average the covered source area, weighting colours by alpha
    // (a masked image reads as opaque where its mask is 0, clear where 1).
    out.alpha = true;
    const std::vector<Span> across = Spans(in.width, width), down = Spans(in.height, height);
    for (int y = 0; y < height; ++y) {
        const Span& sy = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const Span& sx = across[static_cast<std::size_t>(x)];
            // The weights of one target pixel total source width x height, at most 2^24 for a
            // decoded icon, so even the sums multiplied by colour and alpha fit 64 bits.
            std::uint64_t a = 0, r = 0, g = 0, b = 0, total = 0;
            for (std::size_t j = 0; j < sy.weights.size(); ++j) {
                const std::size_t row = static_cast<std::size_t>(sy.first + static_cast<int>(j)) * in.width;
                for (std::size_t i = 0; i < sx.weights.size(); ++i) {
                    const std::size_t at = row + static_cast<std::size_t>(sx.first) + i;
                    const std::uint64_t w = static_cast<std::uint64_t>(sy.weights[j]) * sx.weights[i];
                    std::uint32_t c = in.colour[at];
                    if (!in.alpha) c = in.mask[at] ? 0u : (c | 0xFF000000u);
                    // Weighting by alpha keeps the hidden colour of clear pixels out of the
                    // result. Opaque red and a clear pixel in equal parts give alpha 128 with red
                    // still 255, not a darkened red.
                    const std::uint64_t ca = (c >> 24) * w;
                    a += ca;
                    r += ((c >> 16) & 0xFF) * ca;
                    g += ((c >> 8) & 0xFF) * ca;
                    b += (c & 0xFF) * ca;
                    total += w;
                }
            }
            std::uint32_t c = 0;
            // When every covered pixel is clear, a is zero and cannot divide the colours, so the
            // pixel stays 0.
            if (a != 0 && total != 0) {
                c = (static_cast<std::uint32_t>((a + total / 2) / total) << 24) |
                    (static_cast<std::uint32_t>((r + a / 2) / a) << 16) |
                    (static_cast<std::uint32_t>((g + a / 2) / a) << 8) |
                    static_cast<std::uint32_t>((b + a / 2) / a);
            }
            out.colour[static_cast<std::size_t>(y) * width + x] = c;
        }
    }
    return out;
}

}  // namespace

IconBitmap ScaleIconBitmap(const IconBitmap& in, int width, int height) {
    // An image already of this size comes back unchanged, mask rule included; only a real scaling
    // can turn a masked image into a blended one.
    if (in.width == width && in.height == height) return in;
    return ScalePixels(PixelView{in.width, in.height, in.alpha, in.colour.data(),
                                 in.mask.empty() ? nullptr : in.mask.data()},
                       width, height);
}

IconBitmap ScaleBlendedPixels(const std::uint32_t* colour, int width, int height, int toWidth,
                              int toHeight) {
    // Bad input yields an empty bitmap, for which valid() is false, and keeps zero sizes away from
    // the divisions in the scaler.
    if (!colour || width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return {};
    return ScalePixels(PixelView{width, height, true, colour, nullptr}, toWidth, toHeight);
}

bool DecodeIconImageAt(ByteSpan bytes, int width, int height, IconBitmap& out,
                       IconDecodeBudget* budget) {
    if (width <= 0 || height <= 0) return false;
    if (!IsPngSignature(bytes)) {
        // A DIB still passes through a full-size bitmap of its own; only PNG pixels go into the
        // raw buffer below.
        IconBitmap full;
        if (!DecodeDib(bytes, full, budget)) return false;
        out = ScaleIconBitmap(full, width, height);
        return true;
    }
    // The full-size pixels live only until they are scaled, in fresh zero
    // pages: a large image costs its decoding, not a clearing pass as well.
    png_image image;
    const PngLibrary* png = BeginPng(bytes, image, budget);
    if (!png) return false;
    ZeroedBytes pixels;
    // From BeginPng on, each way out has to release the image, either here or through FinishPng.
    if (!pixels.Allocate(static_cast<std::size_t>(image.width) * image.height * 4)) {
        png->free(&image);
        return false;
    }
    auto* colour = reinterpret_cast<std::uint32_t*>(pixels.data());
    if (!FinishPng(*png, image, colour)) return false;
    // The view borrows from pixels, so out must be filled before this function returns and the
    // buffer goes.
    const PixelView view{static_cast<int>(image.width), static_cast<int>(image.height), true, colour,
                         nullptr};
    // Equal sizes need only a copy. The mask is left empty here, while the scaler fills one with
    // zeros; both are valid for a blended image.
    if (view.width == width && view.height == height) {
        IconBitmap same;
        same.width = width;
        same.height = height;
        same.alpha = true;
        same.colour.assign(colour, colour + static_cast<std::size_t>(width) * height);
        out = std::move(same);
    } else {
        out = ScalePixels(view, width, height);
    }
    return true;
}

}  // namespace peekar
