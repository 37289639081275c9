// Real folder trees for the search tests: a temporary folder removed with
// everything below it, files and folders made relative to a descriptor so
// that a tree can be deeper than any path the system accepts, and a
// recording search sink.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/search_walk.h"

namespace walk_test {

class TempFolder {
public:
    // inMemory: under /dev/shm when there is one and TMPDIR is not set, for
    // trees whose thousands of folders only test path lengths and depth
    // (removing them from a busy disk takes long).
    explicit TempFolder(bool inMemory = false) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = tmp != nullptr ? tmp : "/tmp";
        if (tmp == nullptr && inMemory && access("/dev/shm", W_OK | X_OK) == 0) pattern = "/dev/shm";
        pattern += "/peekar-walk.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempFolder() {
        // rm descends any depth (it walks by descriptors too).
        if (!m_path.empty()) (void)std::system(("rm -rf '" + m_path + "'").c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Opens folder components[0]/.../components[n-1] below the folder `at`,
// making what is missing, one component at a time. The caller closes the
// descriptor.
inline int MakeFolders(int at, const std::vector<std::string>& components) {
    int fd = dup(at);
    for (const std::string& c : components) {
        if (fd < 0) break;
        mkdirat(fd, c.c_str(), 0755);
        const int next = openat(fd, c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

inline int MakeFolders(const std::string& root, const std::vector<std::string>& components) {
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = MakeFolders(fd, components);
    close(fd);
    return result;
}

// Writes `bytes` to file `name` in the folder `dirFd`.
inline void WriteFileAt(int dirFd, const std::string& name, const std::string& bytes = "x") {
    const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

inline std::string JoinPath(std::string path, const std::vector<std::string>& components) {
    for (const std::string& c : components) (path += '/') += c;
    return path;
}

struct Entry {
    std::string path;
    int count;
    bool operator==(const Entry&) const = default;
};

class RecordingSink : public peekar::SearchSink {
public:
    std::vector<std::string> folders;
    std::vector<Entry> files;
    std::atomic<int>* abortAfterFiles = nullptr;
    std::size_t abortAt = 0;

    void OnFolder(const std::string& folder) override { folders.push_back(folder); }
    void OnFile(const std::string& path, int count) override {
        files.push_back({path, count});
        if (abortAfterFiles != nullptr && files.size() == abortAt) abortAfterFiles->store(1);
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> p;
        for (const Entry& e : files) p.push_back(e.path);
        return p;
    }
};

inline peekar::SearchWalkRequest Request(std::string folder, std::vector<std::string> patterns) {
    peekar::SearchWalkRequest r;
    r.folder = std::move(folder);
    r.patterns = std::move(patterns);
    return r;
}

}  // namespace walk_test
