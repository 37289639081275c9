// peekar-tool gif IN PREFIX: decodes every image of IN as the viewer does
// (a counting call, then a call with one slot per frame) and writes frame i
// as the BMP file PREFIX-i.bmp when it has a bitmap. The exit status is the
// decoder's result code, or kExitCannotWrite when a file cannot be written.
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/gif_file.h"
#include "codecs/size_budget.h"
#include "files/file_source.h"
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

// The per-frame report, formatted by hand into a large buffer: a file of
// millions of tiny images gives millions of lines.
class Report {
public:
    ~Report() { Flush(); }
    void Frame(int index, const FrameRect& r, std::uint32_t delay, bool hasBitmap) {
        Text("frame ");
        Number(index);
        Text(" rect ");
        Number(r.left);
        Text(" ");
        Number(r.top);
        Text(" ");
        Number(r.right);
        Text(" ");
        Number(r.bottom);
        Text(" delay ");
        Number(delay);
        if (!hasBitmap) Text(" no bitmap");
        Text("\n");
    }
    void Result(int result, int frames) {
        Text("result ");
        Number(result);
        Text(" frames ");
        Number(frames);
        Text("\n");
        Flush();
    }

private:
    void Text(std::string_view t) {
        if (m_used + t.size() > sizeof m_buffer) Flush();
        std::memcpy(m_buffer + m_used, t.data(), t.size());
        m_used += t.size();
    }
    template <typename T>
    void Number(T v) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        Text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    void Flush() {
        if (m_used) std::fwrite(m_buffer, 1, m_used, stdout);
        m_used = 0;
    }
    char m_buffer[1 << 16];
    std::size_t m_used = 0;
};

}  // namespace

int RunGif(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return UsageError("gif", std::string("unknown option '") + argv[i] + "'");
    }
    if (argc != 2) return UsageError("gif", argc < 2 ? "needs IN and PREFIX" : "needs only IN and PREFIX");
    const std::string in = argv[0];
    const std::string prefix = argv[1];

    // The file is decoded twice, as the viewer does: first only counting
    // the images, then with one slot per frame. It is read a window at a
    // time each time, never held whole, and each frame is written as soon
    // as it is decoded: only the frame being decoded is in memory.
    const std::unique_ptr<FileSource> file = FileSource::Open(in);
    if (!file) return CannotRead("gif", in, "cannot be read (result 1)", 1);

    GifFrameSet counting;
    DecodeGif(*file, &counting);

    // Slots for every frame's rectangle and delay, and for the frames that
    // can have a bitmap; which of those got one is noted as they come.
    GifFrames arrays;
    std::vector<Raster>& bitmaps = arrays.bitmaps;
    const std::vector<FrameRect>& rects = arrays.rects;
    const std::vector<std::uint32_t>& delays = arrays.delays;
    std::vector<bool> hasBitmap;
    GifFrameSet frames = arrays.Set(false);
    bool slotsMade = MakeGifFrameSlots(frames, counting.frameCount);
    if (slotsMade) {
        try {
            hasBitmap.resize(bitmaps.size());
        } catch (const std::bad_alloc&) {
            slotsMade = false;
        }
    }
    if (!slotsMade) {
        return FileError("gif", in,
                         "no memory for its " + std::to_string(counting.frameCount) + " frames (result 2)", 2);
    }
    bool written = true;
    // After the first file that cannot be written no further frame is
    // written: the command has failed, and one message says why.
    frames.frameDibSink = [&](int index, ByteSpan dib) {
        hasBitmap[static_cast<std::size_t>(index)] = true;
        if (!written) return;
        const std::string out = prefix + "-" + std::to_string(index) + ".bmp";
        if (!WriteBmp(out, dib)) {
            CannotWrite("gif", out, errno);
            written = false;
        }
    };
    const int result = DecodeGif(*file, &frames);

    Report report;
    for (int i = 0; i < frames.frameCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const FrameRect r = at < rects.size() ? rects[at] : FrameRect{};
        const std::uint32_t delay = at < delays.size() ? delays[at] : 0;
        report.Frame(i, r, delay, at < hasBitmap.size() && hasBitmap[at]);
    }
    report.Result(result, frames.frameCount);
    if (!written) return kExitCannotWrite;
    if (result != 0) {
        static const char* const kReasons[] = {"", "cannot be opened or too short", "no memory",
                                               "damaged"};
        const char* reason = result > 0 && result < 4 ? kReasons[result] : "cannot be decoded";
        return FileError("gif", in, std::string(reason) + " (result " + std::to_string(result) + ")", result);
    }
    return 0;
}

}  // namespace peekar::tool
