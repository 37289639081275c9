// Checked size arithmetic and the memory budget for decoded pictures.
// A header's numbers never drive an unchecked allocation: every buffer
// size derived from input goes through CheckedSize first, and anything over
// the budget is refused with the decoder's "no memory" result.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

namespace peekar {

// The smallest picture budget, whatever the machine (bytes).
inline constexpr std::uint64_t kPictureBudgetFloorBytes = 512ull * 1024 * 1024;

// The picture budget of a machine with `physicalBytes` of memory: a quarter
// of it, and never less than the floor, so a 200-megapixel panorama opens on
// an 8 GB machine while one picture can never take most of the memory.
constexpr std::uint64_t PictureBudgetFor(std::uint64_t physicalBytes) {
    return std::max(kPictureBudgetFloorBytes, physicalBytes / 4);
}

// Physical memory of this machine, or 0 when the system does not say.
inline std::uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    const auto p = static_cast<std::uint64_t>(pages);
    const auto s = static_cast<std::uint64_t>(pageSize);
    return p > UINT64_MAX / s ? UINT64_MAX : p * s;
}

// The picture budget of this machine (bytes), worked out once per process.
inline const std::uint64_t kPictureBudgetBytes = PictureBudgetFor(PhysicalMemoryBytes());

// A smaller budget set by a test (0: none), so that the refusal of a picture
// over the budget can be shown with small files on any machine.
inline std::atomic<std::uint64_t> gPictureBudgetForTest{0};

// Largest single buffer any decoder may allocate for pixels (bytes).
inline std::uint64_t PictureBudgetBytes() {
    const std::uint64_t forTest = gPictureBudgetForTest.load(std::memory_order_relaxed);
    return forTest != 0 ? forTest : kPictureBudgetBytes;
}

// Lowers the budget for the lifetime of the object (tests only).
class ScopedPictureBudget {
public:
    explicit ScopedPictureBudget(std::uint64_t bytes) { gPictureBudgetForTest.store(bytes); }
    ~ScopedPictureBudget() { gPictureBudgetForTest.store(0); }
    ScopedPictureBudget(const ScopedPictureBudget&) = delete;
    ScopedPictureBudget& operator=(const ScopedPictureBudget&) = delete;
};

// Largest file a decoder reads into memory at once (bytes).
inline constexpr std::uint64_t kFileBudgetBytes = 1024ull * 1024 * 1024;

// a * b + c, or nothing when the result overflows 64 bits or exceeds `limit`.
inline std::optional<std::uint64_t> CheckedSize(std::uint64_t a, std::uint64_t b,
                                                std::uint64_t c = 0,
                                                std::uint64_t limit = PictureBudgetBytes()) {
    if (a != 0 && b > (UINT64_MAX - c) / a) return std::nullopt;
    const std::uint64_t r = a * b + c;
    if (r > limit) return std::nullopt;
    return r;
}

}  // namespace peekar
