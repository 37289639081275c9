// peekar-tool bmp IN OUT.bmp [--reduce]: loads IN as the BMP loader does
// (no bitmap, no device) and writes the copy the wallpaper command writes,
// reduced to 256 colours with --reduce when IN is a 24-bit picture without
// a colour table.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/bmp_file.h"
#include "platform/file_open.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunBmp(int argc, char** argv) {
    int reduce = 0;
    if (argc == 3 && std::strcmp(argv[2], "--reduce") == 0) {
        reduce = 1;
    } else if (argc != 2) {
        std::fputs("peekar-tool: usage: peekar-tool bmp IN OUT.bmp [--reduce]\n", stderr);
        return 2;
    }
    const std::string in = argv[0];
    const std::string out = argv[1];
    if (!OpenRegularFile(in)) {
        std::fprintf(stderr, "peekar-tool: cannot open %s: %s\n", in.c_str(), std::strerror(errno));
        return 1;
    }

    PackedDib packed;  // filled whenever the loader accepted the file
    CopyOutcome copy = CopyOutcome::NotMade;
    ReadBmpFile(in, nullptr, nullptr, nullptr, reduce, &out, &packed, &copy);
    if (packed.empty()) {
        std::fprintf(stderr, "peekar-tool: %s is not a BMP file that can be loaded\n", in.c_str());
        return 1;
    }
    if (copy != CopyOutcome::Written) {
        std::fprintf(stderr, "peekar-tool: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace peekar::tool
