// Decoding one icon or cursor image (a DIB with its AND mask, or a PNG) into
// an IconBitmap, and scaling it to the system icon size.
#pragma once

#include "codecs/byte_reader.h"
#include "codecs/icon_image.h"

namespace peekar {

// Largest icon image side accepted (the format stores up to 256; PNG
// entries may say more).
inline constexpr int kMaxIconSide = 4096;

// Pixels the images of one file may cost to decode: one image of the
// largest side accepted, or 256 images of 256 x 256.
inline constexpr std::uint64_t kIconFilePixelBudget =
    static_cast<std::uint64_t>(kMaxIconSide) * kMaxIconSide;

// What decoding the images of one file may cost. Every image whose decoding
// begins is charged its pixels, whether it then succeeds or fails: a damaged
// PNG costs as much as a good one before its end shows the damage. An image
// of more pixels than are left is refused unread.
struct IconDecodeBudget {
    std::uint64_t pixels = kIconFilePixelBudget;  // left
    std::uint32_t decodes = 0;                    // decodings begun

    bool Allows(std::uint64_t width, std::uint64_t height) const {
        return width * height <= pixels;  // both at most kMaxIconSide
    }
    void Charge(std::uint64_t width, std::uint64_t height) {
        pixels -= width * height;
        ++decodes;
    }
};

bool IsPngSignature(ByteSpan bytes);

// Decodes an image at its own size. The DIB's height counts the colour and
// mask images together. A 32-bit DIB with any alpha other than 0 and every
// PNG are blended by alpha; other images use the mask. False when the data
// is malformed or over the size limit. With a budget, the size in the
// image's header is checked against it before anything is allocated, and
// the image is charged before its pixels are decoded.
bool DecodeIconImage(ByteSpan bytes, IconBitmap& out, IconDecodeBudget* budget = nullptr);

// Decodes an image and scales it to width x height as ScaleIconBitmap does,
// without keeping a full-size copy: what the readers of icons to draw use.
bool DecodeIconImageAt(ByteSpan bytes, int width, int height, IconBitmap& out,
                       IconDecodeBudget* budget = nullptr);

// The colour depth stored in an image's own header (bit count of the DIB,
// 32 for PNG), or 0 when it cannot be told from these bytes.
int PeekIconImageDepth(ByteSpan head);

// Scales an image to width x height. Blended images are averaged over the
// source area each target pixel covers; masked images take the nearest
// pixel, since their inverting pixels cannot be mixed.
IconBitmap ScaleIconBitmap(const IconBitmap& in, int width, int height);

// Scales width x height 0xAARRGGBB pixels kept elsewhere (a decoded
// picture, top row first) to toWidth x toHeight as ScaleIconBitmap scales a
// blended image, without a copy of the source.
IconBitmap ScaleBlendedPixels(const std::uint32_t* colour, int width, int height, int toWidth,
                              int toHeight);

}  // namespace peekar
