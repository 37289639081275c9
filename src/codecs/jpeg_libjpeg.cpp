#include "codecs/jpeg_libjpeg.h"

#include <algorithm>
#include <csetjmp>

#include "codecs/jpeg_library.h"
// jerror.h after jpeglib.h: it defines the J_MESSAGE_CODE values.
#include <jerror.h>

#include "codecs/colour_reducer.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/size_budget.h"

namespace peekar {

namespace {

// libjpeg's error manager with the place to return to. libjpeg's own
// error_exit ends the process; ours jumps back to RunLibjpeg.
struct ErrorReturn {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The progress monitor that counts the scans.
struct ScanCounter {
    jpeg_progress_mgr pub;
    bool overLimit;
};

// Everything one decode needs, as plain data: the region between setjmp
// and a longjmp back to it holds no object with a destructor.
struct LibjpegRun {
    const JpegLibrary* jpeg;
    jpeg_decompress_struct cinfo;
    ErrorReturn error;
    ScanCounter scans;
    DibOutput* out;
    int reduce;
    Raster* screen;  // draw here (0xFFRRGGBB, top-down) instead of out's rows
    const DecodeCancelFlag* cancel;
    bool cancelled;
    JDIMENSION rowsMade;
};

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorReturn*>(cinfo->err)->jump, 1);
}

// Warnings (damaged or short data) are not printed: the picture is shown
// with what could be decoded.
void NoMessage(j_common_ptr, int) {}
void NoOutput(j_common_ptr) {}

void CountScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* counter = reinterpret_cast<ScanCounter*>(cinfo->progress);
    if (d->input_scan_number > kLibjpegScanLimit) {
        counter->overLimit = true;
        cinfo->err->error_exit(cinfo);
    }
}

// The decoder's result for the error libjpeg stopped with.
int ResultOfError(const LibjpegRun& run) {
    if (run.scans.overLimit) return kJpegNotJpeg;
    const jpeg_error_mgr& e = run.error.pub;
    switch (e.msg_code) {
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE:
        case JERR_IMAGE_TOO_BIG:
        case JERR_WIDTH_OVERFLOW:
            return kJpegNoMemory;
        case JERR_SOF_UNSUPPORTED:
        case JERR_BAD_PRECISION:
        case JERR_NOT_COMPILED:
        case JERR_ARITH_NOTIMPL:
        case JERR_NOTIMPL:
        case JERR_CONVERSION_NOTIMPL:
            return kJpegUnsupported;
        case JERR_EMPTY_IMAGE: {
            // Only a height of 0 with a width and components is a process of
            // its own: the height follows the first scan (DNL).
            const jpeg_decompress_struct& c = run.cinfo;
            return c.image_height == 0 && c.image_width > 0 && c.num_components > 0
                       ? kJpegUnsupported
                       : kJpegNotJpeg;
        }
        case JERR_UNKNOWN_MARKER:
            // The frame header and parameters of JPEG-LS.
            return e.msg_parm.i[0] == 0xF7 || e.msg_parm.i[0] == 0xF8 ? kJpegUnsupported
                                                                       : kJpegNotJpeg;
        default:
            return kJpegNotJpeg;
    }
}

// Adobe CMYK and YCCK files hold inverted inks (255 is no ink), so each
// colour is the inverted ink scaled by the inverted black, rounded.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3];
        bgr[0] = static_cast<std::uint8_t>((2u * cmyk[2] * k + 255u) / 510u);
        bgr[1] = static_cast<std::uint8_t>((2u * cmyk[1] * k + 255u) / 510u);
        bgr[2] = static_cast<std::uint8_t>((2u * cmyk[0] * k + 255u) / 510u);
    }
}

// The same into 0xFFRRGGBB pixels.
void CmykRowToScreen(const JSAMPLE* cmyk, std::uint8_t* bgra, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, bgra += 4) {
        CmykRowToBgr(cmyk + 4 * x, bgra, 1);
        bgra[3] = 0xFF;
    }
}

// Where picture row y goes: the bottom-up 24-bit rows, or the raster.
std::uint8_t* OutputRow(LibjpegRun& run, JDIMENSION y) {
    if (run.screen) return reinterpret_cast<std::uint8_t*>(run.screen->row(static_cast<int>(y)));
    DibOutput& out = *run.out;
    return out.pixels24.data() + static_cast<std::size_t>(out.height - 1 - y) * out.stride24;
}

// Reads every row into the output rows, stopping between batches when the
// caller's flag is set.
void ReadRows(LibjpegRun& run) {
    jpeg_decompress_struct& cinfo = run.cinfo;
    if (cinfo.out_color_space == JCS_CMYK) {
        JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                     JPOOL_IMAGE, cinfo.output_width * 4, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION y = cinfo.output_scanline;
            if (y % 16 == 0 && DecodeCancelled(run.cancel)) {
                run.cancelled = true;
                return;
            }
            if (run.jpeg->readScanlines(&cinfo, line, 1) != 1) break;
            if (run.screen) {
                CmykRowToScreen(line[0], OutputRow(run, y), cinfo.output_width);
            } else {
                CmykRowToBgr(line[0], OutputRow(run, y), cinfo.output_width);
            }
            run.rowsMade = cinfo.output_scanline;
        }
        return;
    }
    // The library writes blue, green, red (and 0xFF for the raster's fourth
    // byte) straight into the rows.
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (cinfo.output_scanline < cinfo.output_height) {
        if (DecodeCancelled(run.cancel)) {
            run.cancelled = true;
            return;
        }
        const JDIMENSION y = cinfo.output_scanline;
        JDIMENSION count = cinfo.output_height - y;
        if (count > kBatch) count = kBatch;
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = OutputRow(run, y + i);
        if (run.jpeg->readScanlines(&cinfo, rows, count) == 0) break;
        run.rowsMade = cinfo.output_scanline;
    }
}

