// peekar-tool frame FILE STEP OUT.ico: save frame step STEP of a cursor as
// the cursor frames dialog does; exit 1 when the step does not exist.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codecs/icon_writer.h"
#include "platform/icon_extract.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunFrame(int argc, char** argv) {
    int step = 0;
    if (argc != 3 || !ParseIconIndex(argv[1], step)) {
        std::fputs("usage: peekar-tool frame FILE STEP OUT.ico\n", stderr);
        return 2;
    }
    const IconPtr icon = ExtractIcon(argv[0], 0);
    if (!icon) {
        std::fprintf(stderr, "peekar-tool: no cursor can be read from '%s'\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    if (!IconFrameFileBytes(*icon, step, bytes)) {
        std::fprintf(stderr, "peekar-tool: '%s' has no frame step %d\n", argv[0], step);
        return 1;
    }
    if (!WriteIconFrameFile(*icon, step, argv[2])) {
        std::fprintf(stderr, "peekar-tool: cannot write '%s': %s\n", argv[2], std::strerror(errno));
        return 3;
    }
    return 0;
}

}  // namespace peekar::tool
