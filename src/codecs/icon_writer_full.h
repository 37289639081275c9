// Saving an icon in full colour: a standard icon file that holds every image
// given, each at its own size, in 32-bit colour with alpha. Images of 256
// pixels or more across or down are stored as PNG, the others as 32-bit
// DIBs with an AND mask that is set where a pixel is fully transparent, for
// readers that do not use alpha.
//
// A masked image becomes opaque where its mask is 0 and transparent where
// mask and colour are 0. A pixel that inverts the screen has no counterpart
// in colour with alpha: it is kept as the colour it shows on white (black
// for the usual inverting pixel), as the 16-colour file keeps it.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/icon_image.h"

namespace peekar {

// An image as the file keeps it: 0xAARRGGBB colour drawn by alpha alone,
// no mask, the colour of fully transparent pixels cleared. Empty (not
// valid) for an image that is not valid.
IconBitmap FullColourImage(const IconBitmap& image);

// The file's bytes; empty when there is no image, more than 65535 images or
// an image that is not valid or cannot be encoded.
std::vector<std::uint8_t> FullColourIconFileBytes(const std::vector<IconBitmap>& images);

}  // namespace peekar
