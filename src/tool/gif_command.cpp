#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunGif(int, char**) {
    std::fputs("peekar-tool: 'gif' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
