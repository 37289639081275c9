// Stopping a decode from another thread. The caller owns a flag and sets
// it; the decoders look at it between pieces of work (JPEG MCU rows, GIF
// frames and runs of compressed data, BMP row blocks, libjpeg scanline
// batches) and then return kDecodeCancelled at once, handing out nothing:
// no picture, no frame past the last one finished, no file.
#pragma once

#include <atomic>

namespace peekar {

using DecodeCancelFlag = std::atomic<bool>;

// The result of a decode stopped by its flag; no decoder gives it otherwise.
inline constexpr int kDecodeCancelled = -1;

inline bool DecodeCancelled(const DecodeCancelFlag* flag) {
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace peekar
