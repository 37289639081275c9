// The stand-in for ExtractIconA, DrawIcon and DrawIconEx: icon counts, icons
// and drawing for .ico, .cur and .ani files and for programs and libraries
// (PE32, PE32+, NE resources).
#pragma once

#include <memory>
#include <string>

#include "codecs/raster.h"

namespace peekar {

// The system icon size: every extracted icon is drawn 32 x 32.
inline constexpr int kIconSize = 32;

// An extracted icon (the HICON stand-in); an animated cursor holds all its
// frames and its step sequence. Defined by the icon readers.
struct Icon;
using IconPtr = std::shared_ptr<const Icon>;

// ExtractIconA(path, -1): the number of icons the file holds, as Windows
// numbers them; .ico, .cur and .ani count 1; anything unreadable counts 0.
// Reads only headers and the resource directory.
int ExtractIconCount(const std::string& path);

// ExtractIconA(path, index): the image Windows would pick for a 32 x 32 icon
// on a true-colour screen, scaled to 32 x 32 when no such size exists.
// Null when there is no such icon.
IconPtr ExtractIcon(const std::string& path, int index);

// DrawIcon: AND mask then XOR image (a pixel can invert what is under it),
// 32-bit images alpha-blended. The icon's top-left corner goes at (x, y);
// pixels outside the target are clipped.
bool DrawIcon(Raster& target, int x, int y, const Icon& icon);

// DrawIconEx with a frame step of an animated cursor (its sequence when it
// has one); false for a step past the last one. A still icon has step 0 only.
bool DrawIconEx(Raster& target, int x, int y, const Icon& icon, int step);

}  // namespace peekar
