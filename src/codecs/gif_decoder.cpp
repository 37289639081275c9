// The GIF decoder: the walk over the file's blocks, the frame buffers and
// the handing out of frames. The LZW stream is gif_lzw.*, the placing of
// pixels gif_pixels.h.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

#include "codecs/gif_file.h"
#include "codecs/gif_lzw.h"
#include "codecs/gif_pixels.h"
#include "codecs/icon_byte_source.h"
#include "platform/zeroed_bytes.h"
#include "codecs/size_budget.h"
#include "codecs/dib_raster.h"

namespace peekar {
namespace {

constexpr int kResultOk = kGifOk;
constexpr int kResultCannotOpen = kGifCannotOpen;
constexpr int kResultNoMemory = kGifNoMemory;
constexpr int kResultMalformed = kGifMalformed;

constexpr std::size_t kMinimumFileSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kColourTableSize = 256 * 4;

// The bytes the walk looks at: straight from a buffer, or from a source
// read a window at a time, so that a file need not be held whole. A window
// holds at least the longest piece the walk asks for at once (a colour
// table of 768 bytes). A source that can no longer be read (a file that
// shrank) ends where the read failed.
class ByteWindow {
public:
    explicit ByteWindow(ByteSpan bytes) : m_bytes(bytes), m_size(bytes.size()) {}
    explicit ByteWindow(const ByteSource& source) : m_source(&source), m_size(source.Size()) {}

    std::uint64_t size() const { return m_size; }

    // [pos, pos + count), or null when it is not all there.
    const std::uint8_t* At(std::uint64_t pos, std::size_t count) {
        if (!RangeFits(m_size, pos, count)) return nullptr;
        if (!m_source) return m_bytes.data() + pos;
        if (pos >= m_start && pos + count <= m_start + m_filled) return m_buffer.get() + (pos - m_start);
        if (!m_buffer) m_buffer = std::make_unique<std::uint8_t[]>(kWindowBytes);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, m_size - pos));
        if (!m_source->Read(pos, n, m_buffer.get())) {
            m_size = pos;
            m_filled = 0;
            return nullptr;
        }
        m_start = pos;
        m_filled = n;
        return m_buffer.get();
    }

private:
    static constexpr std::size_t kWindowBytes = 256 * 1024;
    ByteSpan m_bytes;
    const ByteSource* m_source = nullptr;
    std::uint64_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_start = 0;
    std::size_t m_filled = 0;
};

class CGifDecoder {
public:
    CGifDecoder(ByteWindow& data, GifFrameSet* frameSet, PackedDib* firstFrameDib,
                const GifLimits& limits)
        : m_data(data), m_frameSet(frameSet), m_firstFrameDib(firstFrameDib), m_limits(limits) {}

    // Walks the blocks; returns the result code. imageCount() is valid after.
    int Walk();
    int imageCount() const { return m_imageIndex; }
    // True when a frame that was asked for got no bitmap (or palette, or
    // first-frame copy) for want of memory or over the limits.
    bool noMemory() const { return m_noMemory; }

private:
    bool Cancelled() const { return m_frameSet && DecodeCancelled(m_frameSet->cancel); }
    // Steps over (or, when decoding, feeds) data sub-blocks from pos on.
    void SubBlocks(std::uint64_t& pos, bool feed);
    bool WantsDecoding(int minimumCodeSize);
    bool MakeFrameBuffers(int minimumCodeSize);
    bool MakeFrameBlock(int minimumCodeSize);
    void HandOut(bool decoded);
    // Gives the pixels of the frame's transparent index alpha 0 in its bitmap.
    void ClearTransparentAlpha(Raster& raster) const;
    // Runs f; an allocation failure inside it leaves that piece of the frame
    // out and is reported as "no memory" instead of leaving the decoder.
    template <typename F>
    void Guarded(F&& f) {
        try {
            f();
        } catch (const std::bad_alloc&) {
            m_noMemory = true;
        }
    }

    ByteWindow& m_data;
    GifFrameSet* m_frameSet;
    PackedDib* m_firstFrameDib;
    GifLimits m_limits;

