// Helpers for the GIF decoder tests: a builder for hand-made GIF bytes, a
// plain LZW encoder to make image data, and a decode-everything call.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/gif_file.h"

namespace peekar::gif_test {

using Bytes = std::vector<std::uint8_t>;

// The colour a builder puts at entry i of every colour table it writes.
inline std::uint32_t TableColour(int i, int salt = 0) {
    const int r = (i * 37 + salt * 11 + 5) & 0xFF;
    const int g = (i * 91 + salt * 53 + 17) & 0xFF;
    const int b = (255 - i * 13 - salt * 7) & 0xFF;
    return (static_cast<std::uint32_t>(r) << 16) | (g << 8) | b;
}

// Packs codes of given widths into bytes, lowest bits first.
class CodeWriter {
public:
    void Put(int code, int width) {
        m_acc |= static_cast<std::uint64_t>(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_acc));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    Bytes Finish() {
        if (m_bits > 0) m_bytes.push_back(static_cast<std::uint8_t>(m_acc));
        m_bits = 0;
        m_acc = 0;
        return m_bytes;
    }

private:
    Bytes m_bytes;
    std::uint64_t m_acc = 0;
    int m_bits = 0;
};

// A plain GIF LZW encoder (clear code first, end code last). With
// clearWhenFull false a full table is kept and 12-bit codes go on.
inline Bytes EncodeLzw(int minimumCodeSize, const std::vector<int>& values,
                       bool clearWhenFull = true) {
    const int clear = 1 << minimumCodeSize;
    CodeWriter w;
    int size = minimumCodeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> dict;
    w.Put(clear, size);
    int prefix = -1;
    for (int v : values) {
        if (prefix < 0) {
            prefix = v;
            continue;
        }
        const auto it = dict.find({prefix, v});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        w.Put(prefix, size);
        if (next < 4096) {
            dict[{prefix, v}] = next++;
            if (next > (1 << size) && size < 12) ++size;
        } else if (clearWhenFull) {
            w.Put(clear, size);
            dict.clear();
            size = minimumCodeSize + 1;
            next = clear + 2;
        }
        prefix = v;
    }
    if (prefix >= 0) w.Put(prefix, size);
    // The decoder adds one more entry on the last code: the end code's width
    // follows it.
    if (next < 4096 && next + 1 > (1 << size) && size < 12) ++size;
    w.Put(clear + 1, size);
    return w.Finish();
}

class GifBuilder {
public:
    // tableBits: the colour table has 2^tableBits entries; 0 for none.
    GifBuilder& Header(int width, int height, int tableBits, const char* version = "GIF89a") {
        for (int i = 0; i < 6; ++i) m_b.push_back(static_cast<std::uint8_t>(version[i]));
        Le16(width);
        Le16(height);
        m_b.push_back(tableBits ? static_cast<std::uint8_t>(0x80 | (tableBits - 1)) : 0);
        m_b.push_back(0);
        m_b.push_back(0);
        Table(tableBits, 0);
        return *this;
    }
    // packed: disposal method in bits 2-4, transparency flag in bit 0.
    GifBuilder& Gce(std::uint16_t delay, std::uint8_t packed = 0, std::uint8_t transparentIndex = 0) {
        m_b.insert(m_b.end(), {0x21, 0xF9, 4, packed});
        Le16(delay);
        m_b.insert(m_b.end(), {transparentIndex, 0});
        return *this;
    }
    GifBuilder& Comment(const char* text) {
        m_b.insert(m_b.end(), {0x21, 0xFE});
        Bytes t(text, text + std::char_traits<char>::length(text));
        SubBlocks(t);
        return *this;
    }
    // localBits: a local colour table of 2^localBits entries (colours with
    // salt 1); 0 for none.
    GifBuilder& Image(int left, int top, int width, int height, int localBits = 0,
                      bool interlaced = false) {
        m_b.push_back(0x2C);
        Le16(left);
        Le16(top);
        Le16(width);
        Le16(height);
        m_b.push_back(static_cast<std::uint8_t>((localBits ? 0x80 | (localBits - 1) : 0) |
                                                (interlaced ? 0x40 : 0)));
        Table(localBits, 1);
        return *this;
    }
    GifBuilder& Data(int minimumCodeSize, const Bytes& lzw) {
        m_b.push_back(static_cast<std::uint8_t>(minimumCodeSize));
        SubBlocks(lzw);
        return *this;
    }
    GifBuilder& Raw(const Bytes& bytes) {
        m_b.insert(m_b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    GifBuilder& Trailer() {
        m_b.push_back(0x3B);
        return *this;
    }
    const Bytes& bytes() const { return m_b; }

private:
    void Le16(int v) {
        m_b.push_back(static_cast<std::uint8_t>(v));
        m_b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Table(int bits, int salt) {
        if (!bits) return;
        for (int i = 0; i < (1 << bits); ++i) {
            const std::uint32_t c = TableColour(i, salt);
            m_b.push_back(static_cast<std::uint8_t>(c >> 16));
            m_b.push_back(static_cast<std::uint8_t>(c >> 8));
            m_b.push_back(static_cast<std::uint8_t>(c));
        }
    }
    void SubBlocks(const Bytes& data) {
        std::size_t at = 0;
        while (at < data.size()) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            m_b.push_back(static_cast<std::uint8_t>(n));
            m_b.insert(m_b.end(), data.begin() + at, data.begin() + at + n);
            at += n;
        }
        m_b.push_back(0);
    }
    Bytes m_b;
};

// One frame's PackedDib block, read back.
struct Frame {
    Bytes dib;
    int width() const { return static_cast<std::int32_t>(peekar::Le32(dib.data() + 4)); }
    int height() const { return static_cast<std::int32_t>(peekar::Le32(dib.data() + 8)); }
    int bits() const { return peekar::Le16(dib.data() + 14); }
    std::size_t rowBytes() const {
        return bits() == 8 ? (width() + 3) & ~3 : (3 * width() + 3) & ~3;
    }
    const std::uint8_t* Row(int y) const {
        return dib.data() + 40 + (bits() == 8 ? 1024 : 0) +
               static_cast<std::size_t>(height() - 1 - y) * rowBytes();
    }
    int Index(int x, int y) const { return Row(y)[x]; }
    std::uint32_t Rgb(int x, int y) const {  // 0xRRGGBB
        if (bits() == 8) {
            const std::uint8_t* q = dib.data() + 40 + 4 * Index(x, y);
            return (q[2] << 16) | (q[1] << 8) | q[0];
        }
        const std::uint8_t* p = Row(y) + 3 * x;
        return (p[2] << 16) | (p[1] << 8) | p[0];
    }
    std::vector<int> Indexes() const {
        std::vector<int> v;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) v.push_back(Index(x, y));
        return v;
    }
};

// A GIF of `images` 1 x 1 images of two bytes each: one image descriptor,
// then the minimum code size 2 and an empty run of data sub-blocks over and
// over. Each such pair counts as another image of the last descriptor.
inline Bytes TinyImages(int images) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    b.reserve(b.size() + 2 * static_cast<std::size_t>(images) + 1);
    for (int i = 0; i < images; ++i) b.insert(b.end(), {2, 0});
    b.push_back(0x3B);
    return b;
}

struct Decoded : GifFrames {
    int result = -1;
    int count = -1;
    std::map<int, Frame> frames;  // by index, each decoded frame's block
    PackedDib first;
};

// Counts, then decodes every image as the viewer does (with a bitmap slot
// for every image, also past the bitmap limit).
inline Decoded DecodeAll(const Bytes& file, const GifLimits& limits = GifLimits{},
                         bool transparentAlpha = false) {
    Decoded d;
    const ByteSpan span(file.data(), file.size());
    GifFrameSet counting;
    DecodeGif(span, nullptr, &counting, nullptr, limits);
    const auto n = static_cast<std::size_t>(counting.frameCount);
    d.bitmaps.resize(n);
    d.palettes.resize(n);
    d.rects.resize(n);
    d.controls.resize(n);
    GifFrameSet fs = d.Set(true, transparentAlpha);
    fs.frameDibSink = [&](int i, ByteSpan dib) { d.frames[i].dib.assign(dib.begin(), dib.end()); };
    d.result = DecodeGif(span, nullptr, &fs, &d.first, limits);
    d.count = fs.frameCount;
    return d;
}

}  // namespace peekar::gif_test
