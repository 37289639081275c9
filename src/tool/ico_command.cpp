// peekar-tool ico FILE INDEX OUT.ico: save icon INDEX of FILE as the icon
// extraction command does (32 x 32, 16 colours).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codecs/icon_writer.h"
#include "platform/icon_extract.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunIco(int argc, char** argv) {
    int index = 0;
    if (argc != 3 || !ParseIconIndex(argv[1], index)) {
        std::fputs("usage: peekar-tool ico FILE INDEX OUT.ico\n", stderr);
        return 2;
    }
    const IconPtr icon = ExtractIcon(argv[0], index);
    if (!icon) {
        std::fprintf(stderr, "peekar-tool: no icon %d can be read from '%s'\n", index, argv[0]);
        return 1;
    }
    if (!WriteIconFile(*icon, argv[2])) {
        std::fprintf(stderr, "peekar-tool: cannot write '%s': %s\n", argv[2], std::strerror(errno));
        return 3;
    }
    return 0;
}

}  // namespace peekar::tool
