// A manual-reset event: set, it lets every waiter through until it is reset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace peekar {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet) : m_set(initiallySet) {}

    void Set() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set = true;
        }
        m_changed.notify_all();
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = false;
    }
    bool IsSet() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_set;
    }
    // True when the event was set within `timeout`.
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_set; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set;
};

}  // namespace peekar
