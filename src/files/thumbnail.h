// Thumbnails as file managers show them: a file of a kind Peekar shows,
// drawn as one small picture with alpha of at most size x size pixels, and
// written as a PNG file.
#pragma once

#include <string>
#include <vector>

#include "codecs/icon_image.h"

namespace peekar {

// Sides a thumbnail may be asked for.
inline constexpr int kMinThumbnailSize = 1;
inline constexpr int kMaxThumbnailSize = 4096;

// The reader a thumbnail is drawn with, as the file's kind says.
enum class ThumbnailSource {
    IconImages,  // icons, cursors, programs: the images of the first icon
    Bmp,
    Jpeg,
    Gif,
};

struct ThumbnailSize {
    int width = 0;
    int height = 0;
    bool operator==(const ThumbnailSize&) const = default;
};

// The size a width x height picture is drawn at in a size x size square:
// its own when it fits, else scaled down to touch the square's sides with
// its aspect kept, never below one pixel.
ThumbnailSize FitThumbnail(int width, int height, int size);

// Which of an icon's images a thumbnail of `size` shows: the largest whose
// sides are at most size (by its longer side, then by its area; the first of
// equals), else the largest of all, to be scaled down. -1 for no images.
int BestIconImage(const std::vector<IconBitmap>& images, int size);

// Draws the file at `path` as its thumbnail of at most size x size pixels
// (1 to kMaxThumbnailSize) with the reader `source`: icons, cursors and
// programs show the best image (BestIconImage) of the first icon a search
// lists for them (of an animated cursor, its first frame); BMP, GIF (its
// first frame) and JPEG pictures show the picture, a JPEG turned upright as
// its EXIF orientation says. Scaling averages,
// weighted by alpha; transparency is kept. Every reader keeps its budgets.
// False, with `reason` saying why, when there is nothing to draw.
bool MakeThumbnail(const std::string& path, ThumbnailSource source, int size, IconBitmap& out,
                   std::string& reason);

// Writes the thumbnail as a PNG file, whole or not at all. False (errno set)
// when it could not be encoded or written; `path` is then untouched.
bool WriteThumbnailPng(const IconBitmap& thumbnail, const std::string& path);

}  // namespace peekar
