// peekar-tool jpeg IN OUT.bmp [--reduce]: decodes IN as the viewer does and
// writes the BMP file the convert-to-BMP command writes (256 colours with
// --reduce). The exit status is the decoder's result code; OUT is written
// whenever the frame header was read, and when that write fails the status
// is kExitCannotWrite instead.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/jpeg_file.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunJpeg(int argc, char** argv) {
    int reduce = 0;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reduce") == 0) {
            reduce = 1;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "peekar-tool jpeg: unknown option '%s'\n", argv[i]);
            return 64;
        } else if (pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            std::fputs("peekar-tool jpeg: too many arguments (usage: jpeg IN OUT.bmp [--reduce])\n",
                       stderr);
            return 64;
        }
    }
    if (pathCount != 2) {
        std::fputs("peekar-tool jpeg: usage: jpeg IN OUT.bmp [--reduce]\n", stderr);
        return 64;
    }
    const std::string copyPath = paths[1];
    CopyOutcome copy = CopyOutcome::NotMade;
    const int result =
        ReadJpegFile(paths[0], nullptr, nullptr, nullptr, reduce, &copyPath, nullptr, &copy);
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
