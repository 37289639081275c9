// peekar-tool bmp IN OUT.bmp [--reduce]: loads IN as the BMP loader does
// (no bitmap, no device) and writes the copy the wallpaper command writes,
// reduced to 256 colours with --reduce when IN is a 24-bit picture without
// a colour table.
#include <cerrno>
#include <cstring>
#include <string>

#include "codecs/bmp_file.h"
#include "platform/file_open.h"
#include "tool/tool_commands.h"
#include "files/picture_files.h"

namespace peekar::tool {

int RunBmp(int argc, char** argv) {
    int reduce = 0;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reduce") == 0) {
            reduce = 1;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return UsageError("bmp", std::string("unknown option '") + argv[i] + "'");
        } else if (pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            return UsageError("bmp", std::string("one argument too many ('") + argv[i] + "')");
        }
    }
    if (pathCount != 2) return UsageError("bmp", "needs IN and OUT.bmp");
    if (IsStandardStream(paths[1])) return UsageError("bmp", "OUT cannot be standard output ('-')");
    const std::string in = paths[0];
    const std::string out = paths[1];
    if (!OpenRegularFile(in)) return CannotRead("bmp", in, "cannot be read", 1);

    // The copy is made whenever the loader accepts the file; unreduced, it
    // is the file's own bytes, copied without passing through memory.
    CopyOutcome copy = CopyOutcome::NotMade;
    ReadBmpFile(in, nullptr, nullptr, nullptr, reduce, &out, nullptr, &copy);
    const int writeError = errno;
    if (copy == CopyOutcome::NotMade) return FileError("bmp", in, "not a BMP file that can be loaded", 1);
    if (copy != CopyOutcome::Written) return CannotWrite("bmp", out, writeError);
    return 0;
}

}  // namespace peekar::tool
