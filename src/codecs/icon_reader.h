// Reading icons from the bytes of any file the icon search lists: .ico and
// .cur files, .ani animated cursors, PNG pictures (one icon), and programs
// and libraries (PE32, PE32+, NE). The kind is told by content, not by name.
#pragma once

#include <cstdint>

#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_byte_source.h"
#include "codecs/icon_image.h"

namespace peekar {

enum class IconFileType { Unknown, IconFile, AnimatedCursor, Png, Program };

// Largest whole .ico, .cur, .ani or PNG file read into memory.
inline constexpr std::uint64_t kIconFileBudgetBytes = 64ull * 1024 * 1024;

IconFileType DetectIconFileType(const ByteSource& source);

// The icon count as ExtractIconCount gives it, over any byte source.
int CountIcons(const ByteSource& source);
// Icon `index` as ExtractIcon gives it; null when there is none. Its images
// are decoded within one file's budget (kIconFilePixelBudget), or the one
// given.
IconPtr ReadIcon(const ByteSource& source, int index);
IconPtr ReadIcon(const ByteSource& source, int index, IconDecodeBudget& budget);

// The whole of an .ico, .cur, .ani or PNG file; false when it is over
// kIconFileBudgetBytes or cannot be read.
bool ReadWholeIconFile(const ByteSource& source, std::vector<std::uint8_t>& out);

// The same over bytes in memory.
int CountIconsInBytes(ByteSpan bytes);
IconPtr ExtractIconFromBytes(ByteSpan bytes, int index);

}  // namespace peekar
