// The command line of peekar: an optional folder to start in, or a file to
// show (its folder searched for its kind), an optional kind to search the
// folder for at once, and the options that print and exit.
#pragma once

#include <string>
#include <string_view>

#include "model/mci_extensions.h"

namespace peekar {

// What the program starts with besides the stored settings.
struct StartRequest {
    std::string folder;  // absolute, no trailing '/'; empty: the last folder used
    int kind = -1;       // a kind row to search `folder` for at once; -1: none
    std::string file;    // absolute: the entry to show once the search is done; empty: the first
};

struct CommandLine {
    enum class Action { Run, Help, Version, Paths, Error };
    Action action = Action::Run;
    StartRequest start;
    std::string error;      // Action::Error: one line, without the program name
    bool showUsage = false; // Action::Error: the usage line belongs after it
};

// Reads argv[1..argc-1]. A relative FOLDER or FILE is taken from
// workingFolder; it is made absolute, "." and ".." are worked out by name,
// and a trailing '/' is dropped. A FOLDER must name an existing folder. A
// FILE (a regular file, directly or through links) starts in its folder,
// searched for the file's kind (--kind's, else the kind whose patterns have
// its extension, media kinds by `mediaTable`), with the file shown; a file
// of no kind is an error. After a FILE, further FILEs are let be: the first
// decides.
CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& workingFolder,
                             const MciExtensionTable& mediaTable);

// The kind row of a KIND argument: a row number or a kind's name (any
// case), as the kind table gives them. -1 otherwise.
int KindFromArgument(std::string_view text);

// "usage: peekar [--kind KIND] [FOLDER | FILE...]\n"
std::string_view UsageText();
// The whole --help text.
std::string HelpText();

}  // namespace peekar
