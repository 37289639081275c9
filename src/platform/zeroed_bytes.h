// ZeroedBytes: a fixed-size byte buffer that starts all zero, for decoded
// pixels and the contents of files read whole. Blocks of 1 MiB and more are
// mapped straight from the system as fresh zero pages, so the buffer is not
// written twice (once to clear it, once by the decoder or the read); from
// 4 MiB on they are put on large pages where the system allows them, so
// that writing them costs a few page faults instead of one per 4 KiB page
// (and copying them fewer address translations). Small blocks come from
// calloc. It cannot grow or shrink: a new size means a new buffer, zero
// again.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace peekar {

// Under AddressSanitizer every buffer comes from calloc, so that reads and
// writes past its end are still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kZeroedBytesMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kZeroedBytesMapped = false;
#else
inline constexpr bool kZeroedBytesMapped = true;
#endif
#else
inline constexpr bool kZeroedBytesMapped = true;
#endif

class ZeroedBytes {
public:
    ZeroedBytes() = default;
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;
    ZeroedBytes(ZeroedBytes&& other) noexcept { Take(other); }
    ZeroedBytes& operator=(ZeroedBytes&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~ZeroedBytes() { Release(); }

    // Replaces the contents with `size` zero bytes; false (and empty) when
    // the memory cannot be had.
    bool Allocate(std::size_t size) {
        Release();
        if (size == 0) return true;
        if (kZeroedBytesMapped && size >= kLargeThreshold) {
            // Whole large pages, and room to start on a large-page boundary;
            // the pages come as the buffer is first written.
            const std::size_t mapped = (size + kLargePage - 1) / kLargePage * kLargePage + kLargePage;
            if (!Map(mapped, 0)) return false;
            const auto at = reinterpret_cast<std::uintptr_t>(m_map);
            m_data = m_map + ((kLargePage - at % kLargePage) % kLargePage);
#ifdef MADV_HUGEPAGE
            ::madvise(m_data, size, MADV_HUGEPAGE);
#endif
        } else if (kZeroedBytesMapped && size >= kMapThreshold) {
            // Too small to gain from large pages: all its pages at once.
            if (!Map(size, MAP_POPULATE)) return false;
            m_data = m_map;
        } else {
            m_data = static_cast<std::uint8_t*>(std::calloc(size, 1));
            if (!m_data) return false;
        }
        m_size = size;
        return true;
    }

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint8_t* begin() { return m_data; }
    std::uint8_t* end() { return m_data + m_size; }
    const std::uint8_t* begin() const { return m_data; }
    const std::uint8_t* end() const { return m_data + m_size; }

private:
    static constexpr std::size_t kMapThreshold = 1u << 20;
    static constexpr std::size_t kLargeThreshold = 4u << 20;
    static constexpr std::size_t kLargePage = 2u << 20;

    bool Map(std::size_t length, int flags) {
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
        if (p == MAP_FAILED) return false;
        m_map = static_cast<std::uint8_t*>(p);
        m_mapped = length;
        return true;
    }

    void Release() {
        if (m_map)
            ::munmap(m_map, m_mapped);
        else
            std::free(m_data);
        m_map = nullptr;
        m_mapped = 0;
        m_data = nullptr;
        m_size = 0;
    }
    void Take(ZeroedBytes& other) {
        m_map = std::exchange(other.m_map, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }

    std::uint8_t* m_map = nullptr;  // the whole mapping, when mapped
    std::size_t m_mapped = 0;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace peekar
