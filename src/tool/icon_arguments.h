// Argument parsing shared by the icon commands of peekar-tool.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace peekar::tool {

// A decimal index 0 .. INT_MAX, the whole text; false otherwise.
inline bool ParseIconIndex(const char* text, int& out) {
    if (!text || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0 || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace peekar::tool
