// The blocks with which file names are handed to other programs: the
// clipboard's text block and the drop-file block (a DROPFILES header, 20
// bytes, then each name with its zero byte, a closing zero and a spare one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/byte_reader.h"

namespace peekar {

using ByteBlock = std::vector<std::uint8_t>;

inline constexpr std::size_t kDropFilesHeaderSize = 20;

// The text and one zero byte: length + 1 bytes. Empty optional when there is
// no memory for it.
std::optional<ByteBlock> MakeTextBlock(std::string_view text);

// The drop-file block for the names, in list order: the header (pFiles 20,
// pt 0,0, fNC 1, fWide 0), each name and its zero byte, then two zero bytes.
std::optional<ByteBlock> MakeDropFiles(const std::vector<std::string>& names);
std::optional<ByteBlock> MakeDropFile(const std::string& name);

// The names a drop-file block of narrow names carries, read the way a drop
// target reads them: from pFiles up to the first empty name. Empty when the
// block is malformed or holds wide names.
std::vector<std::string> DropFileNames(ByteSpan block);

}  // namespace peekar
