// peekar-tool: the core without windows, for batch work and for testing
// against other decoders.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/build_info.h"
#include "model/file_kind.h"
#include "tool/tool_commands.h"

namespace {

// One row of the command table. `name` is matched against the first argument, and what `run`
// returns becomes the exit status of the process.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;  // the arguments after the name
    const char* about;  // what it does, for COMMAND --help; null: see AboutText
};

// `text` broken into lines of at most `width` characters at spaces.
std::string Wrapped(const std::string& text, std::size_t width) {
    // With width 4, "ab cd efg" is cut at i = 4 (back to the space at 2) and at i = 7 (back to the
    // space at 5), giving "ab", "cd" and "efg".
    std::string out;
    std::size_t lineStart = 0;
    std::size_t lastSpace = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') lastSpace = i;
        // A space at exactly `width` still counts, so a line can be filled completely. A word
        // longer than `width` is not split: it runs on to the next space. The last test keeps a
        // space at the start of a line from producing an empty one.
        if (i - lineStart >= width && lastSpace != std::string::npos && lastSpace > lineStart) {
            out += text.substr(lineStart, lastSpace - lineStart) + "\n";
            lineStart = lastSpace + 1;
            // The space just used lies before the new line, so it must not serve as a break again.
            lastSpace = std::string::npos;
        }
    }
    return out + text.substr(lineStart);
}

// What a command does; the search's text names the kinds of the kind table.
std::string AboutText(const Command& command) {
    if (command.about) return command.about;
    return Wrapped("list the files of KIND (a row " + peekar::KindChoices() +
                       ") in FOLDER and every folder below it; -0 ends entries with NUL",
                   86);
}

// Adding a row is enough to make a command run, appear in the usage list and answer --help. The
// rows are listed in this order. The texts given here are printed unwrapped, so they carry their
// own line breaks.
constexpr Command kCommands[] = {
    {"jpeg", peekar::tool::RunJpeg, "IN OUT.bmp [--reduce] [--any] [--orient]",
     "decode a JPEG with Peekar's own decoder (--any: as the viewer does) and write a BMP\n"
     "(256 colours with --reduce; turned upright as its EXIF Orientation says with\n"
     "--orient); the exit status is the decoder's result code"},
    {"bmp", peekar::tool::RunBmp, "IN OUT.bmp [--reduce]",
     "load a BMP as the viewer does and write the copy the wallpaper command writes"},
    {"gif", peekar::tool::RunGif, "IN PREFIX",
     "decode every image of a GIF; frame i goes to PREFIX-i.bmp; the exit status is the\n"
     "decoder's result code"},
    {"icons", peekar::tool::RunIcons, "FILE", "print how many icons a search lists for FILE"},
    {"ico", peekar::tool::RunIco, "FILE INDEX OUT.ico [--full]",
     "save icon INDEX of FILE as an icon file (16 colours, or every image in full colour)"},
    {"frame", peekar::tool::RunFrame, "FILE STEP OUT.ico [--full]",
     "save frame STEP of a cursor as an icon file; exit 1 when there is no such step"},
    {"search", peekar::tool::RunSearch, "[-0] FOLDER KIND", nullptr},
    {"thumbnail", peekar::tool::RunThumbnail, "IN OUT.png SIZE",
     "write the thumbnail of an icon, cursor, program, BMP, GIF or JPEG file as a PNG of at\n"
     "most SIZE x SIZE pixels (1-4096), its transparency kept; exit 1 when IN gives none"},
};

void PrintUsage(std::FILE* out) {
    bool first = true;
    for (const Command& c : kCommands) {
        // "usage:" and the six spaces are equally wide, which keeps the command names in one
        // column.
        std::fprintf(out, "%s peekar-tool %s %s\n", first ? "usage:" : "      ", c.name, c.usage);
        first = false;
    }
    std::fputs("       peekar-tool --help | --version | COMMAND --help\n"
               "Exit status: 0 done; 2 usage error; 74 an output could not be written; 1 an\n"
               "input could not be used; jpeg and gif: the decoder's result code.\n",
               out);
}

bool AsksForHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        // What follows "--" is an operand, so a file or folder named "--help" still reaches the
        // command.
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG and the command cleans
    // up and reports it, instead of being killed with a half-made file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Must come first, since everything below reads argv[1].
    if (argc < 2) return peekar::tool::UsageError(nullptr, "no command given");
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("peekar-tool %s\n", peekar::kVersion);
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // Help is looked for before the command runs, so it is given even when operands are
        // missing or wrong, and no output file is touched.
        if (AsksForHelp(argc - 2, argv + 2)) {
            std::printf("usage: peekar-tool %s %s\n%s\n", c.name, c.usage, AboutText(c).c_str());
            return 0;
        }
        // The program and command names are dropped: for `gif a b` the command gets argc 2 and
        // argv[0] is "a".
        return c.run(argc - 2, argv + 2);
    }
    // No row matched; the leading dash only decides which message is shown.
    if (argv[1][0] == '-') return peekar::tool::UsageError(nullptr, std::string("unknown option '") + argv[1] + "'");
    return peekar::tool::UsageError(nullptr, std::string("unknown command '") + argv[1] + "'");
}
