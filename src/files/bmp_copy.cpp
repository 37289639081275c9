/*
 * Checks the first bytes of a BMP file, then writes a new file header and copies the rest from
 * descriptor to descriptor. The size taken from fstat at the start governs both the acceptance
 * check and the length of the copy.
 */
#include "files/bmp_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "codecs/bmp_file.h"
#include "codecs/byte_reader.h"
#include "codecs/size_budget.h"
#include "platform/file_open.h"
#include "platform/file_replace.h"

namespace peekar {

CopyOutcome CopyBmpFile(const std::string& path, const std::string& copyPath) {
    const UniqueFd in = OpenRegularFile(path);
    struct stat st {};
    if (!in || ::fstat(in.get(), &st) != 0) return CopyOutcome::NotMade;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // The loader reads no file over this size at all.
    if (size > kFileBudgetBytes) return CopyOutcome::NotMade;

    std::uint8_t head[kBmpDecidingBytes];
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
    // pread may give fewer bytes than asked for. An end of file before `want` bytes means the file
    // got shorter after fstat, and no copy is made.
    while (got < want) {
        const ssize_t n = ::pread(in.get(), head + got, want - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return CopyOutcome::NotMade;
        got += static_cast<std::size_t>(n);
    }
    if (!BmpAccepted(ByteSpan(head, got), size)) return CopyOutcome::NotMade;

    std::uint32_t offBits = 0;
    ReadLe32(ByteSpan(head, got), 10, offBits);
    std::uint8_t fileHeader[kBmpFileHeaderSize];
    ReplacingFile out;
    if (!MakeBmpFileHeader(offBits - kBmpFileHeaderSize, size - offBits, fileHeader)) {
        errno = EFBIG;
        return CopyOutcome::Failed;
    }
    if (!out.Open(copyPath)) return CopyOutcome::Failed;
    // The results of Write and CopyFrom are not looked at here: Commit alone decides between
    // Written and Failed.
    out.Write(ByteSpan(fileHeader));
    out.CopyFrom(in.get(), kBmpFileHeaderSize, size - kBmpFileHeaderSize);
    return out.Commit() ? CopyOutcome::Written : CopyOutcome::Failed;
}

}  // namespace peekar
