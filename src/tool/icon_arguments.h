// Argument parsing shared by the icon commands of peekar-tool.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// FILE NUMBER OUT.ico, with --full anywhere among them for the full-colour
// file instead of the 16-colour one.
struct IconCommandArguments {
    const char* file = nullptr;
    int number = 0;
    const char* out = nullptr;
    bool full = false;
};

// False unless the arguments are exactly those.
inline bool ParseIconCommand(int argc, char** argv, IconCommandArguments& out) {
    const char* positional[3] = {};
    int count = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            out.full = true;
        } else if (count < 3) {
            positional[count++] = argv[i];
        } else {
            return false;
        }
    }
    if (count != 3 || !ParseIconIndex(positional[1], out.number)) return false;
    out.file = positional[0];
    out.out = positional[2];
    return true;
}

}  // namespace peekar::tool
