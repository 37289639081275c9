// peekar-tool ico FILE INDEX OUT.ico [--full]: save icon INDEX of FILE as
// the icon extraction command does: 32 x 32 in 16 colours, or with --full
// every image the icon offers in full colour.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "files/icon_extract.h"
#include "codecs/icon_image_set.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"
#include "files/icon_files.h"

namespace peekar::tool {

int RunIco(int argc, char** argv) {
    IconCommandArguments args;
    if (!ParseIconCommand(argc, argv, args)) {
        std::fputs("usage: peekar-tool ico FILE INDEX OUT.ico [--full]\n", stderr);
        return 2;
    }
    const IconPtr icon = ExtractIcon(args.file, args.number);
    if (!icon) {
        std::fprintf(stderr, "peekar-tool: no icon %d can be read from '%s'\n", args.number,
                     args.file);
        return 1;
    }
    const int written =
        args.full ? WriteFullColourIconFile(
                        ImagesToSave(ExtractIconImages(args.file, args.number), *icon, 0), args.out)
                  : WriteIconFile(*icon, args.out);
    if (!written) {
        std::fprintf(stderr, "peekar-tool: cannot write '%s': %s\n", args.out, std::strerror(errno));
        return 3;
    }
    return 0;
}

}  // namespace peekar::tool
