/*
 * Draws a file as one small picture with alpha and writes such a picture as PNG. MakeThumbnail
 * checks the size and picks the path: icon files go to IconThumbnail, which chooses one image of
 * the first icon, while pictures are read into a Raster by the reader of their kind. Both ways end
 * in Fitted, which copies or scales; a JPEG is then turned by its orientation. The drawing side
 * tells failures by false and a reason text, the PNG writer by errno. Nothing is kept between
 * calls.
 */
#include "files/thumbnail.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

#include "codecs/gif_canvas.h"
#include "codecs/gif_file.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_writer_full.h"
#include "codecs/jpeg_orientation.h"
#include "codecs/png_encoder.h"
#include "codecs/size_budget.h"
#include "files/icon_extract.h"
#include "files/picture_files.h"
#include "platform/file_bytes.h"
#include "platform/file_replace.h"

namespace peekar {

namespace {

// Multiplied in 64 bits, since two int sides can overflow 32: 65536 x 65536 is already 2^32.
std::uint64_t Area(const IconBitmap& b) {
    return static_cast<std::uint64_t>(b.width) * static_cast<std::uint64_t>(b.height);
}

// True when a is the bigger image: the longer side, then the area.
bool Bigger(const IconBitmap& a, const IconBitmap& b) {
    // The longer side decides first: 48x16 beats 32x32 although its area is smaller (768 against
    // 1024).
    const int sideA = std::max(a.width, a.height), sideB = std::max(b.width, b.height);
    if (sideA != sideB) return sideA > sideB;
    // Strictly greater, so images of equal size are not "bigger" and BestIconImage keeps the first
    // of them.
    return Area(a) > Area(b);
}

// The picture at its own size, or scaled down to fit the square.
IconBitmap Fitted(const std::uint32_t* colour, int width, int height, int size) {
    const ThumbnailSize fit = FitThumbnail(width, height, size);
    // FitThumbnail gives back the picture's own size when it fits, so its pixels are copied as
    // they are, without resampling.
    if (fit.width == width && fit.height == height) {
        IconBitmap same;
        same.width = width;
        same.height = height;
        same.alpha = true;
        // The cast makes the pixel count a size_t product instead of an int one.
        same.colour.assign(colour, colour + static_cast<std::size_t>(width) * height);
        return same;
    }
    return ScaleBlendedPixels(colour, width, height, fit.width, fit.height);
}

bool IconThumbnail(const std::string& path, int size, IconBitmap& out, std::string& reason) {
    const std::vector<IconBitmap> images = ExtractIconImages(path, 0);
    const int best = BestIconImage(images, size);
    // The index is -1 when no image is valid, so it is tested before the cast to size_t, which
    // would turn it into a huge index.
    if (best < 0) {
        reason = "no icon can be read";
        return false;
    }
    // Masked images take the colours a full-colour icon file keeps, so that
    // every image scales by alpha.
    const IconBitmap image = FullColourImage(images[static_cast<std::size_t>(best)]);
    if (!image.valid()) {
        reason = "no icon can be read";
        return false;
    }
    out = Fitted(image.colour.data(), image.width, image.height, size);
    return out.valid();
}

// A thumbnail turned and mirrored upright as an orientation (1-8) says.
IconBitmap Upright(IconBitmap in, int orientation) {
    // Orientation 1 is upright already and other values outside 2-8 mean no turn. An invalid
    // bitmap passes through unchanged, so the caller's own check still sees it.
    if (orientation < 2 || orientation > 8 || !in.valid()) return in;
    // Orientations 5 to 8 include a quarter turn, so the sides change places: 256x192 becomes
    // 192x256.
    const bool swaps = orientation >= 5;
    IconBitmap out;
    out.width = swaps ? in.height : in.width;
    out.height = swaps ? in.width : in.height;
    out.alpha = in.alpha;
    out.colour.resize(in.colour.size());
    // Goes over the target's pixels and asks where each comes from, so every target pixel is
    // written exactly once.
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const StoredPixel s = OrientedSource(orientation, in.width, in.height, x, y);
            out.colour[static_cast<std::size_t>(y) * out.width + x] =
                in.colour[static_cast<std::size_t>(s.y) * in.width + s.x];
        }
    }
    return out;
}

