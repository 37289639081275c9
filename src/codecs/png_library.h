// libpng's simplified reading and writing interface, loaded on first use.
#pragma once

#include <png.h>

namespace peekar {

struct PngLibrary {
    decltype(&png_image_begin_read_from_memory) beginReadFromMemory;
    decltype(&png_image_finish_read) finishRead;
    decltype(&png_image_free) free;
    decltype(&png_image_write_to_memory) writeToMemory;
};

// The functions, or null when libpng cannot be loaded: PNG images then
// count as unreadable and full-colour icons as unwritable. Safe from any
// thread.
const PngLibrary* Libpng();

}  // namespace peekar
