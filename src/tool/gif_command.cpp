// peekar-tool gif IN PREFIX: decodes every image of IN as the viewer does
// (a counting call, then a call with one slot per frame) and writes frame i
// as the BMP file PREFIX-i.bmp.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/gif_file.h"
#include "codecs/size_budget.h"
#include "platform/file_bytes.h"
#include "platform/file_replace.h"
#include "tool/tool_commands.h"

namespace peekar::tool {
namespace {

// Writes the 14-byte BMP file header and the PackedDib block behind it.
bool WriteBmp(const std::string& path, ByteSpan packedDib) {
    if (packedDib.size() < 40) return false;
    const std::uint32_t infoSize = Le32(packedDib.data());
    const std::uint16_t bitCount = Le16(packedDib.data() + 14);
    const std::uint32_t tableBytes = bitCount <= 8 ? (1u << bitCount) * 4 : 0;
    std::uint8_t header[14] = {'B', 'M'};
    PutLe32(header + 2, static_cast<std::uint32_t>(14 + packedDib.size()));
    PutLe32(header + 10, 14 + infoSize + tableBytes);
    return ReplaceFile(path, {ByteSpan(header), packedDib});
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
    const FileBytes read = FileBytes::Read(in, kFileBudgetBytes);
    if (!read.ok()) {
        std::fprintf(stderr, "peekar-tool: cannot read '%s'\n", in.c_str());
        return 1;
    }
    const ByteSpan file = read.bytes();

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
    // After the first file that cannot be written no further frame is
    // written: the command has failed, and one message says why.
    frames.frameDibSink = [&](int index, ByteSpan dib) {
        if (!written) return;
        const std::string out = prefix + "-" + std::to_string(index) + ".bmp";
        if (!WriteBmp(out, dib)) {
            std::fprintf(stderr, "peekar-tool: cannot write '%s': %s\n", out.c_str(),
                         std::strerror(errno));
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
    return written ? 0 : kExitCannotWrite;
}

}  // namespace peekar::tool
