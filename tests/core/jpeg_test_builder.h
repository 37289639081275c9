// Builds small baseline JPEG files byte by byte for the decoder tests:
// marker segments with chosen contents and entropy-coded data of DC-only
// blocks (every block one DC difference and an end of block), so a test
// knows exactly which value each block carries.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codecs/jpeg_file.h"
#include "codecs/packed_dib.h"

namespace peekar::jpegtest {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

inline Bytes Segment(std::uint8_t marker, const Bytes& data) {
    const std::size_t length = data.size() + 2;
    Bytes s = {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    Append(s, data);
    return s;
}

inline Bytes App0(int dataBytes) {
    Bytes d = {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0};
    d.resize(static_cast<std::size_t>(dataBytes), 0);
    return Segment(0xE0, d);
}

// One table, every value `value`; pq 0: 8-bit values, 1: 16-bit values.
inline Bytes Dqt(int pq, int tq, int value = 1) {
    Bytes d = {static_cast<std::uint8_t>((pq << 4) | tq)};
    for (int i = 0; i < 64; ++i) {
        if (pq == 1) d.push_back(static_cast<std::uint8_t>(value >> 8));
        d.push_back(static_cast<std::uint8_t>(value));
    }
    return Segment(0xDB, d);
}

struct FrameComponent {
    int id;
    int sampling;  // h << 4 | v
    int quant;
};

inline Bytes Sof(std::uint8_t marker, int width, int height, const std::vector<FrameComponent>& cs) {
    Bytes d = {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
               static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
               static_cast<std::uint8_t>(cs.size())};
    for (const FrameComponent& c : cs) {
        d.push_back(static_cast<std::uint8_t>(c.id));
        d.push_back(static_cast<std::uint8_t>(c.sampling));
        d.push_back(static_cast<std::uint8_t>(c.quant));
    }
    return Segment(marker, d);
}

// DC table: categories 0..12, every code 4 bits long (category c has code c).
inline Bytes DhtDc(int classId = 0x00) {
    Bytes d = {static_cast<std::uint8_t>(classId), 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 13; ++i) d.push_back(static_cast<std::uint8_t>(i));
    return Segment(0xC4, d);
}

// AC table: '0' is run 0 size 1, '10' run 0 size 2, '110' the end of block.
inline Bytes DhtAc(int classId = 0x10) {
    Bytes d = {static_cast<std::uint8_t>(classId), 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               0x01, 0x02, 0x00};
    return Segment(0xC4, d);
}

inline Bytes Sos(const std::vector<std::array<int, 2>>& idTables, int ss = 0, int se = 63, int a = 0) {
    Bytes d = {static_cast<std::uint8_t>(idTables.size())};
    for (const auto& p : idTables) {
        d.push_back(static_cast<std::uint8_t>(p[0]));
        d.push_back(static_cast<std::uint8_t>(p[1]));
    }
    d.push_back(static_cast<std::uint8_t>(ss));
    d.push_back(static_cast<std::uint8_t>(se));
    d.push_back(static_cast<std::uint8_t>(a));
    return Segment(0xDA, d);
}

inline Bytes Dri(int interval) {
    return Segment(0xDD, {static_cast<std::uint8_t>(interval >> 8), static_cast<std::uint8_t>(interval)});
}

class BitWriter {
public:
    void Put(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_acc = static_cast<std::uint8_t>((m_acc << 1) | ((value >> i) & 1));
            if (++m_n == 8) Emit();
        }
    }
    // Pads the last byte with 1-bits.
    void Flush() {
        while (m_n != 0) Put(1, 1);
    }
    Bytes& bytes() { return m_bytes; }

private:
    void Emit() {
        m_bytes.push_back(m_acc);
        if (m_acc == 0xFF) m_bytes.push_back(0x00);
        m_acc = 0;
        m_n = 0;
    }
    Bytes m_bytes;
    std::uint8_t m_acc = 0;
    int m_n = 0;
};

inline int Category(int v) {
    int a = v < 0 ? -v : v;
    int c = 0;
    while (a) {
        ++c;
        a >>= 1;
    }
    return c;
}

// One DC-only block with the tables of DhtDc/DhtAc.
inline void PutBlock(BitWriter& w, int diff) {
    const int c = Category(diff);
    w.Put(static_cast<std::uint32_t>(c), 4);
    if (c) w.Put(static_cast<std::uint32_t>(diff > 0 ? diff : diff + (1 << c) - 1), c);
    w.Put(0b110, 3);  // end of block
}

// Entropy-coded data for MCUs of one block per component; dc[m][c] is the
// DC value of component c in MCU m. With a restart interval, a marker RSTn
// follows every `interval` MCUs (numbers from `restartNumbers` when given)
// and the predictions start again from 0. `componentOf`, when given, names
// the component of each block of an MCU (blocks of one component share a
// prediction): {0, 0, 0, 1, 2} for luminance 3 x 1 with chroma 1 x 1.
inline Bytes EntropyData(const std::vector<std::vector<int>>& dc, int interval = 0,
                         const std::vector<int>& restartNumbers = {}, const std::vector<int>& componentOf = {}) {
    BitWriter w;
    std::vector<int> prediction(dc.empty() ? 0 : dc[0].size(), 0);
    auto predictor = [&](std::size_t block) -> int& {
        return prediction[block < componentOf.size() ? static_cast<std::size_t>(componentOf[block]) : block];
    };
    int restarts = 0;
    for (std::size_t m = 0; m < dc.size(); ++m) {
        if (interval > 0 && m > 0 && m % static_cast<std::size_t>(interval) == 0) {
            w.Flush();
            const int n = restarts < static_cast<int>(restartNumbers.size()) ? restartNumbers[restarts]
                                                                              : (restarts & 7);
            ++restarts;
            w.bytes().push_back(0xFF);
            w.bytes().push_back(static_cast<std::uint8_t>(0xD0 + n));
            for (int& p : prediction) p = 0;
        }
        for (std::size_t b = 0; b < dc[m].size(); ++b) {
            PutBlock(w, dc[m][b] - predictor(b));
            predictor(b) = dc[m][b];
        }
    }
    w.Flush();
    return w.bytes();
}

// A greyscale file of one block per MCU with the given DC values.
inline Bytes GreyFile(int width, int height, const std::vector<int>& dc, int interval = 0,
                      const std::vector<int>& restartNumbers = {}) {
    Bytes f = {0xFF, 0xD8};
    Append(f, App0(14));
    Append(f, Dqt(0, 0));
    Append(f, Sof(0xC0, width, height, {{1, 0x11, 0}}));
    Append(f, DhtDc());
    Append(f, DhtAc());
    if (interval > 0) Append(f, Dri(interval));
    Append(f, Sos({{1, 0x00}}));
    std::vector<std::vector<int>> mcus;
    for (int v : dc) mcus.push_back({v});
    Append(f, EntropyData(mcus, interval, restartNumbers));
    Append(f, {0xFF, 0xD9});
    return f;
}

// The sample a DC-only block with coefficient `dc` (quantiser 1) gives.
inline int DcOnlySample(int dc) {
    auto div = [](std::int64_t v) { return static_cast<int>(v / 16384); };
    return div(static_cast<std::int64_t>(div(static_cast<std::int64_t>(dc) * 5792)) * 5792) + 128;
}

inline std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The picture a decode hands out as a packed DIB, and its result.
struct Decoded {
    int result = -1;
    bool picture = false;
    int width = 0;
    int height = 0;
    int stride = 0;
    Bytes dib;  // info header + bottom-up rows

    std::array<int, 3> Rgb(int x, int y) const {
        const std::size_t at = 40 + static_cast<std::size_t>(height - 1 - y) * stride + 3 * x;
        return {dib[at + 2], dib[at + 1], dib[at]};
    }
    int Grey(int x, int y) const { return Rgb(x, y)[0]; }
};

inline Decoded Decode(const Bytes& file) {
    Decoded d;
    PackedDib packed;
    d.result = DecodeJpeg(ByteSpan(file.data(), file.size()), nullptr, nullptr, nullptr, 0, nullptr,
                          &packed);
    d.picture = !packed.empty();
    if (d.picture) {
        const BitmapInfoHeader h = BitmapInfoHeader::Read(packed.bytes.data());
        d.width = h.biWidth;
        d.height = h.biHeight;
        d.stride = (3 * d.width + 3) & ~3;
        d.dib = packed.bytes;
    }
    return d;
}

}  // namespace peekar::jpegtest
