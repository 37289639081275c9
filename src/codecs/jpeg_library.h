// The libjpeg functions that decode the JPEG types our own decoder does not
// read, loaded on first use.
#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace peekar {

struct JpegLibrary {
    decltype(&jpeg_std_error) stdError;
    decltype(&jpeg_CreateDecompress) createDecompress;
    decltype(&jpeg_destroy_decompress) destroyDecompress;
    decltype(&jpeg_mem_src) memSrc;
    decltype(&jpeg_read_header) readHeader;
    decltype(&jpeg_calc_output_dimensions) calcOutputDimensions;
    decltype(&jpeg_start_decompress) startDecompress;
    decltype(&jpeg_read_scanlines) readScanlines;
};

// The functions, or null when libjpeg cannot be loaded: those files then
// count as a JPEG type that is not supported. Safe from any thread.
const JpegLibrary* Libjpeg();

}  // namespace peekar
