#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunBmp(int, char**) {
    std::fputs("peekar-tool: 'bmp' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
