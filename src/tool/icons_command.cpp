// peekar-tool icons FILE: the number of icons the icon search lists for FILE.
#include <cstdio>
#include <string>

#include "platform/icon_byte_source.h"
#include "platform/icon_reader.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunIcons(int argc, char** argv) {
    if (argc == 1 && argv[0][0] == '-' && argv[0][1] != '\0')
        return UsageError("icons", std::string("unknown option '") + argv[0] + "'");
    if (argc != 1) return UsageError("icons", argc < 1 ? "needs FILE" : "needs only FILE");
    const auto source = FileSource::Open(argv[0]);
    if (!source) return CannotRead("icons", argv[0], "cannot be read", 1);
    std::printf("%d\n", CountIcons(*source));
    return 0;
}

}  // namespace peekar::tool