    // Colour tables are copied out of the bytes, which a window may drop.
    std::uint8_t m_globalBytes[3 * 256] = {};
    std::uint8_t m_localBytes[3 * 256] = {};
    const std::uint8_t* m_globalTable = nullptr;
    int m_globalCount = 0;
    const std::uint8_t* m_activeTable = nullptr;
    int m_activeCount = 0;
    std::uint32_t m_delay = 0;
    GifFrameControl m_control;  // from the control block since the last image

    bool m_haveDescriptor = false;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_interlaced = false;

    int m_imageIndex = 0;
    std::uint64_t m_handedOutBytes = 0;
    bool m_noMemory = false;

    // The current frame: header, colour table and rows in one zero-filled
    // PackedDib block.
    ZeroedBytes m_dib;
    std::size_t m_rowsOffset = 0;
    int m_rowBytes = 0;
    bool m_withRaster = false;
    int m_bits = 8;

    CGifLzwDecoder m_lzw;
    GifPixelWriter m_writer;
    static constexpr std::size_t kStageBytes = 32 * 1024;
    std::unique_ptr<std::uint8_t[]> m_stage = std::make_unique<std::uint8_t[]>(kStageBytes);
};

int CGifDecoder::Walk() {
    std::uint64_t pos = 0;
    while (pos < m_data.size()) {
        const std::uint8_t* at = m_data.At(pos, 1);
        if (!at) return kResultOk;
        switch (*at) {
        case 0x47: {  // header: signature, version, logical screen descriptor
            const std::uint8_t* d = m_data.At(pos, 6);
            if (!d) return kResultOk;
            if (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)
                return kResultMalformed;
            d = m_data.At(pos, 13);
            if (!d) return kResultOk;
            const std::uint8_t packed = d[10];
            pos += 13;
            m_globalTable = nullptr;
            m_globalCount = 0;
            if (packed & 0x80) {
                const int count = 2 << (packed & 7);
                const std::uint8_t* table = m_data.At(pos, 3 * static_cast<std::size_t>(count));
                if (!table) return kResultOk;
                std::memcpy(m_globalBytes, table, 3 * static_cast<std::size_t>(count));
                m_globalTable = m_globalBytes;
                m_globalCount = count;
                pos += 3 * static_cast<std::size_t>(count);
            }
            m_activeTable = m_globalTable;
            m_activeCount = m_globalCount;
            break;
        }
        case 0x21: {  // extension
            const std::uint8_t* d = m_data.At(pos, 2);
            if (!d) return kResultOk;
            std::size_t fixed = 0;
            switch (d[1]) {
            case 0xF9:  // graphic control: delay, transparency and disposal
                d = m_data.At(pos, 8);
                if (!d) return kResultOk;
                m_delay = Le16(d + 4);
                m_control.transparent = (d[3] & 1) != 0;
                m_control.transparentIndex = d[6];
                m_control.disposal = static_cast<std::uint8_t>((d[3] >> 2) & 7);
                pos += 8;
                continue;
            case 0x01: fixed = 15; break;  // plain text
            case 0xFF: fixed = 14; break;  // application
            case 0xFE: fixed = 2; break;   // comment
            default: return kResultMalformed;
            }
            if (!m_data.At(pos, fixed)) return kResultOk;
            pos += fixed;
            SubBlocks(pos, false);
            break;
        }
        case 0x2C: {  // image descriptor
            const std::uint8_t* d = m_data.At(pos, 10);
            if (!d) return kResultOk;
            m_left = Le16(d + 1);
            m_top = Le16(d + 3);
            m_width = Le16(d + 5);
            m_height = Le16(d + 7);
            const std::uint8_t packed = d[9];
            m_interlaced = (packed & 0x40) != 0;
            pos += 10;
            m_activeTable = m_globalTable;
            m_activeCount = m_globalCount;
            if (packed & 0x80) {
                const int count = 2 << (packed & 7);
                const std::uint8_t* table = m_data.At(pos, 3 * static_cast<std::size_t>(count));
                if (!table) return kResultOk;
                std::memcpy(m_localBytes, table, 3 * static_cast<std::size_t>(count));
                m_activeTable = m_localBytes;
                m_activeCount = count;
                pos += 3 * static_cast<std::size_t>(count);
            }
            m_haveDescriptor = true;
            break;
        }
        case 0x3B:  // trailer: nothing after it is looked at
            return kResultOk;
        default: {  // image data, starting with its LZW minimum code size
            if (!m_haveDescriptor) return kResultMalformed;
            if (Cancelled()) return kDecodeCancelled;
            const int minimumCodeSize = *at;
            ++pos;
            const bool decode = WantsDecoding(minimumCodeSize) && MakeFrameBuffers(minimumCodeSize);
            if (decode) {
                m_writer.Start(m_dib.data() + m_rowsOffset, m_width, m_height, m_rowBytes, m_bits,
                               m_activeTable, m_activeCount, 1 << minimumCodeSize, m_interlaced);
                m_lzw.Start(minimumCodeSize, m_writer.pixelCount());
            }
            SubBlocks(pos, decode);
            // A frame the flag stopped is not handed out.
            if (Cancelled()) return kDecodeCancelled;
            HandOut(decode);
            ++m_imageIndex;
            m_control = GifFrameControl{};  // transparency and disposal cover one image
            break;
        }
        }
    }
    return kResultOk;
}

