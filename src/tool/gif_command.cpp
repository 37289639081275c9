// peekar-tool gif IN PREFIX: decodes every image of IN as the viewer does
// (a counting call, then a call with one slot per frame) and writes frame i
// as the BMP file PREFIX-i.bmp.
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/gif_file.h"
#include "codecs/size_budget.h"
#include "tool/tool_commands.h"

namespace peekar::tool {
namespace {

// A whole input file mapped read-only into memory.
class MappedFile {
public:
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) <= kFileBudgetBytes) {
            m_size = static_cast<std::size_t>(st.st_size);
            if (m_size == 0) {
                m_ok = true;
            } else {
                void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                if (p != MAP_FAILED) {
                    m_data = static_cast<const std::uint8_t*>(p);
                    m_ok = true;
                }
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (m_data) ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    }
    bool ok() const { return m_ok; }
    ByteSpan bytes() const { return m_data ? ByteSpan(m_data, m_size) : ByteSpan(); }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_ok = false;
};

// Writes the 14-byte BMP file header and the PackedDib block behind it.
bool WriteBmp(const std::string& path, ByteSpan packedDib) {
    if (packedDib.size() < 40) return false;
    const std::uint32_t infoSize = Le32(packedDib.data());
    const std::uint16_t bitCount = Le16(packedDib.data() + 14);
    const std::uint32_t tableBytes = bitCount <= 8 ? (1u << bitCount) * 4 : 0;
    std::uint8_t header[14] = {'B', 'M'};
    PutLe32(header + 2, static_cast<std::uint32_t>(14 + packedDib.size()));
    PutLe32(header + 10, 14 + infoSize + tableBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    iovec parts[2] = {{header, sizeof header},
                      {const_cast<std::uint8_t*>(packedDib.data()), packedDib.size()}};
    const std::size_t total = sizeof header + packedDib.size();
    bool ok = ::writev(fd, parts, 2) == static_cast<ssize_t>(total);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace

int RunGif(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: peekar-tool gif IN PREFIX\n", stderr);
        return 2;
    }
    const std::string in = argv[0];
    const std::string prefix = argv[1];

    // The file is read once and decoded twice, as the viewer does: first
    // only counting the images, then with one slot per frame.
    const MappedFile mapped(in);
    if (!mapped.ok()) {
        std::fprintf(stderr, "peekar-tool: cannot read '%s'\n", in.c_str());
        return 1;
    }
    const ByteSpan file = mapped.bytes();

    GifFrameSet counting;
    DecodeGif(file, nullptr, &counting, nullptr);

    std::vector<Raster> bitmaps(static_cast<std::size_t>(counting.frameCount));
    std::vector<FrameRect> rects(bitmaps.size());
    std::vector<std::uint32_t> delays;
    bool written = true;
    GifFrameSet frames;
    frames.bitmaps = &bitmaps;
    frames.rects = &rects;
    frames.delays = &delays;
    frames.frameDibSink = [&](int index, ByteSpan dib) {
        const std::string out = prefix + "-" + std::to_string(index) + ".bmp";
        if (!WriteBmp(out, dib)) {
            std::fprintf(stderr, "peekar-tool: cannot write '%s'\n", out.c_str());
            written = false;
        }
    };
    const int result = DecodeGif(file, nullptr, &frames, nullptr);

    for (int i = 0; i < frames.frameCount; ++i) {
        const FrameRect r = i < static_cast<int>(rects.size()) ? rects[i] : FrameRect{};
        const std::uint32_t delay = i < static_cast<int>(delays.size()) ? delays[i] : 0;
        std::printf("frame %d rect %d %d %d %d delay %u\n", i, r.left, r.top, r.right, r.bottom,
                    static_cast<unsigned>(delay));
    }
    std::printf("result %d frames %d\n", result, frames.frameCount);
    return written ? 0 : 1;
}

}  // namespace peekar::tool
