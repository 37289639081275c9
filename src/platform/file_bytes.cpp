#include "platform/file_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_open.h"

namespace peekar {

FileBytes FileBytes::Read(const std::string& path, std::uint64_t limit) {
    FileBytes result;
    const UniqueFd fd = OpenRegularFile(path);
    if (!fd) return result;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_size < 0) return result;
    const auto length = static_cast<std::uint64_t>(st.st_size);
    if (length > limit || length > SIZE_MAX) {
        result.m_status = Status::TooLarge;
        return result;
    }
    const auto size = static_cast<std::size_t>(length);
    // The file's size as fstat gave it: bytes it gains later are not read.
    if (!result.m_data.Allocate(size)) {
        result.m_status = Status::NoMemory;
        return result;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.get(), result.m_data.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {  // a read error, or the file shrank under us
            result.m_data = ZeroedBytes();
            return result;
        }
        done += static_cast<std::size_t>(n);
    }
    result.m_status = Status::Ok;
    return result;
}

}  // namespace peekar
