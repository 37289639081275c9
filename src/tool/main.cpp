// peekar-tool: the core without windows, for batch work and for testing
// against other decoders.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintUsage() {
    std::fputs(
        "usage: peekar-tool jpeg IN OUT.bmp [--reduce]\n"
        "       peekar-tool bmp IN OUT.bmp [--reduce]\n"
        "       peekar-tool gif IN PREFIX\n"
        "       peekar-tool icons FILE\n"
        "       peekar-tool ico FILE INDEX OUT.ico\n"
        "       peekar-tool frame FILE STEP OUT.ico\n"
        "       peekar-tool search FOLDER KIND\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    std::fprintf(stderr, "peekar-tool: unknown command '%s'\n", argv[1]);
    PrintUsage();
    return 2;
}
