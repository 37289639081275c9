// .ani animated cursors: RIFF "ACON" with an "anih" header, optional "seq "
// and "rate" chunks and a "LIST" "fram" of "icon" chunks, each a whole
// .ico or .cur file.
#pragma once

#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_image.h"

namespace peekar {

// Largest number of frames or steps kept (each frame is a 32 x 32 image).
inline constexpr std::uint32_t kMaxAniFrames = 8192;
// Pixels decoded over all frames (before scaling), failed decodings
// included, before the rest of the frames are left out: a small file of
// highly compressed PNG frames must not cost seconds of decoding. One frame
// of the largest size, or 256 frames of 256 x 256.
inline constexpr std::uint64_t kAniPixelBudget = kIconFilePixelBudget;

bool IsAniHeader(ByteSpan head);

// The chunks of an animated cursor, found without decoding any image.
struct AniLayout {
    std::vector<ByteSpan> frames;         // the "icon" chunks, at most the header's frame count
    std::vector<std::uint32_t> sequence;  // the "seq " chunk, at most the header's step count
    bool hasSequence = false;
    ByteSpan rates;                       // the "rate" chunk, empty when there is none
    std::uint32_t displayRate = 0;        // the header's rate, for steps without their own

    // The frame of each step when `frameCount` frames could be read: the
    // sequence up to its first frame past them, or else every frame in order.
    std::vector<std::uint32_t> Steps(std::uint32_t frameCount) const;
};

// False when the bytes have no header or no frame list.
bool ReadAniLayout(ByteSpan bytes, AniLayout& out);

// True when an "icon" chunk holds an icon or cursor file rather than a bare
// image.
bool IsIconFileFrame(ByteSpan frame);

// Reads every frame at the system icon size, the step sequence (the "seq "
// chunk when present, else the frames in order) and the step rates. Null
// when the file has no header or no frame can be decoded. The frames share
// one budget (kAniPixelBudget, or the one given).
IconPtr ReadAnimatedCursor(ByteSpan bytes);
IconPtr ReadAnimatedCursor(ByteSpan bytes, IconDecodeBudget& budget);

}  // namespace peekar
