#include "app/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "model/file_kind.h"
#include "model/path_helpers.h"

namespace peekar {

namespace {

struct KindName {
    std::string_view name;
    int kind;
};

constexpr KindName kKindNames[] = {
    {"icon", FileKind::Icon}, {"bitmap", FileKind::Bitmap}, {"wav", FileKind::Wave},
    {"cursor", FileKind::Cursor}, {"gif", FileKind::Gif},   {"jpeg", FileKind::Jpeg},
    {"midi", FileKind::Midi}, {"avi", FileKind::Avi},       {"video", FileKind::Video},
};

CommandLine Failure(std::string message, bool showUsage = false) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = std::move(message);
    result.showUsage = showUsage;
    return result;
}

std::string AbsoluteFolder(const std::string& argument, const std::string& workingFolder) {
    std::filesystem::path path(argument);
    if (path.is_relative()) path = std::filesystem::path(workingFolder) / path;
    std::string folder = path.lexically_normal().native();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Empty when `folder` is an existing folder; else why not.
std::string FolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such folder" : std::strerror(errno);
    return S_ISDIR(st.st_mode) ? std::string() : "not a folder";
}

}  // namespace

int KindFromArgument(std::string_view text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + FileKind::Count) return text[0] - '0';
    const std::string lower = [&] {
        std::string s(text);
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }();
    for (const KindName& k : kKindNames)
        if (k.name == lower) return k.kind;
    return -1;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& workingFolder) {
    CommandLine result;
    std::string folderArgument;
    bool haveFolder = false;
    std::string kindArgument;
    bool haveKind = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
                result.action = CommandLine::Action::Paths;
            } else if (arg == "--kind") {
                if (i + 1 >= argc) return Failure("--kind needs a KIND", true);
                kindArgument = argv[++i];
                haveKind = true;
            } else if (arg.substr(0, 7) == "--kind=") {
                kindArgument = std::string(arg.substr(7));
                haveKind = true;
            } else {
                return Failure("unknown option '" + std::string(arg) + "'", true);
            }
            continue;
        }
        if (haveFolder) return Failure("only one FOLDER can be given ('" + std::string(arg) + "' is one too many)", true);
        folderArgument = std::string(arg);
        haveFolder = true;
    }
    if (result.action == CommandLine::Action::Paths) return result;

    if (haveKind) {
        result.start.kind = KindFromArgument(kindArgument);
        if (result.start.kind < 0)
            return Failure("unknown kind '" + kindArgument +
                           "' (use 0-8 or icon, bitmap, wav, cursor, gif, jpeg, midi, avi, video)");
        if (!haveFolder) return Failure("--kind needs a FOLDER to search", true);
    }
    if (haveFolder) {
        if (folderArgument.empty()) return Failure("the FOLDER is empty");
        result.start.folder = AbsoluteFolder(folderArgument, workingFolder);
        const std::string problem = FolderProblem(result.start.folder);
        if (!problem.empty()) return Failure(folderArgument + ": " + problem);
    }
    return result;
}

std::string_view UsageText() { return "usage: peekar [--kind KIND] [FOLDER]\n"; }

std::string_view HelpText() {
    return "usage: peekar [--kind KIND] [FOLDER]\n"
           "A quick viewer for the icons, cursors, pictures, sounds and videos of a folder tree.\n"
           "\n"
           "  FOLDER         start with FOLDER in the folder list, as the last folder used\n"
           "  --kind KIND    pick KIND and search FOLDER at once; KIND is a row 0-8 or one of\n"
           "                 icon, bitmap, wav, cursor, gif, jpeg, midi, avi, video\n"
           "  --paths        print where the help page, media table, settings and wallpaper\n"
           "                 are found, then exit\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "\n"
           "Exit status: 0 when the panel was closed and the settings were saved, 1 when they\n"
           "could not be saved or no display was found, 2 for bad arguments.\n";
}

}  // namespace peekar
