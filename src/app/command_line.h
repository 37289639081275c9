// The command line of peekar: an optional folder to start in, an optional
// kind to search it for at once, and the options that print and exit.
#pragma once

#include <string>
#include <string_view>

namespace peekar {

// What the program starts with besides the stored settings.
struct StartRequest {
    std::string folder;  // absolute, no trailing '/'; empty: the last folder used
    int kind = -1;       // a kind row to search `folder` for at once; -1: none
};

struct CommandLine {
    enum class Action { Run, Help, Version, Paths, Error };
    Action action = Action::Run;
    StartRequest start;
    std::string error;      // Action::Error: one line, without the program name
    bool showUsage = false; // Action::Error: the usage line belongs after it
};

// Reads argv[1..argc-1]. A relative FOLDER is taken from workingFolder.
// FOLDER must name an existing folder; it is made absolute, "." and ".."
// are worked out by name, and a trailing '/' is dropped.
CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& workingFolder);

// The kind row of a KIND argument: a row number or a kind's name (any
// case), as the kind table gives them. -1 otherwise.
int KindFromArgument(std::string_view text);

// "usage: peekar [--kind KIND] [FOLDER]\n"
std::string_view UsageText();
// The whole --help text.
std::string HelpText();

}  // namespace peekar