// Data sub-blocks: a length byte n and n bytes, until a length of 0 (which
// is consumed) or the end of the data. When decoding, the blocks' bytes are
// joined in a small staging buffer so the LZW decoder reads long runs.
void CGifDecoder::SubBlocks(std::uint64_t& pos, bool feed) {
    std::size_t staged = 0;
    while (pos < m_data.size()) {
        const std::uint8_t* length = m_data.At(pos, 1);
        if (!length) break;
        const std::size_t n = *length;
        ++pos;
        if (n == 0) break;
        const std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_data.size() - pos));
        if (feed) {
            if (staged + avail > kStageBytes) {
                m_lzw.Feed(m_stage.get(), staged, m_writer);
                staged = 0;
                // A large frame is stopped between runs of its data.
                if (Cancelled()) return;
            }
            const std::uint8_t* bytes = m_data.At(pos, avail);
            if (!bytes) break;  // the source ended early
            std::memcpy(m_stage.get() + staged, bytes, avail);
            staged += avail;
        }
        pos += avail;
    }
    if (staged) m_lzw.Feed(m_stage.get(), staged, m_writer);
}

// An image is decoded only when its frame is asked for and something of it
// will be handed out; every other image is stepped over undecoded. In a
// decoding call, images past the bitmap limit are refused whether or not
// the caller made slots for them.
bool CGifDecoder::WantsDecoding(int minimumCodeSize) {
    if (!m_frameSet || !m_frameSet->bitmaps) return false;
    if (m_imageIndex >= m_limits.bitmapFrames) {
        m_noMemory = true;
        return false;
    }
    const auto index = static_cast<std::size_t>(m_imageIndex);
    if (index >= m_frameSet->bitmaps->size()) return false;
    if (minimumCodeSize > CGifLzwDecoder::kMaxMinimumCodeSize) return false;
    m_withRaster = m_frameSet->palettes && index < m_frameSet->palettes->size();
    return m_withRaster || m_frameSet->frameDibSink || (index == 0 && m_firstFrameDib);
}

// Makes the zero-filled frame block for the current image, or refuses when
// it (or what is made from it) would go over the memory limits. Each frame
// is charged all it costs its caller: the blocks handed out, and for a
// bitmap its pixels, its palette and its records.
bool CGifDecoder::MakeFrameBuffers(int minimumCodeSize) {
    if (!MakeFrameBlock(minimumCodeSize)) {
        m_noMemory = true;
        return false;
    }
    return true;
}

