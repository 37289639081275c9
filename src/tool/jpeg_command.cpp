#include <cstdio>

#include "tool/tool_commands.h"

namespace peekar::tool {

int RunJpeg(int, char**) {
    std::fputs("peekar-tool: 'jpeg' is not available yet\n", stderr);
    return 2;
}

}  // namespace peekar::tool
