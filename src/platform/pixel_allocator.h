// PixelAllocator: the allocator of picture buffers. Elements are left
// uninitialised when a buffer is made or grown, since a decoder writes
// every pixel itself: clearing them first would touch every page twice.
// Blocks of 4 MiB and more are mapped straight from the system and put on
// large pages where it allows them, so that the first write of a
// 100-megapixel picture costs a few hundred page faults instead of a
// hundred thousand. Failure throws std::bad_alloc, as any allocator does.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace peekar {

// Under AddressSanitizer every block comes from operator new, so that reads
// and writes past its end are still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPixelBlocksMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPixelBlocksMapped = false;
#else
inline constexpr bool kPixelBlocksMapped = true;
#endif
#else
inline constexpr bool kPixelBlocksMapped = true;
#endif

// Mapped blocks of at least this many bytes, rounded up to whole large pages.
inline constexpr std::size_t kPixelMapThreshold = 4u << 20;
inline constexpr std::size_t kPixelLargePage = 2u << 20;

inline std::size_t PixelMappedLength(std::size_t bytes) {
    return (bytes + kPixelLargePage - 1) / kPixelLargePage * kPixelLargePage;
}

// A mapping of `length` bytes (a multiple of the large page) that starts on
// a large-page boundary: one large page more is mapped and the ends that do
// not fit the boundary are given back.
inline void* MapPixelBlock(std::size_t length) {
    void* p = ::mmap(nullptr, length + kPixelLargePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::size_t head = (kPixelLargePage - at % kPixelLargePage) % kPixelLargePage;
    auto* start = static_cast<std::uint8_t*>(p) + head;
    if (head != 0) ::munmap(p, head);
    const std::size_t tail = kPixelLargePage - head;
    if (tail != 0) ::munmap(start + length, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(start, length, MADV_HUGEPAGE);
#endif
    return start;
}

template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() noexcept = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (kPixelBlocksMapped && bytes >= kPixelMapThreshold) {
            void* p = MapPixelBlock(PixelMappedLength(bytes));
            if (!p) throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (kPixelBlocksMapped && bytes >= kPixelMapThreshold) {
            ::munmap(p, PixelMappedLength(bytes));
            return;
        }
        ::operator delete(p);
    }

    // Made without a value: left as the memory holds it.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace peekar
