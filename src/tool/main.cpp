// peekar-tool: the core without windows, for batch work and for testing
// against other decoders.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "model/build_info.h"
#include "tool/tool_commands.h"

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: peekar-tool jpeg IN OUT.bmp [--reduce] [--any]\n"
        "       peekar-tool bmp IN OUT.bmp [--reduce]\n"
        "       peekar-tool gif IN PREFIX\n"
        "       peekar-tool icons FILE\n"
        "       peekar-tool ico FILE INDEX OUT.ico [--full]\n"
        "       peekar-tool frame FILE STEP OUT.ico [--full]\n"
        "       peekar-tool search [-0] FOLDER KIND\n",
        out);
    std::fputs("       peekar-tool --help | --version\n", out);
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"jpeg", peekar::tool::RunJpeg},   {"bmp", peekar::tool::RunBmp},
    {"gif", peekar::tool::RunGif},     {"icons", peekar::tool::RunIcons},
    {"ico", peekar::tool::RunIco},     {"frame", peekar::tool::RunFrame},
    {"search", peekar::tool::RunSearch},
};

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG and the command cleans
    // up and reports it, instead of being killed with a half-made file.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("peekar-tool %s\n", peekar::kVersion);
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
    }
    if (argv[1][0] == '-')
        std::fprintf(stderr, "peekar-tool: unknown option '%s'\n", argv[1]);
    else
        std::fprintf(stderr, "peekar-tool: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
