/*
 * Turns argv into one CommandLine in two stages: a loop sorts options from operands, then the
 * first operand is made absolute and looked up on disk to decide between starting in a folder and
 * showing a file. Help and version leave from inside the loop and --paths leaves right after it,
 * so none of these looks at the file system. Errors go out through Failure, which carries the
 * message and whether the usage line belongs after it.
 */
#include "app/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "model/file_kind.h"
#include "model/path_helpers.h"

namespace peekar {

namespace {

// Builds on a fresh CommandLine, so a kind or folder parsed before the error does not reach the
// caller with it.
CommandLine Failure(std::string message, bool showUsage = false) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = std::move(message);
    result.showUsage = showUsage;
    return result;
}

// Works on the text alone, so the path need not exist and a link in front of ".." is not followed.
// With /home/u as workingFolder, "../pics/" normalises to "/home/pics/" and the loop then drops
// the slash; the size test keeps "/" itself.
std::string AbsoluteFolder(const std::string& argument, const std::string& workingFolder) {
    std::filesystem::path path(argument);
    if (path.is_relative()) path = std::filesystem::path(workingFolder) / path;
    std::string folder = path.lexically_normal().native();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

enum class Operand { Folder, File, Problem };

// What `path` names: a folder, a regular file, or neither (`problem` says why).
Operand OperandAt(const std::string& path, std::string& problem) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a part before the last is not a folder, which comes to the same for
        // the user as a path that is not there.
        problem = errno == ENOENT || errno == ENOTDIR ? "no such file or folder" : std::strerror(errno);
        return Operand::Problem;
    }
    if (S_ISDIR(st.st_mode)) return Operand::Folder;
    if (S_ISREG(st.st_mode)) return Operand::File;
    problem = "not a folder or a regular file";
    return Operand::Problem;
}

}  // namespace

int KindFromArgument(std::string_view text) { return KindFromName(text); }

CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& workingFolder,
                             const MciExtensionTable& mediaTable) {
    CommandLine result;
    std::vector<std::string> operands;
    std::string kindArgument;
    bool haveKind = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is an operand, as is everything after "--".
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                result.action = CommandLine::Action::Help;
                return result;
            } else if (arg == "--version") {
                result.action = CommandLine::Action::Version;
                return result;
            } else if (arg == "--paths") {
                // Unlike help and version, this only notes the action and goes on, so a later
                // unknown option is still an error and a later --help wins.
                result.action = CommandLine::Action::Paths;
            } else if (arg == "--kind") {
                if (i + 1 >= argc) return Failure("--kind needs a KIND", true);
                // The next argument is taken whatever it looks like, so "--kind --help" asks for a
                // kind named "--help". When the option is repeated, the last one counts.
                kindArgument = argv[++i];
                haveKind = true;
            } else if (arg.substr(0, 7) == "--kind=") {
                // "--kind=" gives an empty text with haveKind set, so it is checked as a kind
                // instead of passing for an option that was not given.
                kindArgument = std::string(arg.substr(7));
                haveKind = true;
            } else {
                return Failure("unknown option '" + std::string(arg) + "'", true);
            }
            continue;
        }
        operands.emplace_back(arg);
    }
    if (result.action == CommandLine::Action::Paths) return result;

    const bool haveOperand = !operands.empty();
    if (haveKind) {
        result.start.kind = KindFromArgument(kindArgument);
        if (result.start.kind < 0)
            return Failure("unknown kind '" + kindArgument + "' (use " + KindChoices() + ")");
        if (!haveOperand) return Failure("--kind needs a FOLDER to search", true);
    }
    if (!haveOperand) return result;
    const std::string& first = operands.front();
    // Joined to workingFolder, an empty argument would quietly name that folder itself.
    if (first.empty()) return Failure("the FOLDER is empty");
    const std::string path = AbsoluteFolder(first, workingFolder);
    std::string problem;
    switch (OperandAt(path, problem)) {
    case Operand::Problem:
        return Failure(first + ": " + problem);
    case Operand::Folder:
        if (operands.size() > 1)
            return Failure("only one FOLDER can be given ('" + operands[1] + "' is one too many)", true);
        result.start.folder = path;
        return result;
    case Operand::File:
        break;
    }
    // A file: its folder, searched for its kind, and the file shown.
    if (!haveKind) {
        result.start.kind = KindOfFile(path, mediaTable);
        if (result.start.kind < 0) return Failure(first + ": not a kind of file Peekar searches for", true);
    }
    // An empty start.folder stands for the last folder used, so an empty folder part has to become
    // the root here.
    const std::string folder = PathFolder(path);
    result.start.folder = folder.empty() ? "/" : folder;
    result.start.file = path;
    return result;
}

std::string_view UsageText() { return "usage: peekar [--kind KIND] [FOLDER | FILE...]\n"; }

std::string HelpText() {
    return "usage: peekar [--kind KIND] [FOLDER | FILE...]\n"
           "A quick viewer for the icons, cursors, pictures, sounds and videos of a folder tree.\n"
           "\n"
           "  FOLDER         start with FOLDER in the folder list, as the last folder used\n"
           "  FILE           search the FILE's folder for its kind (by its extension) and show\n"
           "                 it: the picture, its first icon marked in the grid, or the sound\n"
           "                 or video selected; of several FILEs the first decides\n"
           "  --kind KIND    pick KIND and search FOLDER at once; KIND is a row " + KindRowRange() + " or one of\n"
           "                 " + KindNameList() + "\n"
           "  --paths        print where the help page, media table, settings and wallpaper\n"
           "                 are found, then exit\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "\n"
           "Exit status: 0 when the panel was closed and the settings were saved, 1 when they\n"
           "could not be saved or no display was found, 2 for bad arguments.\n";
}

}  // namespace peekar
