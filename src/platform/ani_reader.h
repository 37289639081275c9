// .ani animated cursors: RIFF "ACON" with an "anih" header, optional "seq "
// and "rate" chunks and a "LIST" "fram" of "icon" chunks, each a whole
// .ico or .cur file.
#pragma once

#include "codecs/byte_reader.h"
#include "platform/icon_image.h"

namespace peekar {

// Largest number of frames or steps kept (each frame is a 32 x 32 image).
inline constexpr std::uint32_t kMaxAniFrames = 8192;
// Pixels decoded over all frames (before scaling) before the rest of the
// frames are left out: a small file of highly compressed PNG frames must not
// cost minutes of decoding. 256 frames of 512 x 512.
inline constexpr std::uint64_t kAniPixelBudget = 64ull * 1024 * 1024;

bool IsAniHeader(ByteSpan head);

// Reads every frame at the system icon size, the step sequence (the "seq "
// chunk when present, else the frames in order) and the step rates. Null
// when the file has no header or no frame can be decoded.
IconPtr ReadAnimatedCursor(ByteSpan bytes);

}  // namespace peekar
