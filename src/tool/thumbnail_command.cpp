// peekar-tool thumbnail IN OUT.png SIZE: the thumbnail a file manager shows
// for IN, written as a PNG of at most SIZE x SIZE pixels. The file's kind,
// by its name as the kind table matches it, picks the reader. Status 1 when
// IN gives no thumbnail (no file is written then), 74 when OUT cannot be
// written.
#include <cerrno>
#include <cstring>
#include <string>

#include "files/thumbnail.h"
#include "model/file_kind.h"
#include "tool/icon_arguments.h"
#include "tool/tool_commands.h"

namespace peekar::tool {
namespace {

// The reader for a kind's files; false for kinds that have no picture.
bool SourceOfKind(int kind, ThumbnailSource& source) {
    const KindRow* row = KindRowOf(kind);
    if (!row) return false;
    if (row->group == KindGroup::IconGrid) {
        source = ThumbnailSource::IconImages;
        return true;
    }
    switch (row->decoder) {
        case PictureDecoder::Bmp: source = ThumbnailSource::Bmp; return true;
        case PictureDecoder::Jpeg: source = ThumbnailSource::Jpeg; return true;
        case PictureDecoder::Gif: source = ThumbnailSource::Gif; return true;
        // Qt's formats: file managers thumbnail them themselves.
        case PictureDecoder::Image:
        case PictureDecoder::None: break;
    }
    return false;
}

}  // namespace

int RunThumbnail(int argc, char** argv) {
    const char* operands[3] = {};
    int count = 0;
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return UsageError("thumbnail", std::string("unknown option '") + argv[i] + "'");
        } else if (count < 3) {
            operands[count++] = argv[i];
        } else {
            return UsageError("thumbnail", std::string("one argument too many ('") + argv[i] + "')");
        }
    }
    if (count != 3) return UsageError("thumbnail", "needs IN, OUT.png and SIZE");
    if (IsStandardStream(operands[1])) return UsageError("thumbnail", "OUT.png cannot be standard output ('-')");
    int size = 0;
    if (!ParseIconIndex(operands[2], size) || size < kMinThumbnailSize || size > kMaxThumbnailSize)
        return UsageError("thumbnail", std::string("SIZE must be a number from ") + std::to_string(kMinThumbnailSize) +
                                           " to " + std::to_string(kMaxThumbnailSize) + ", not '" + operands[2] + "'");
    const std::string in = operands[0];
    const std::string out = operands[1];
    ThumbnailSource source{};
    if (!SourceOfKind(KindOfFile(in, MciExtensionTable{}), source))
        return CannotRead("thumbnail", in, "not an icon, cursor, program or picture file by its name", 1);
    IconBitmap thumbnail;
    std::string reason;
    if (!MakeThumbnail(in, source, size, thumbnail, reason)) return CannotRead("thumbnail", in, reason, 1);
    if (!WriteThumbnailPng(thumbnail, out)) return CannotWrite("thumbnail", out, errno);
    return 0;
}

}  // namespace peekar::tool
