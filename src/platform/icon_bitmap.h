// Decoding one icon or cursor image (a DIB with its AND mask, or a PNG) into
// an IconBitmap, and scaling it to the system icon size.
#pragma once

#include "codecs/byte_reader.h"
#include "platform/icon_image.h"

namespace peekar {

// Largest icon image side accepted (the format stores up to 256; PNG
// entries may say more).
inline constexpr int kMaxIconSide = 4096;

bool IsPngSignature(ByteSpan bytes);

// Decodes an image at its own size. The DIB's height counts the colour and
// mask images together. A 32-bit DIB with any alpha other than 0 and every
// PNG are blended by alpha; other images use the mask. False when the data
// is malformed or over the size limit. With `pixelBudget`, an image of more
// pixels than it holds is refused before it is decoded, and a decoded
// image's pixels are taken from it (for files that hold many images).
bool DecodeIconImage(ByteSpan bytes, IconBitmap& out, std::uint64_t* pixelBudget = nullptr);

// The colour depth stored in an image's own header (bit count of the DIB,
// 32 for PNG), or 0 when it cannot be told from these bytes.
int PeekIconImageDepth(ByteSpan head);

// Scales an image to width x height. Blended images are averaged over the
// source area each target pixel covers; masked images take the nearest
// pixel, since their inverting pixels cannot be mixed.
IconBitmap ScaleIconBitmap(const IconBitmap& in, int width, int height);

}  // namespace peekar
