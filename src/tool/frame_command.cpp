// peekar-tool frame FILE STEP OUT.ico [--full]: save frame step STEP of a
// cursor as the cursor frames dialog does (32 x 32 in 16 colours, or with
// --full every image of that frame in full colour); exit 1 when the step
// does not exist.
#include <cerrno>
#include <string>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "platform/icon_extract.h"
#include "platform/icon_image.h"
#include "platform/icon_image_set.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunFrame(int argc, char** argv) {
    IconCommandArguments args;
    const std::string wrong = ParseIconCommand(argc, argv, "STEP", args);
    if (!wrong.empty()) return UsageError("frame", wrong);
    const IconPtr icon = ExtractIcon(args.file, 0);
    if (!icon) return CannotRead("frame", args.file, "no cursor can be read", 1);
    if (!icon->FrameAtStep(args.number))
        return FileError("frame", args.file, "has no frame step " + std::to_string(args.number), 1);
    const int written =
        args.full
            ? WriteFullColourIconFile(
                  ImagesToSave(CursorFrameImages(args.file).Step(args.number), *icon, args.number),
                  args.out)
            : WriteIconFrameFile(*icon, args.number, args.out);
    if (!written) return CannotWrite("frame", args.out, errno);
    return 0;
}

}  // namespace peekar::tool
