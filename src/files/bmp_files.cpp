/*
 * Puts a BMP file together from a new file header and two spans of the caller's memory, handed to
 * ReplaceFile in file order. The packed DIB and copy sink forms both end in WriteBmpFile.
 */
#include "files/bmp_files.h"

#include <cstdint>
#include <optional>

#include "codecs/bmp_file.h"
#include "codecs/dib_raster.h"
#include "platform/file_replace.h"

namespace peekar {

bool WriteBmpFile(const std::string& path, ByteSpan headerArea, ByteSpan pixels) {
    std::uint8_t header[kBmpFileHeaderSize];
    if (!MakeBmpFileHeader(headerArea.size(), pixels.size(), header)) return false;
    return ReplaceFile(path, {ByteSpan(header), headerArea, pixels});
}

bool WritePackedDibFile(const std::string& path, const PackedDib& dib) {
    const ByteSpan bytes(dib.bytes.data(), dib.bytes.size());
    const std::optional<std::size_t> offset = PackedDibPixelOffset(bytes);
    if (!offset) return false;
    // An offset of 40 makes bytes 0 to 39 the header area and the rest pixels.
    return WriteBmpFile(path, bytes.first(*offset), bytes.subspan(*offset));
}

bool BmpFileCopy::Keep(ByteSpan headerArea, ByteSpan pixels) {
    return WriteBmpFile(m_path, headerArea, pixels);
}

}  // namespace peekar
