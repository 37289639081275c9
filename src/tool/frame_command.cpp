#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunFrame(int, char**) {
    std::fputs("peekar-tool: 'frame' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
