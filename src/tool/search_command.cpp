#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunSearch(int, char**) {
    std::fputs("peekar-tool: 'search' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
