/*
 * Builds the bytes of an icon file in memory, then replaces the file at the path in one call. A
 * frame or image list that gives no bytes returns 0 before the path is touched.
 */
#include "files/icon_files.h"

#include <cerrno>
#include <cstdint>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "platform/file_replace.h"

namespace peekar {
namespace {

bool SaveBytes(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    return ReplaceFile(path, {ByteSpan(bytes.data(), bytes.size())});
}

}  // namespace

// The device context has no name here because it plays no part in the result.
int WriteIconFile(const Icon& icon, const std::string& path, const DeviceContext&) {
    return SaveBytes(IconFileBytes(icon), path) ? 1 : 0;
}

int WriteIconFrameFile(const Icon& icon, int step, const std::string& path, const DeviceContext&) {
    std::vector<std::uint8_t> bytes;
    if (!IconFrameFileBytes(icon, step, bytes)) return 0;
    return SaveBytes(bytes, path) ? 1 : 0;
}

int WriteFullColourIconFile(const std::vector<IconBitmap>& images, const std::string& path) {
    const std::vector<std::uint8_t> bytes = FullColourIconFileBytes(images);
    if (bytes.empty()) {
        // ReplaceFile is not reached on this path, so errno is set by hand.
        errno = EINVAL;
        return 0;
    }
    return SaveBytes(bytes, path) ? 1 : 0;
}

}  // namespace peekar
