#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunIcons(int, char**) {
    std::fputs("peekar-tool: 'icons' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
