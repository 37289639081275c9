// peekar-tool jpeg IN OUT.bmp [--reduce] [--any]: decodes IN with our own
// decoder and writes the BMP file the convert-to-BMP command writes (256
// colours with --reduce). The exit status is the decoder's result code; OUT
// is written whenever the frame header was read, and when that write fails
// the status is kExitCannotWrite instead. With --any, IN takes the viewer's
// path, libjpeg for the files our decoder does not read: the status is the
// chosen decoder's result, 0 only when a picture was made (libjpeg's OUT is
// written only then). With --orient, the picture is turned and mirrored as
// its EXIF Orientation tag says before it is written.
#include <cerrno>
#include <cstring>
#include <string>

#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_orientation.h"
#include "files/bmp_files.h"
#include "files/jpeg_conversion.h"
#include "tool/tool_commands.h"
#include "files/picture_files.h"

namespace peekar::tool {
namespace {

// Why a decode ended with `result`, for the message line.
std::string ResultReason(int result) {
    const char* reason = "cannot be decoded";
    switch (result) {
        case kJpegNotBaseline: reason = "the scan is not a baseline scan"; break;
        case kJpegNoMemory: reason = "the picture is too large for the memory"; break;
        case kJpegNotJpeg: reason = "not a JPEG file, or its tables are missing"; break;
        case kJpegBadPrecision: reason = "damaged quantisation table (precision)"; break;
        case kJpegBadQuantId: reason = "damaged quantisation table (table number)"; break;
        case kJpegBadFrame: reason = "damaged frame header"; break;
        case kJpegBadHuffmanId: reason = "damaged Huffman table"; break;
        case kJpegUnsupported: reason = "this JPEG type is not supported"; break;
        case kJpegNoCode: reason = "damaged image data"; break;
        default: break;
    }
    return std::string(reason) + " (result " + std::to_string(result) + ")";
}

// The decode of `path` as a packed DIB turned upright, written to
// `out`; the decoder's result.
int ConvertUpright(const char* path, const std::string& out, int reduce, bool any, int orientation,
                   CopyOutcome& copy) {
    PackedDib dib;
    const auto read = any ? &ReadAnyJpegFile : &ReadJpegFile;
    const int result = read(path, nullptr, nullptr, nullptr, reduce, nullptr, &dib, nullptr);
    copy = CopyOutcome::NotMade;
    if (dib.empty()) return result;
    if (!OrientPackedDib(dib, orientation)) {
        errno = ENOMEM;
        copy = CopyOutcome::Failed;
    } else {
        copy = WritePackedDibFile(out, dib) ? CopyOutcome::Written : CopyOutcome::Failed;
    }
    return result;
}

}  // namespace

int RunJpeg(int argc, char** argv) {
    int reduce = 0;
    bool any = false;
    bool orient = false;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reduce") == 0) {
            reduce = 1;
        } else if (std::strcmp(argv[i], "--any") == 0) {
            any = true;
        } else if (std::strcmp(argv[i], "--orient") == 0) {
            orient = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return UsageError("jpeg", std::string("unknown option '") + argv[i] + "'");
        } else if (pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            return UsageError("jpeg", std::string("one argument too many ('") + argv[i] + "')");
        }
    }
    if (pathCount != 2) return UsageError("jpeg", "needs IN and OUT.bmp");
    if (IsStandardStream(paths[1])) return UsageError("jpeg", "OUT cannot be standard output ('-')");
    const std::string copyPath = paths[1];
    CopyOutcome copy = CopyOutcome::NotMade;
    int result;
    const int orientation = orient ? ReadJpegOrientation(paths[0]) : kOrientationAsStored;
    if (orientation != kOrientationAsStored) {
        result = ConvertUpright(paths[0], copyPath, reduce, any, orientation, copy);
    } else if (reduce == 1) {
        // The colours are counted over the whole picture before any row is written.
        const auto read = any ? &ReadAnyJpegFile : &ReadJpegFile;
        result = read(paths[0], nullptr, nullptr, nullptr, reduce, &copyPath, nullptr, &copy);
    } else {
        result = ConvertJpegFile(paths[0], copyPath, any ? JpegConversionDecoders::Any : JpegConversionDecoders::Own,
                                 &copy);
    }
    const int writeError = errno;
    // Our decoder can end without error before any frame header: no picture.
    if (any && result == 0 && copy == CopyOutcome::NotMade) result = kJpegNotJpeg;
    // A BMP that was due and could not be written fails the command whatever
    // the decoder said; any old file at OUT is left as it was.
    if (copy == CopyOutcome::Failed) return CannotWrite("jpeg", paths[1], writeError);
    if (result == kJpegCannotOpen) return CannotRead("jpeg", paths[0], ResultReason(result), result);
    if (result != 0) {
        const std::string written = copy == CopyOutcome::Written ? "; the BMP holds what was decoded" : "";
        return FileError("jpeg", paths[0], ResultReason(result) + written, result);
    }
    return 0;
}

}  // namespace peekar::tool
