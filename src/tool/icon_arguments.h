// Argument parsing shared by the icon commands of peekar-tool.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Empty when the arguments are exactly those; else what is wrong with them.
// `number` names the second operand (INDEX, STEP) in the message.
inline std::string ParseIconCommand(int argc, char** argv, const char* number,
                                    IconCommandArguments& out) {
    const char* positional[3] = {};
    int count = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            out.full = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return std::string("unknown option '") + argv[i] + "'";
        } else if (count < 3) {
            positional[count++] = argv[i];
        } else {
            return std::string("one argument too many ('") + argv[i] + "')";
        }
    }
    if (count != 3) return std::string("needs FILE, ") + number + " and OUT.ico";
    if (!ParseIconIndex(positional[1], out.number))
        return std::string(number) + " must be a number from 0, not '" + positional[1] + "'";
    if (std::strcmp(positional[2], "-") == 0) return "OUT.ico cannot be standard output ('-')";
    out.file = positional[0];
    out.out = positional[2];
    return {};
}

}  // namespace peekar::tool
