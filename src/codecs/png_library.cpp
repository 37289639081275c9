/*
 * Loads libpng once, on the first request, and hands out its functions as a complete set or not at
 * all.
 */
#include "codecs/png_library.h"

#include <optional>

#include "platform/shared_library.h"

namespace peekar {

namespace {

std::optional<PngLibrary> Load() {
    // Static so that the library object outlives the function pointers bound from it.
    static const SharedLibrary library(PEEKAR_LIBPNG_SONAME);
    PngLibrary f{};
    if (library.Bind(f.beginReadFromMemory, "png_image_begin_read_from_memory") &&
        library.Bind(f.finishRead, "png_image_finish_read") &&
        library.Bind(f.free, "png_image_free") &&
        library.Bind(f.writeToMemory, "png_image_write_to_memory")) {
        return f;
    }
    return std::nullopt;
}

}  // namespace

const PngLibrary* Libpng() {
    // A failed load is remembered too, and isn't tried again.
    static const std::optional<PngLibrary> functions = Load();
    return functions ? &*functions : nullptr;
}

}  // namespace peekar
