// Writing BMP files: a 14-byte file header, then a header area (info header,
// masks, colour table) and the pixel rows. A file is written whole or not at
// all: a failed write leaves any old file as it was, and errno tells why.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "codecs/bmp_copy_sink.h"
#include "codecs/byte_reader.h"
#include "codecs/packed_dib.h"

namespace peekar {

// Writes a BMP file whose file header has bfOffBits = 14 + header area size.
// False when it cannot be written.
bool WriteBmpFile(const std::string& path, ByteSpan headerArea, ByteSpan pixels);

// Writes a packed DIB as a BMP file, its header area ending where its pixel
// rows begin. False when the block is not a usable DIB or writing fails.
bool WritePackedDibFile(const std::string& path, const PackedDib& dib);

// The BMP copy a loader or decoder makes, written to the file at `path`.
class BmpFileCopy : public BmpCopySink {
public:
    explicit BmpFileCopy(std::string path) : m_path(std::move(path)) {}
    bool Keep(ByteSpan headerArea, ByteSpan pixels) override;

private:
    std::string m_path;
};

// A BmpFileCopy when a path is given, none when `path` is null.
class OptionalBmpFileCopy {
public:
    explicit OptionalBmpFileCopy(const std::string* path) {
        if (path) m_copy.emplace(*path);
    }
    BmpCopySink* sink() { return m_copy ? &*m_copy : nullptr; }

private:
    std::optional<BmpFileCopy> m_copy;
};

}  // namespace peekar
