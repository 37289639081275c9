/*
 * Opens the file anew for each call and lets the icon readers work over it, so nothing is kept
 * between calls.
 */
#include "files/icon_extract.h"

#include "codecs/icon_reader.h"
#include "files/file_source.h"

namespace peekar {

int ExtractIconCount(const std::string& path) {
    const auto source = FileSource::Open(path);
    return source ? CountIcons(*source) : 0;
}

IconPtr ExtractIcon(const std::string& path, int index) {
    const auto source = FileSource::Open(path);
    return source ? ReadIcon(*source, index) : nullptr;
}

std::vector<IconBitmap> ExtractIconImages(const std::string& path, int index) {
    const auto source = FileSource::Open(path);
    IconDecodeBudget budget;
    return source ? ReadIconImages(*source, index, budget) : std::vector<IconBitmap>{};
}

CursorFrameImages ReadCursorFrameImages(const std::string& path) {
    // Ownership of the source goes to CursorFrameImages, which also gets the null of a file that
    // did not open.
    return CursorFrameImages(FileSource::Open(path));
}

}  // namespace peekar
