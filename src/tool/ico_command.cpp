// peekar-tool ico FILE INDEX OUT.ico [--full]: save icon INDEX of FILE as
// the icon extraction command does: 32 x 32 in 16 colours, or with --full
// every image the icon offers in full colour.
#include <cerrno>
#include <string>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "platform/icon_extract.h"
#include "platform/icon_image_set.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"

namespace peekar::tool {

int RunIco(int argc, char** argv) {
    IconCommandArguments args;
    const std::string wrong = ParseIconCommand(argc, argv, "INDEX", args);
    if (!wrong.empty()) return UsageError("ico", wrong);
    const IconPtr icon = ExtractIcon(args.file, args.number);
    if (!icon) return CannotRead("ico", args.file, "no icon " + std::to_string(args.number) + " can be read", 1);
    const int written =
        args.full ? WriteFullColourIconFile(
                        ImagesToSave(ExtractIconImages(args.file, args.number), *icon, 0), args.out)
                  : WriteIconFile(*icon, args.out);
    if (!written) return CannotWrite("ico", args.out, errno);
    return 0;
}

}  // namespace peekar::tool