// A picture read for the screen is opaque whatever its fourth byte holds.
void MakeOpaque(Raster& picture) {
    // Scaling weighs colours by alpha, so a fourth byte left at zero would make the picture vanish
    // from its thumbnail.
    for (std::uint32_t& p : picture.pixels) p |= 0xFF000000u;
}

// Turns the reader's result into a reason; a picture over the limits and a failed allocation share
// one text.
bool ReadBmp(const std::string& path, Raster& picture, std::string& reason) {
    switch (ReadBmpPicture(path, picture)) {
        case BmpPictureResult::Made: return true;
        case BmpPictureResult::CannotRead: reason = "cannot be read"; return false;
        case BmpPictureResult::TooLarge:
        case BmpPictureResult::NoMemory: reason = "the picture is too large for the memory"; return false;
        default: reason = "not a BMP picture Peekar reads"; return false;
    }
}

bool ReadJpeg(const std::string& path, Raster& picture, std::string& reason) {
    // A file that ends early gives what could be decoded, as on screen.
    const int result = ReadAnyJpegPicture(path, picture);
    // Whether there are pixels decides, not the result code, which only appears in the reason when
    // nothing was decoded.
    if (!picture.empty()) return true;
    reason = "cannot be decoded as a JPEG picture (result " + std::to_string(result) + ")";
    return false;
}

// The first frame of a GIF as it shows on its own: drawn at its place on a
// canvas as large as the viewer's (every frame's rectangle), the rest clear.
bool ReadGif(const std::string& path, Raster& picture, std::string& reason) {
    FileBytes file;
    // The read can throw when the file's bytes do not fit in memory; that becomes an ordinary
    // failure with a reason.
    try {
        file = FileBytes::Read(path, kFileBudgetBytes);
    } catch (const std::bad_alloc&) {
        reason = "the file is too large for the memory";
        return false;
    }
    if (!file.ok()) {
        reason = file.status() == FileBytes::Status::CannotOpen ? "cannot be read" : "the file is too large";
        return false;
    }
    GifLimits limits;
    // One frame's bitmap is enough for a thumbnail; of the other frames only the rectangles are
    // used.
    limits.bitmapFrames = 1;
    const DeviceContext screen;
    GifFrameSet counting;
    // First of two passes: it only counts the frames, so that MakeGifFrameSlots can size the
    // arrays the second pass fills. Its result is not looked at; the count is checked instead.
    DecodeGif(file.bytes(), &screen, &counting, nullptr, limits);
    std::vector<Raster> bitmaps;
    std::vector<Palette> palettes;  // the decoder makes a bitmap only with its palette
    std::vector<FrameRect> rects;
    std::vector<GifFrameControl> controls;
    GifFrameSet frames;
    frames.bitmaps = &bitmaps;
    frames.palettes = &palettes;
    frames.rects = &rects;
    frames.controls = &controls;
    frames.transparentAlpha = true;
    if (counting.frameCount <= 0 || !MakeGifFrameSlots(frames, counting.frameCount, limits)) {
        reason = "not a GIF picture Peekar reads";
        return false;
    }
    const int result = DecodeGif(file.bytes(), &screen, &frames, nullptr, limits);
    // A decoder error alone does not fail the thumbnail: once the first frame and its rectangle
    // are there, they are drawn.
    if (bitmaps.empty() || bitmaps[0].empty() || rects.empty()) {
        reason = result == kGifNoMemory ? "the picture is too large for the memory"
                                        : "its first image cannot be decoded (result " + std::to_string(result) + ")";
        return false;
    }
    // The canvas reaches to the furthest right and bottom edge of all frames: rectangles ending at
    // (100, 80) and (120, 60) give 120x80.
    int right = 0, bottom = 0;
    for (const FrameRect& r : rects) {
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    GifCanvas canvas;
    if (!canvas.Reset(right, bottom, 0)) {
        reason = "the picture is too large for the memory";
        return false;
    }
    canvas.Draw(&bitmaps[0], rects[0], controls.empty() ? GifFrameControl{} : controls[0]);
    // The frame is on the canvas by now, so its bitmap is let go before the canvas's pixels are
    // taken.
    bitmaps.clear();
    picture = canvas.pixels();
    return !picture.empty();
}

}  // namespace

