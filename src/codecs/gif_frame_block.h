// GifFrameBlock: the zero-filled memory of one decoded frame. Large blocks
// are mapped straight from the system, prefaulted and on large pages where
// it allows them, so a big frame costs a few page faults instead of one per
// 4 KiB page; small ones come from the heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace peekar {

class GifFrameBlock {
public:
    GifFrameBlock() = default;
    GifFrameBlock(const GifFrameBlock&) = delete;
    GifFrameBlock& operator=(const GifFrameBlock&) = delete;
    ~GifFrameBlock() { Release(); }

    // Replaces the block with `size` zero bytes; false (and empty) when the
    // memory cannot be had.
    bool Allocate(std::size_t size) {
        Release();
        if (size >= kMapThreshold) {
            void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (p == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
            ::madvise(p, size, MADV_HUGEPAGE);
#endif
            m_data = static_cast<std::uint8_t*>(p);
            m_mapped = true;
        } else {
            m_data = static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
            if (!m_data) return false;
        }
        m_size = size;
        return true;
    }

    std::uint8_t* get() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    static constexpr std::size_t kMapThreshold = 1u << 20;

    void Release() {
        if (m_mapped)
            ::munmap(m_data, m_size);
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_mapped = false;
    }

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

}  // namespace peekar