bool CGifDecoder::MakeFrameBlock(int minimumCodeSize) {
    m_bits = minimumCodeSize <= 8 ? 8 : 24;
    const std::uint64_t rowBytes =
        m_bits == 8 ? (static_cast<std::uint64_t>(m_width) + 3) & ~3ull
                    : (3 * static_cast<std::uint64_t>(m_width) + 3) & ~3ull;
    const std::uint64_t headerBytes = kInfoHeaderSize + (m_bits == 8 ? kColourTableSize : 0);
    const auto blockBytes = CheckedSize(rowBytes, m_height, headerBytes, m_limits.frameBytes);
    if (!blockBytes) return false;

    std::uint64_t handedOut = 0;
    if (m_frameSet->frameDibSink) handedOut += *blockBytes;
    if (m_imageIndex == 0 && m_firstFrameDib) handedOut += *blockBytes;
    if (m_withRaster) {
        const auto rasterBytes = CheckedSize(static_cast<std::uint64_t>(m_width) * m_height, 4, 0,
                                             m_limits.frameBytes);
        if (!rasterBytes) return false;
        handedOut += *rasterBytes + kGifFrameRecordBytes + (m_bits == 8 ? kColourTableSize : 0);
    }
    if (handedOut > m_limits.frameSetBytes - m_handedOutBytes) return false;
    if (!m_dib.Allocate(*blockBytes)) return false;
    m_handedOutBytes += handedOut;
    m_rowsOffset = headerBytes;
    m_rowBytes = static_cast<int>(rowBytes);

    BitmapInfoHeader h;
    h.biWidth = m_width;
    h.biHeight = m_height;
    h.biBitCount = static_cast<std::uint16_t>(m_bits);
    h.biCompression = kBiRgb;
    h.biSizeImage = static_cast<std::uint32_t>(*blockBytes - headerBytes);
    h.Write(m_dib.data());
    if (m_bits == 8 && m_activeTable) {
        const int n = m_activeCount < 256 ? m_activeCount : 256;
        std::uint8_t* q = m_dib.data() + kInfoHeaderSize;
        for (int i = 0; i < n; ++i) {
            q[4 * i] = m_activeTable[3 * i + 2];
            q[4 * i + 1] = m_activeTable[3 * i + 1];
            q[4 * i + 2] = m_activeTable[3 * i];
        }
    }
    return true;
}

void CGifDecoder::HandOut(bool decoded) {
    GifFrameSet* fs = m_frameSet;
    if (!fs) return;
    const auto index = static_cast<std::size_t>(m_imageIndex);
    if (fs->rects && index < fs->rects->size())
        (*fs->rects)[index] = FrameRect{m_left, m_top, m_left + m_width, m_top + m_height};
    if (fs->controls && index < fs->controls->size()) (*fs->controls)[index] = m_control;
    if (decoded) {
        const ByteSpan block(m_dib.data(), m_dib.size());
        if (m_withRaster) {
            Guarded([&] {
                Raster raster;
                if (!RasterisePackedDib(block, raster)) return;
                if (fs->transparentAlpha) ClearTransparentAlpha(raster);
                (*fs->bitmaps)[index] = std::move(raster);
            });
            if (m_bits == 8) {
                Guarded([&] {
                    Palette palette;
                    palette.entries.resize(256);
                    const int n = m_activeTable ? std::min(m_activeCount, 256) : 0;
                    for (int i = 0; i < n; ++i) {
                        palette.entries[i] = PaletteEntry{m_activeTable[3 * i], m_activeTable[3 * i + 1],
                                                          m_activeTable[3 * i + 2], 0};
                    }
                    (*fs->palettes)[index] = std::move(palette);
                });
            }
        }
        if (index == 0 && m_firstFrameDib) {
            Guarded([&] { m_firstFrameDib->bytes.assign(block.begin(), block.end()); });
        }
        if (fs->frameDibSink) Guarded([&] { fs->frameDibSink(m_imageIndex, block); });
    }
    if (fs->delays) Guarded([&] { fs->delays->push_back(m_delay); });
}

// The transparent index is found in the frame's own index rows, so a colour
// that the table holds twice stays opaque where the other entry is used.
void CGifDecoder::ClearTransparentAlpha(Raster& raster) const {
    if (!m_control.transparent || m_bits != 8) return;
    if (raster.width != m_width || raster.height != m_height) return;
    const std::uint8_t t = m_control.transparentIndex;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row =
            m_dib.data() + m_rowsOffset + static_cast<std::size_t>(m_height - 1 - y) * m_rowBytes;
        std::uint32_t* out = raster.pixels.data() + static_cast<std::size_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x) out[x] &= row[x] == t ? 0x00FFFFFFu : 0xFFFFFFFFu;
    }
}