// The libjpeg calls. Returns the result code; run.rowsMade tells how many
// rows were decoded before an error.
int RunLibjpeg(LibjpegRun& run, ByteSpan file) {
    const JpegLibrary& jpeg = *run.jpeg;
    jpeg_decompress_struct& cinfo = run.cinfo;
    cinfo.err = jpeg.stdError(&run.error.pub);
    run.error.pub.error_exit = JumpBack;
    run.error.pub.emit_message = NoMessage;
    run.error.pub.output_message = NoOutput;
    if (setjmp(run.error.jump) != 0) {
        const int result = run.rowsMade > 0 ? kJpegOk : ResultOfError(run);
        jpeg.destroyDecompress(&cinfo);
        return result;
    }
    jpeg.createDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
    // libjpeg's own buffers (the coefficients of a progressive picture)
    // are held to the picture budget too.
    cinfo.mem->max_memory_to_use = static_cast<long>(PictureBudgetBytes());
    run.scans.pub.progress_monitor = CountScans;
    run.scans.overLimit = false;
    cinfo.progress = &run.scans.pub;
    jpeg.memSrc(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg.readHeader(&cinfo, TRUE);
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK
                                ? JCS_CMYK
                                : (run.screen ? JCS_EXT_BGRA : JCS_EXT_BGR);
    jpeg.calcOutputDimensions(&cinfo);
    // Our rows are made before libjpeg allocates its own, so a picture over
    // the budget is refused at once.
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    const auto w16 = static_cast<std::uint16_t>(width);
    const auto h16 = static_cast<std::uint16_t>(height);
    bool made = width <= 0xFFFF && height <= 0xFFFF;
    if (made && run.screen) {
        // The same size rules as the rows; the raster is not cleared.
        made = ShapeDib24(*run.out, w16, h16) && run.screen->Allocate(static_cast<int>(width), static_cast<int>(height));
    } else if (made) {
        made = PrepareDib24(*run.out, w16, h16) && (run.reduce != 1 || PrepareDib8(*run.out, w16, h16));
    }
    if (!made) {
        jpeg.destroyDecompress(&cinfo);
        return kJpegNoMemory;
    }
    jpeg.startDecompress(&cinfo);
    ReadRows(run);
    // The rest of the file (normally the end marker) is not needed.
    jpeg.destroyDecompress(&cinfo);
    if (run.cancelled) return kDecodeCancelled;
    return run.rowsMade > 0 ? kJpegOk : kJpegNotJpeg;
}

}  // namespace

int DecodeJpegWithLibjpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap,
                          Palette* palette, int reduce, BmpCopySink* copySink,
                          PackedDib* packedDibOut, CopyOutcome* copyOutcome) {
    if (packedDibOut) packedDibOut->clear();
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    const JpegLibrary* jpeg = Libjpeg();
    if (!jpeg) return kJpegUnsupported;
    DibOutput out;
    out.reduce = reduce;
    if (reduce == 1) TheColourReducer().Reset(1);
    LibjpegRun run{};
    run.jpeg = jpeg;
    run.out = &out;
    run.reduce = reduce;
    const int result = RunLibjpeg(run, file);
    if (result == kJpegOk) {
        const bool written =
            reduce == 1 ? FinishDib8(out, dc, bitmap, palette, copySink, packedDibOut)
                        : FinishDib24(out, dc, bitmap, palette, copySink, packedDibOut);
        if (copyOutcome && copySink) {
            *copyOutcome = written ? CopyOutcome::Written : CopyOutcome::Failed;
        }
    }
    ReleaseDibOutput(out);
    return result;
}

int DecodeJpegWithLibjpegPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel) {
    const JpegLibrary* jpeg = Libjpeg();
    if (!jpeg) {
        picture = Raster{};
        return kJpegUnsupported;
    }
    DibOutput out;
    LibjpegRun run{};
    run.jpeg = jpeg;
    run.out = &out;
    run.screen = &picture;
    run.cancel = cancel;
    const int result = RunLibjpeg(run, file);
    if (result == kJpegOk) {
        // Rows after the last one decoded are black, as in the output
        // stage's rows.
        for (int y = static_cast<int>(run.rowsMade); y < picture.height; ++y) {
            std::uint32_t* row = picture.row(y);
            std::fill(row, row + picture.width, 0xFF000000u);
        }
    } else {
        picture = Raster{};
    }
    return result;
}

}  // namespace peekar
