// What the viewer hands to other programs, on the clipboard or in a drag: a
// picture as a packed DIB (also offered as an image and as BMP file bytes so
// that any Linux program can take it), the entry's path as text, and the
// files of a drop-file block as a URI list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codecs/packed_dib.h"
#include "transfer/drop_blocks.h"

class QMimeData;

namespace peekar {

// Icon `iconIndex` of `path` drawn at (0, 0) at its own size on a 32 x 32
// picture filled with `colour` (0xRRGGBB), as a 32-bit packed DIB. The
// picture is made (plain colour) also when the file has no such icon.
PackedDib MakeIconDib(const std::string& path, int iconIndex, std::uint32_t colour);

// A BMP file holding the packed DIB: the 14-byte file header and the block.
// Empty when the block is not a usable DIB.
std::optional<ByteBlock> BmpFileBytes(const PackedDib& dib);

// The data of a copy or a drag: `text` (a text block, its closing zero
// dropped) as text/plain, its bytes unchanged; `dib` as an image and as
// image/bmp; `dropFiles` as text/uri-list. Any of them may be absent or empty.
QMimeData* MakeTransferData(const std::optional<ByteBlock>& text, const PackedDib& dib,
                            const std::optional<ByteBlock>& dropFiles);

}  // namespace peekar