// The frames are made for a true-colour screen: each frame's own palette
// holds every colour it uses, so the device context changes nothing.
int Decode(ByteWindow& file, GifFrameSet* frameSet, PackedDib* firstFrameDib, const GifLimits& limits) {
    if (firstFrameDib) firstFrameDib->clear();
    if (frameSet) frameSet->frameCount = 0;
    if (file.size() < kMinimumFileSize) return kResultCannotOpen;
    const std::uint8_t* signature = file.At(0, 3);
    if (!signature) return kResultCannotOpen;
    if (std::memcmp(signature, "GIF", 3) != 0) return kResultMalformed;
    std::optional<CGifDecoder> decoder;
    int result = kResultOk;
    try {
        decoder.emplace(file, frameSet, firstFrameDib, limits);
        result = decoder->Walk();
        if (result == kResultOk && decoder->noMemory()) result = kResultNoMemory;
    } catch (const std::bad_alloc&) {
        // The decoder's own tables could not be had.
        result = kResultNoMemory;
    }
    if (frameSet) frameSet->frameCount = decoder ? decoder->imageCount() : 0;
    return result;
}

}  // namespace

int DecodeGif(ByteSpan file, const DeviceContext* dc, GifFrameSet* frameSet,
              PackedDib* firstFrameDib) {
    return DecodeGif(file, dc, frameSet, firstFrameDib, GifLimits{});
}

int DecodeGif(ByteSpan file, const DeviceContext*, GifFrameSet* frameSet,
              PackedDib* firstFrameDib, const GifLimits& limits) {
    ByteWindow window(file);
    return Decode(window, frameSet, firstFrameDib, limits);
}

int DecodeGif(const ByteSource& file, GifFrameSet* frameSet, const GifLimits& limits) {
    try {
        ByteWindow window(file);
        return Decode(window, frameSet, nullptr, limits);
    } catch (const std::bad_alloc&) {
        if (frameSet) frameSet->frameCount = 0;
        return kResultNoMemory;
    }
}

bool MakeGifFrameSlots(GifFrameSet& frames, int count, const GifLimits& limits) {
    const auto release = [](auto* v) {
        if (v) std::remove_reference_t<decltype(*v)>().swap(*v);
    };
    const auto releaseAll = [&] {
        release(frames.bitmaps);
        release(frames.palettes);
        release(frames.rects);
        release(frames.delays);
        release(frames.controls);
    };
    releaseAll();
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    const auto withBitmap = std::min(n, static_cast<std::size_t>(std::max(limits.bitmapFrames, 0)));
    if (!CheckedSize(n, kGifFrameSlotBytes, 0, limits.frameSetBytes)) return false;
    try {
        if (frames.bitmaps) frames.bitmaps->resize(withBitmap);
        if (frames.palettes) frames.palettes->resize(withBitmap);
        if (frames.rects) frames.rects->resize(n);
        if (frames.controls) frames.controls->resize(n);
        if (frames.delays) frames.delays->reserve(n);
    } catch (const std::bad_alloc&) {
        releaseAll();
        return false;
    }
    return true;
}

GifFrameSet GifFrames::Set(bool pictures, bool transparentAlpha) {
    GifFrameSet set;
    set.bitmaps = &bitmaps;
    set.rects = &rects;
    set.delays = &delays;
    if (pictures) {
        set.palettes = &palettes;
        set.controls = &controls;
    }
    set.transparentAlpha = transparentAlpha;
    return set;
}

void GifFrames::Release() {
    std::vector<Raster>().swap(bitmaps);
    std::vector<Palette>().swap(palettes);
    std::vector<FrameRect>().swap(rects);
    std::vector<std::uint32_t>().swap(delays);
    std::vector<GifFrameControl>().swap(controls);
}

}  // namespace peekar
