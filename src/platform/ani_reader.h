// .ani animated cursors: RIFF "ACON" with an "anih" header, optional "seq "
// and "rate" chunks and a "LIST" "fram" of "icon" chunks, each a whole
// .ico or .cur file.
#pragma once

#include "codecs/byte_reader.h"
#include "platform/icon_image.h"

namespace peekar {

// Largest number of frames or steps kept (each frame is a 32 x 32 image).
inline constexpr std::uint32_t kMaxAniFrames = 8192;

bool IsAniHeader(ByteSpan head);

// Reads every frame at the system icon size, the step sequence (the "seq "
// chunk when present, else the frames in order) and the step rates. Null
// when the file has no header or no frame can be decoded.
IconPtr ReadAnimatedCursor(ByteSpan bytes);

}  // namespace peekar
