#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunIco(int, char**) {
    std::fputs("peekar-tool: 'ico' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
