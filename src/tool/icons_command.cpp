// peekar-tool icons FILE: the number of icons the icon search lists for FILE.
#include <cstdio>

#include "codecs/icon_byte_source.h"
#include "codecs/icon_reader.h"
#include "tool/tool_commands.h"
#include "files/file_source.h"

namespace peekar::tool {

int RunIcons(int argc, char** argv) {
    if (argc != 1) {
        std::fputs("usage: peekar-tool icons FILE\n", stderr);
        return 2;
    }
    const auto source = FileSource::Open(argv[0]);
    if (!source) {
        std::fprintf(stderr, "peekar-tool: cannot read '%s'\n", argv[0]);
        return 1;
    }
    std::printf("%d\n", CountIcons(*source));
    return 0;
}

}  // namespace peekar::tool
