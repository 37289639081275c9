/*
 * Gives fixed answers without reading the path or touching the raster: zero icons, a null icon,
 * false for drawing.
 */
#include "platform/icon_extract.h"

namespace peekar {

struct Icon {};

int ExtractIconCount(const std::string&) { return 0; }
IconPtr ExtractIcon(const std::string&, int) { return nullptr; }
bool DrawIcon(Raster&, int, int, const Icon&) { return false; }
bool DrawIconEx(Raster&, int, int, const Icon&, int) { return false; }

}  // namespace peekar