// The longer side becomes size and the other is rounded to the nearest: 1000x667 in 100 gives (667
// * 100 + 500) / 1000 = 67. A very thin picture would round to 0 and is held at 1. Sides or sizes
// of zero or less give 0x0.
ThumbnailSize FitThumbnail(int width, int height, int size) {
    if (width <= 0 || height <= 0 || size <= 0) return {};
    if (width <= size && height <= size) return {width, height};
    // 64-bit, since a side times size can pass the int range: 1000000 * 4096 is over four thousand
    // million.
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(height);
    if (w >= h) return {size, static_cast<int>(std::max<std::int64_t>(1, (h * size + w / 2) / w))};
    return {static_cast<int>(std::max<std::int64_t>(1, (w * size + h / 2) / h)), size};
}

// One pass keeps two candidates. With sides 16, 48 and 256, a size of 64 gives the 48 image, while
// a size of 8 fits none and gives the 256 one.
int BestIconImage(const std::vector<IconBitmap>& images, int size) {
    int fitting = -1, largest = -1;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconBitmap& b = images[i];
        if (!b.valid()) continue;
        const int n = static_cast<int>(i);
        if (largest < 0 || Bigger(b, images[static_cast<std::size_t>(largest)])) largest = n;
        if (b.width <= size && b.height <= size &&
            (fitting < 0 || Bigger(b, images[static_cast<std::size_t>(fitting)])))
            fitting = n;
    }
    return fitting >= 0 ? fitting : largest;
}

bool MakeThumbnail(const std::string& path, ThumbnailSource source, int size, IconBitmap& out,
                   std::string& reason) {
    // Both outputs are cleared first, so nothing from an earlier call is left in them on failure.
    out = IconBitmap{};
    reason.clear();
    if (size < kMinThumbnailSize || size > kMaxThumbnailSize) {
        reason = "no such thumbnail size";
        return false;
    }
    if (source == ThumbnailSource::IconImages) return IconThumbnail(path, size, out, reason);
    Raster picture;
    bool read = false;
    switch (source) {
        case ThumbnailSource::Bmp: read = ReadBmp(path, picture, reason); break;
        case ThumbnailSource::Jpeg: read = ReadJpeg(path, picture, reason); break;
        case ThumbnailSource::Gif: read = ReadGif(path, picture, reason); break;
        case ThumbnailSource::IconImages: break;
    }
    if (!read) return false;
    // A GIF keeps its alpha, because the canvas around and within its first frame may be clear.
    if (source != ThumbnailSource::Gif) MakeOpaque(picture);
    // Scaling before turning leaves few pixels to turn, and as the target is a square, the result
    // still fits when its sides change places.
    out = Fitted(picture.pixels.data(), picture.width, picture.height, size);
    // A photo shows upright, as the viewer shows it; the thumbnail is
    // turned, not the whole picture.
    if (source == ThumbnailSource::Jpeg) out = Upright(std::move(out), ReadJpegOrientation(path));
    if (!out.valid()) {
        reason = "no memory for the thumbnail";
        return false;
    }
    return true;
}

bool WriteThumbnailPng(const IconBitmap& thumbnail, const std::string& path) {
    if (!thumbnail.valid() || !thumbnail.alpha) {
        errno = EINVAL;
        return false;
    }
    std::vector<std::uint8_t> png;
    if (!EncodePng(thumbnail.colour.data(), thumbnail.width, thumbnail.height, png)) {
        errno = ENOMEM;
        return false;
    }
    // Reached only with a complete PNG in memory, so a failed encoding leaves the old file alone.
    return ReplaceFile(path, {ByteSpan(png.data(), png.size())});
}

}  // namespace peekar
