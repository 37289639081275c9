// ZeroedBytes: a fixed-size byte buffer that starts all zero, taken from
// calloc. Large blocks come straight from the system as fresh zero pages, so
// the buffer is not written twice (once to clear it, once by the decoder)
// and pages the decoder never reaches are never touched. It cannot grow or
// shrink: a new size means a new buffer, which is zero again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace peekar {

class ZeroedBytes {
public:
    ZeroedBytes() = default;

    // Replaces the contents with `size` zero bytes; false (and empty) when
    // the memory cannot be had.
    bool Allocate(std::size_t size) {
        m_bytes.reset();
        m_size = 0;
        if (size == 0) return true;
        m_bytes.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
        if (!m_bytes) return false;
        m_size = size;
        return true;
    }

    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + m_size; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + m_size; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> m_bytes;
    std::size_t m_size = 0;
};

}  // namespace peekar
