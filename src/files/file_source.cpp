/*
 * Serves byte ranges of a regular file whose size is taken once, when its descriptor is adopted.
 * Reads name their own offset and so do not depend on a shared file position.
 */
#include "files/file_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace peekar {

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
    return Adopt(OpenRegularFile(path));
}

std::unique_ptr<FileSource> FileSource::Adopt(UniqueFd fd) {
    if (!fd) return nullptr;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return nullptr;
    // release() passes the descriptor to the new object, whose destructor closes it.
    return std::unique_ptr<FileSource>(
        new FileSource(fd.release(), static_cast<std::uint64_t>(st.st_size)));
}

FileSource::~FileSource() { ::close(m_fd); }

bool FileSource::Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) const {
    // Ranges are checked against the adopted size. A read that fails later may leave `out` partly
    // filled.
    if (!RangeFits(m_size, offset, count)) return false;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // error, or the file shrank under us
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace peekar
