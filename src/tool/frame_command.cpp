// peekar-tool frame FILE STEP OUT.ico [--full]: save frame step STEP of a
// cursor as the cursor frames dialog does (32 x 32 in 16 colours, or with
// --full every image of that frame in full colour); exit 1 when the step
// does not exist.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "files/icon_extract.h"
#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"
#include "files/icon_files.h"

namespace peekar::tool {

int RunFrame(int argc, char** argv) {
    IconCommandArguments args;
    if (!ParseIconCommand(argc, argv, args)) {
        std::fputs("usage: peekar-tool frame FILE STEP OUT.ico [--full]\n", stderr);
        return 2;
    }
    const IconPtr icon = ExtractIcon(args.file, 0);
    if (!icon) {
        std::fprintf(stderr, "peekar-tool: no cursor can be read from '%s'\n", args.file);
        return 2;
    }
    if (!icon->FrameAtStep(args.number)) {
        std::fprintf(stderr, "peekar-tool: '%s' has no frame step %d\n", args.file, args.number);
        return 1;
    }
    const int written =
        args.full
            ? WriteFullColourIconFile(
                  ImagesToSave(ReadCursorFrameImages(args.file).Step(args.number), *icon, args.number),
                  args.out)
            : WriteIconFrameFile(*icon, args.number, args.out);
    if (!written) {
        std::fprintf(stderr, "peekar-tool: cannot write '%s': %s\n", args.out, std::strerror(errno));
        return 3;
    }
    return 0;
}

}  // namespace peekar::tool
