// peekar-tool search [-0] FOLDER KIND: the folder search for one kind row,
// one line per result entry in list order (PATH, or PATH<TAB>INDEX for the
// kinds listed per icon); with -0 each entry ends with a NUL instead of a
// newline, so names holding a newline stay whole.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/file_kind.h"
#include "app/path_helpers.h"
#include "app/program_paths.h"
#include "panel/search_walk.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

namespace {

std::string ToolFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    return PathFolder(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

bool IsFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The user's win.ini, else the one installed with the tool (beside it or in
// the installed data folder), else the
// res/ copy of a tree where the tool sits beside the sources' res folder.
MciExtensionTable LoadTable() {
    const std::string tool = ToolFolder();
    std::string section = ReadProgramMciSection(UserConfigFolder(), DataFolderFor(tool, kMediaTableFileName));
    if (section.empty() && !IsFile(PathJoin(UserConfigFolder(), "win.ini")))
        section = ReadMciSection(PathJoin(PathJoin(tool, "res"), "win.ini"));
    MciExtensionTable table;
    LoadMciExtensions(table, section);
    return table;
}

class PrintingSink final : public SearchSink {
public:
    PrintingSink(bool perIcon, char end) : m_perIcon(perIcon), m_end(end) {}
    void OnFolder(const std::string&) override {}
    void OnFile(const std::string& path, int count) override {
        if (!m_perIcon) {
            std::fwrite(path.data(), 1, path.size(), stdout);
            std::fputc(m_end, stdout);
            return;
        }
        for (int i = 0; i < count; ++i) {
            std::fwrite(path.data(), 1, path.size(), stdout);
            std::fprintf(stdout, "\t%d", i);
            std::fputc(m_end, stdout);
        }
    }

private:
    bool m_perIcon;
    char m_end;
};

}  // namespace

int RunSearch(int argc, char** argv) {
    // -0 may stand anywhere; after "--" every argument is an operand.
    char end = '\n';
    std::vector<const char*> operands;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
        } else if (options && std::strcmp(argv[i], "-0") == 0) {
            end = '\0';
        } else if (options && argv[i][0] == '-' && argv[i][1] != '\0') {
            return UsageError("search", std::string("unknown option '") + argv[i] + "'");
        } else {
            operands.push_back(argv[i]);
        }
    }
    if (operands.size() != 2)
        return UsageError("search", operands.size() < 2 ? "needs FOLDER and KIND" : "needs only FOLDER and KIND");
    std::string folder = operands[0];
    const int kind = KindFromArgument(operands[1]);
    if (kind < 0)
        return UsageError("search", std::string("unknown kind '") + operands[1] +
                                        "' (use 0-8 or icon, bitmap, wav, cursor, gif, jpeg, midi, avi, video)");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return UsageError("search", "FOLDER is empty");
    if (!OpenFolder(folder))
        return FileError("search", folder, std::string("cannot read the folder: ") + std::strerror(errno), 1);

    SearchWalkRequest request;
    request.folder = folder;
    request.perIconListing = GetKindPatterns(kind, LoadTable(), request.patterns);

    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    PrintingSink sink(request.perIconListing, end);
    DescriptorFolderStack folders;
    SearchWalk(request, folders, sink);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "peekar-tool search: cannot write the results: %s\n", std::strerror(errno));
        return kExitCannotWrite;
    }
    return 0;
}

}  // namespace peekar::tool
