// peekar-tool jpeg IN OUT.bmp [--reduce] [--any]: decodes IN with our own
// decoder and writes the BMP file the convert-to-BMP command writes (256
// colours with --reduce). The exit status is the decoder's result code; OUT
// is written whenever the frame header was read, and when that write fails
// the status is kExitCannotWrite instead. With --any, IN takes the viewer's
// path, libjpeg for the files our decoder does not read: the status is the
// chosen decoder's result, 0 only when a picture was made (libjpeg's OUT is
// written only then).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunJpeg(int argc, char** argv) {
    int reduce = 0;
    bool any = false;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reduce") == 0) {
            reduce = 1;
        } else if (std::strcmp(argv[i], "--any") == 0) {
            any = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "peekar-tool jpeg: unknown option '%s'\n", argv[i]);
            return 64;
        } else if (pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            std::fputs(
                "peekar-tool jpeg: too many arguments (usage: jpeg IN OUT.bmp [--reduce] [--any])\n",
                stderr);
            return 64;
        }
    }
    if (pathCount != 2) {
        std::fputs("peekar-tool jpeg: usage: jpeg IN OUT.bmp [--reduce] [--any]\n", stderr);
        return 64;
    }
    const std::string copyPath = paths[1];
    CopyOutcome copy = CopyOutcome::NotMade;
    const auto read = any ? &ReadAnyJpegFile : &ReadJpegFile;
    int result = read(paths[0], nullptr, nullptr, nullptr, reduce, &copyPath, nullptr, &copy);
    // Our decoder can end without error before any frame header: no picture.
    if (any && result == 0 && copy == CopyOutcome::NotMade) result = kJpegNotJpeg;
    if (result == 2) std::fprintf(stderr, "peekar-tool jpeg: cannot read '%s'\n", paths[0]);
    // A BMP that was due and could not be written fails the command whatever
    // the decoder said; any old file at OUT is left as it was.
    if (copy == CopyOutcome::Failed) {
        std::fprintf(stderr, "peekar-tool jpeg: cannot write '%s': %s\n", paths[1],
                     std::strerror(errno));
        return kExitCannotWrite;
    }
    return result;
}

}  // namespace peekar::tool
