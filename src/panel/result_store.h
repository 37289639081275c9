// The result list's entries, stored compactly: every path's bytes and a zero
// in one buffer, and one 8-byte offset per entry, so that a million entries
// cost little more than their text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace peekar {

class ResultStore {
public:
    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }

    std::string_view at(std::size_t i) const {
        const char* p = m_text.data() + m_starts[i];
        return std::string_view(p, std::strlen(p));
    }

    void push_back(std::string_view path) {
        m_starts.push_back(m_text.size());
        m_text.append(path);
        m_text.push_back('\0');
    }

    // Removes entry i; its bytes are reclaimed once the dead text outweighs the live.
    void erase(std::size_t i) {
        m_dead += at(i).size() + 1;
        m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_dead > 4096 && m_dead * 2 > m_text.size()) Compact();
    }

    void clear() {
        m_text.clear();
        m_text.shrink_to_fit();
        m_starts.clear();
        m_starts.shrink_to_fit();
        m_dead = 0;
    }

    void reserve(std::size_t entries, std::size_t bytes) {
        m_starts.reserve(entries);
        m_text.reserve(bytes);
    }

    // Bytes held, for the memory figure.
    std::size_t capacityBytes() const {
        return m_text.capacity() + m_starts.capacity() * sizeof(std::uint64_t);
    }

private:
    void Compact() {
        std::string text;
        text.reserve(m_text.size() - m_dead);
        for (std::uint64_t& s : m_starts) {
            const std::uint64_t next = text.size();
            const char* p = m_text.data() + s;
            text.append(p, std::strlen(p) + 1);
            s = next;
        }
        m_text.swap(text);
        m_dead = 0;
    }

    std::string m_text;
    std::vector<std::uint64_t> m_starts;
    std::size_t m_dead = 0;
};

}  // namespace peekar
