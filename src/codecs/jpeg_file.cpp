#include "codecs/jpeg_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "codecs/colour_reducer.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/size_budget.h"

namespace peekar {

namespace {

// Decodes into a fresh state and hands the picture to the output stage
// whenever the frame header was read, whatever the result.
int DecodeWithState(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                    int reduce, const std::string* copyPath, PackedDib* packedDibOut) {
    auto state = std::make_unique<JpegDecoderState>();
    state->reduce = reduce;
    if (reduce == 1) TheColourReducer().Reset(1);
    const int result = RunJpegDecode(*state, file);
    if (state->frameRead) {
        if (reduce == 1) {
            FinishDib8(state->out, dc, bitmap, palette, copyPath, packedDibOut);
        } else {
            FinishDib24(state->out, dc, bitmap, palette, copyPath, packedDibOut);
        }
    }
    ReleaseDibOutput(state->out);
    return result;
}

}  // namespace

int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, const std::string* copyPath, PackedDib* packedDibOut) {
    if (packedDibOut) packedDibOut->clear();
    return DecodeWithState(file, dc, bitmap, palette, reduce, copyPath, packedDibOut);
}

int ReadJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                 Palette* palette, int reduce, const std::string* copyPath,
                 PackedDib* packedDibOut) {
    if (packedDibOut) packedDibOut->clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return kJpegCannotOpen;
    struct stat info {};
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(f);
        return kJpegCannotOpen;
    }
    std::vector<std::uint8_t> bytes;
    int result = kJpegOk;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        result = kJpegCannotOpen;
    } else {
        const long length = std::ftell(f);
        if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
            result = kJpegCannotOpen;
        } else if (static_cast<std::uint64_t>(length) > kFileBudgetBytes) {
            result = kJpegNoMemory;
        } else {
            try {
                bytes.resize(static_cast<std::size_t>(length));
            } catch (const std::bad_alloc&) {
                result = kJpegNoMemory;
            }
            if (result == kJpegOk && !bytes.empty() &&
                std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
                result = kJpegCannotOpen;
            }
        }
    }
    std::fclose(f);
    if (result != kJpegOk) return result;
    return DecodeWithState(ByteSpan(bytes.data(), bytes.size()), dc, bitmap, palette, reduce,
                           copyPath, packedDibOut);
}

}  // namespace peekar
