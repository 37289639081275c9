/*
 * Looks up the libjpeg entry points by name at run time, all or none, and keeps the outcome for
 * later calls.
 */
#include "codecs/jpeg_library.h"

#include <optional>

#include "platform/shared_library.h"

namespace peekar {

namespace {

std::optional<JpegLibrary> Load() {
    // Static, so that the library object outlives this call: the pointers bound from it are used
    // afterwards.
    static const SharedLibrary library(PEEKAR_LIBJPEG_SONAME);
    JpegLibrary f{};
    // The first name that fails to bind ends the chain, and the partly filled table is dropped.
    if (library.Bind(f.stdError, "jpeg_std_error") &&
        library.Bind(f.createDecompress, "jpeg_CreateDecompress") &&
        library.Bind(f.destroyDecompress, "jpeg_destroy_decompress") &&
        library.Bind(f.memSrc, "jpeg_mem_src") && library.Bind(f.readHeader, "jpeg_read_header") &&
        library.Bind(f.calcOutputDimensions, "jpeg_calc_output_dimensions") &&
        library.Bind(f.startDecompress, "jpeg_start_decompress") &&
        library.Bind(f.readScanlines, "jpeg_read_scanlines")) {
        return f;
    }
    return std::nullopt;
}

}  // namespace

const JpegLibrary* Libjpeg() {
    // A failed load is kept too: later calls return null without trying again.
    static const std::optional<JpegLibrary> functions = Load();
    return functions ? &*functions : nullptr;
}

}  // namespace peekar
