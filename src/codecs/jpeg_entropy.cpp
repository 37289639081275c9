// Entropy decoding of the first scan: one code per pass, bytes taken one at
// a time as the bit buffer runs low, restart markers recognised where they
// are expected, blocks stored dequantised and drawn MCU by MCU.
#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_mcu_draw.h"
#include "codecs/jpeg_mcu_pipeline.h"

namespace peekar {

namespace {

constexpr int kReportRestart = 1;
constexpr int kReportEnd = 2;

inline std::uint32_t LowMask(int count) {
    return count >= 32 ? ~0u : (1u << count) - 1;
}

// The bits at and above position `count`. The buffer is 32 bits wide but
// may count more on the last pass before result 12: the bits shifted out of
// it read as 0.
inline std::uint32_t BitsAbove(std::uint32_t bits, int count) {
    return count >= 32 ? 0 : bits >> count;
}

// EXTEND: the signed value of s bits.
inline std::int32_t Extend(int s, std::uint32_t v) {
    if (s == 0) return 0;
    if (s == 16) return 32768;
    if (v & (1u << (s - 1))) return static_cast<std::int32_t>(v);
    return static_cast<std::int32_t>(v) - (1 << s) + 1;
}

// Sets a block's 64 coefficients to 0. A block whose mask is empty holds
// nothing else already; with a few columns only they are cleared, else the
// whole block at once.
inline void ClearBlock(std::int32_t* block, unsigned columnMask) {
    if (columnMask == 0) return;
    if ((columnMask & (columnMask - 1)) == 0) {
        const int u = __builtin_ctz(columnMask);
        for (int v = 0; v < 8; ++v) block[v * 8 + u] = 0;
        return;
    }
    std::memset(block, 0, 64 * sizeof(std::int32_t));
}

// For each zig-zag position its natural index (bits 0-7) and its column's
// bit in the column masks (bits 8-15).
struct ZigZagAndColumns {
    std::uint16_t at[64];
    ZigZagAndColumns() {
        for (int k = 0; k < 64; ++k) {
            at[k] = static_cast<std::uint16_t>(kJpegZigZag[k] | ((1u << (kJpegZigZag[k] & 7)) << 8));
        }
    }
};

class EntropyDecoder {
public:
    EntropyDecoder(JpegDecoderState& s, ByteSpan data)
        : m_s(s), m_data(data.data()), m_size(data.size()) {
        m_lastComponent = s.componentCount == 3 ? 2 : 0;
        for (int t = 0; t < 4; ++t) {
            for (int k = 0; k < 64; ++k) m_quantZigZag[t][k] = s.quantTables[t][kJpegZigZag[k]];
        }
        m_drawer.Prepare(s);
        m_pipeline = JpegMcuPipeline::Create(m_drawer, s);
        SelectBlock();
    }

    int Run();

private:
    std::uint8_t Next() {
        const std::uint8_t b = m_pos < m_size ? m_data[m_pos] : 0;
        ++m_pos;
        return b;
    }
    std::uint8_t Peek() const { return m_pos < m_size ? m_data[m_pos] : 0; }

    // One byte of entropy-coded data; reports restarts and the end marker.
    std::uint8_t ReadByte(int& report) {
        if (m_pos < m_size) {
            const std::uint8_t b = m_data[m_pos];
            if (b != 0xFF && m_s.lastByte != 0xFF) {
                ++m_pos;
                m_s.lastByte = b;
                return b;
            }
        }
        return ReadByteSlow(report);
    }
    std::uint8_t ReadByteSlow(int& report);

    // Takes the s-bit value that follows a code, reading more bytes when the
    // buffer holds fewer than s bits (their reports are not acted on).
    std::int32_t ReadValue(int s) {
        if (m_count < s) {
            for (int n = (s - m_count + 7) / 8; n > 0; --n) {
                int ignored = 0;
                m_bits = (m_bits << 8) | ReadByte(ignored);
                m_count += 8;
            }
        }
        m_count -= s;
        const std::uint32_t v = s == 0 ? 0 : BitsAbove(m_bits, m_count);
        m_bits &= LowMask(m_count);
        return Extend(s, v);
    }

    HuffmanMatch DecodeCurrent() const {
        return m_s.dcDone ? DecodeCode(*m_ac, m_bits, m_count) : DecodeCode(*m_dc, m_bits, m_count);
    }

    void SelectBlock() {
        JpegComponentArea& c = m_s.components[m_s.currentComponent];
        m_component = &c;
        if (m_pipeline) {
            m_block = m_pipeline->Block(m_s.currentComponent, m_s.currentBlock);
            m_mask = m_pipeline->Mask(m_s.currentComponent, m_s.currentBlock);
        } else {
            m_block = c.coefficients.data() + 64 * m_s.currentBlock;
            m_mask = c.columnMask.data() + m_s.currentBlock;
        }
        m_quant = m_s.quantTables[c.quantSelector & 3];
        m_quantZ = m_quantZigZag[c.quantSelector & 3];
        m_dc = &m_s.dcTables[c.dcSelector & 3];
        m_ac = &m_s.acTables[c.acSelector & 3];
        m_blocksInMcu = c.h * c.v;
    }

    void StoreDc(std::int32_t value) {
        ClearBlock(m_block, *m_mask);
        m_component->dcPredictor += static_cast<std::uint32_t>(value);
        m_block[0] = static_cast<std::int32_t>(m_component->dcPredictor * m_quant[0]);
        *m_mask = 1;
        m_s.nextIndex = 1;
    }

    // Returns true when the block is complete.
    bool StoreAc(std::int32_t value, int run) {
        const int position = (run == 0 && value == 0) ? 63 : std::min(m_s.nextIndex + run, 63);
        const int z = kJpegZigZag[position];
        m_block[z] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * m_quant[z]);
        if (value != 0) *m_mask |= static_cast<std::uint8_t>(1u << (z & 7));
        m_s.nextIndex = position + 1;
        return m_s.nextIndex > 63;
    }

    void Store(bool dc, std::int32_t value, int run) {
        if (dc) {
            StoreDc(value);
        } else {
            StoreAc(value, run);
        }
    }

    // After a complete block: the next block, component or MCU. Returns true
    // when the picture is complete.
    bool FinishBlock();
    // Draws the current MCU (or hands it to the drawing thread) and moves to
    // the next position. Returns true when the picture is complete.
    bool DrawMcu() {
        if (!m_pipeline) return m_drawer.DrawMcu(m_s);
        m_pipeline->McuDone(m_s.mcuX, m_s.mcuY);
        return JpegMcuDrawer::NextMcu(m_s);
    }
    void RestartStep();

    JpegDecoderState& m_s;
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::uint32_t m_bits = 0;
    int m_count = 0;
    int m_lastComponent = 0;

    JpegComponentArea* m_component = nullptr;
    std::int32_t* m_block = nullptr;
    std::uint8_t* m_mask = nullptr;
    const std::uint16_t* m_quant = nullptr;
    const std::uint16_t* m_quantZ = nullptr;  // the same in zig-zag order
    std::uint16_t m_quantZigZag[4][64];
    ZigZagAndColumns m_zigZag;
    const CHuffmanDcTable* m_dc = nullptr;
    const CHuffmanAcTable* m_ac = nullptr;
    int m_blocksInMcu = 1;

    JpegMcuDrawer m_drawer;
    std::unique_ptr<JpegMcuPipeline> m_pipeline;  // drawing on a second thread, when there is one
    bool m_cancelled = false;

public:
    // Every MCU reported drawn is drawn, and handed out where the rows are
    // handed out, when this returns.
    void FinishDrawing() {
        if (m_pipeline) m_pipeline->Finish();
        if (!m_cancelled) m_drawer.FinishRows();
    }
    bool cancelled() const { return m_cancelled; }
};

std::uint8_t EntropyDecoder::ReadByteSlow(int& report) {
    std::uint8_t b = Next();
    if (m_s.lastByte == 0xFF) {
        if (b == 0x00) {
            // A stuffed zero: the byte after it is data, whatever its value.
            b = Next();
        } else if (b == 0xD9) {
            report |= kReportEnd;
            m_s.lastByte = b;
            return b;
        }
    }
    if (b == 0xFF && m_s.restartInterval > 0 && Peek() == 0xD0 + m_s.expectedRestart &&
        m_s.mcusSinceRestart >= m_s.restartInterval - 2) {
        Next();
        b = Next();
        m_s.expectedRestart = (m_s.expectedRestart + 1) & 7;
        m_s.mcusSinceRestart = 0;
        report |= kReportRestart;
    }
    m_s.lastByte = b;
    return b;
}

bool EntropyDecoder::FinishBlock() {
    bool complete = false;
    if (++m_s.currentBlock >= m_blocksInMcu) {
        m_s.currentBlock = 0;
        if (++m_s.currentComponent > m_lastComponent) {
            complete = DrawMcu();
            ++m_s.mcusSinceRestart;
            m_s.currentComponent = 0;
            // A new MCU row: the place to stop when the caller asks.
            if (m_s.mcuX == 0 && DecodeCancelled(m_s.target.cancel)) {
                m_cancelled = true;
                complete = true;
            }
        }
    }
    m_s.nextIndex = 0;
    m_s.dcDone = false;
    SelectBlock();
    return complete;
}

void EntropyDecoder::RestartStep() {
    if (m_s.componentCount == 1 || m_s.currentComponent != 0) {
        // The last code before the marker may still be in the buffer.
        const HuffmanMatch m = DecodeCurrent();
        if (m.length != 0) {
            m_count -= m.length;
            m_bits &= LowMask(m_count);
            const bool dc = !m_s.dcDone;
            const int s = dc ? std::min(m.symbol, 16) : (m.symbol & 15);
            std::int32_t value;
            if (m_count >= s) {
                value = ReadValue(s);
            } else {
                // Fewer bits than the value needs: the missing ones read as 0.
                const std::uint32_t v = (m_bits << (s - m_count)) & LowMask(s);
                m_bits = 0;
                m_count = 0;
                value = Extend(s, v);
            }
            Store(dc, value, dc ? 0 : m.symbol >> 4);
        }
        if (m_s.nextIndex != 0) {
            StoreAc(0, 0);
            // The blocks after this one hold what the previous MCU left.
            if (m_pipeline) {
                const int blocks = m_component->h * m_component->v;
                if (m_s.currentBlock + 1 < blocks) {
                    m_pipeline->KeepPreviousFrom(m_s.currentComponent, m_s.currentBlock + 1);
                } else if (m_s.currentComponent < m_lastComponent) {
                    m_pipeline->KeepPreviousFrom(m_s.currentComponent + 1, 0);
                }
            }
            DrawMcu();
        }
    }
    for (JpegComponentArea& c : m_s.components) c.dcPredictor = 0;
    m_bits = 0;
    m_count = 0;
    m_s.currentComponent = 0;
    m_s.currentBlock = 0;
    m_s.nextIndex = 0;
    m_s.dcDone = false;
    SelectBlock();
}

// The same steps as the members above, with the state the loop touches for
// every code kept in locals (stores into the coefficient blocks could
// otherwise alias it); the members are brought up to date around the rare
// steps: special bytes, restarts and finished blocks.
//
// Where the coming bytes hold no 0xFF and the data does not end soon, the
// passes run on a 64-bit buffer filled up to eight bytes at a time (the
// fast stretch below). There no byte can report anything, every code that
// matches is at most 16 bits long, and a pass reads bytes only as its rules
// say; so the byte-wise buffer, its count and the read position at the end
// of a stretch follow from where the last code began: the stretch leaves
// them exactly as the passes would have, and the byte-wise passes go on
// from there near markers, stuffed bytes, the end of the data and codes
// that do not match.
int EntropyDecoder::Run() {
    const std::uint8_t* const data = m_data;
    const std::size_t size = m_size;
    std::size_t pos = 0;
    std::uint32_t bits = 0;
    int count = 0;
    int lastByte = 0;
    int nextIndex = 0;
    bool dcDone = false;
    std::int32_t* block = nullptr;
    std::uint8_t* mask = nullptr;
    const std::uint16_t* quant = nullptr;
    const std::uint16_t* quantZigZag = nullptr;
    const ZigZagAndColumns& zigZag = m_zigZag;
    const CHuffmanDcTable* dc = nullptr;
    const CHuffmanAcTable* ac = nullptr;
    std::uint32_t* predictor = nullptr;

    auto loadBlock = [&] {
        nextIndex = m_s.nextIndex;
        dcDone = m_s.dcDone;
        block = m_block;
        mask = m_mask;
        quant = m_quant;
        quantZigZag = m_quantZ;
        dc = m_dc;
        ac = m_ac;
        predictor = &m_component->dcPredictor;
    };
    auto load = [&] {
        pos = m_pos;
        bits = m_bits;
        count = m_count;
        lastByte = m_s.lastByte;
        loadBlock();
    };
    auto save = [&] {
        m_pos = pos;
        m_bits = bits;
        m_count = count;
        m_s.lastByte = static_cast<std::uint8_t>(lastByte);
        m_s.nextIndex = nextIndex;
        m_s.dcDone = dcDone;
    };
    auto readByte = [&](int& report) __attribute__((always_inline)) -> std::uint32_t {
        if (pos < size) {
            const std::uint8_t b = data[pos];
            if (b != 0xFF && lastByte != 0xFF) {
                ++pos;
                lastByte = b;
                return b;
            }
        }
        save();
        const std::uint8_t b = ReadByteSlow(report);
        pos = m_pos;
        lastByte = m_s.lastByte;
        return b;
    };
    auto readValue = [&](int s) __attribute__((always_inline)) -> std::int32_t {
        if (count < s) {
            for (int n = (s - count + 7) / 8; n > 0; --n) {
                int ignored = 0;
                bits = (bits << 8) | readByte(ignored);
                count += 8;
            }
        }
        count -= s;
        const std::uint32_t v = s == 0 ? 0 : BitsAbove(bits, count);
        bits &= LowMask(count);
        return Extend(s, v);
    };
    auto storeDc = [&](std::int32_t value) __attribute__((always_inline)) {
        ClearBlock(block, *mask);
        *predictor += static_cast<std::uint32_t>(value);
        block[0] = static_cast<std::int32_t>(*predictor * quant[0]);
        *mask = 1;
        nextIndex = 1;
        dcDone = true;
    };
    // Returns true when the block is complete.
    auto storeAc = [&](std::int32_t value, int run) __attribute__((always_inline)) -> bool {
        const int position = (run == 0 && value == 0) ? 63 : std::min(nextIndex + run, 63);
        const int z = kJpegZigZag[position];
        block[z] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * quant[z]);
        if (value != 0) *mask |= static_cast<std::uint8_t>(1u << (z & 7));
        nextIndex = position + 1;
        return nextIndex > 63;
    };

    // The fast stretch: bytes [pos, limit) hold no 0xFF and limit < size.
    std::size_t nextFF = 0;  // first 0xFF at or after the last search
    bool searched = false;
    enum class Stretch { kGoOn, kComplete };
    auto fastStretch = [&](std::size_t limit) -> Stretch {
        const std::size_t pos0 = pos;
        const int count0 = count;
        // Unread bits at the top of acc, the rest of it zero.
        std::uint64_t acc = count == 0 ? 0 : static_cast<std::uint64_t>(bits) << (64 - count);
        int acount = count;
        std::size_t p = pos;
        // Lengths of the last code and of its code and value bits, as a
        // JpegAcPair; 0: no code yet.
        std::uint32_t lastPair = 0;
        Stretch outcome = Stretch::kGoOn;
        // Tops the buffer up to at least 32 bits (a code and its value),
        // eight bytes at a time where they lie before the limit. False when
        // the limit comes first.
        auto fill = [&]() __attribute__((always_inline)) -> bool {
            if (acount >= 32) return true;
            if (limit - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, data + p, 8);
                w = __builtin_bswap64(w);
                const int n = (63 - acount) >> 3;
                acc |= (w & (~0ull << (64 - 8 * n))) >> acount;
                acount += 8 * n;
                p += static_cast<std::size_t>(n);
                return true;
            }
            while (acount <= 56 && p < limit) {
                acc |= static_cast<std::uint64_t>(data[p++]) << (56 - acount);
                acount += 8;
            }
            return acount >= 32;
        };
        for (;;) {
            if (!fill()) break;
            if (!dcDone) {
                const HuffmanMatch m = DecodeCode(*dc, static_cast<std::uint32_t>(acc >> 48), 16);
                if (m.length == 0) break;
                const int sz = std::min(m.symbol, 16);
                const std::uint64_t rest = acc << m.length;
                const std::uint32_t v = static_cast<std::uint32_t>((rest >> 1) >> (63 - sz));
                storeDc(Extend(sz, v));
                acc = rest << sz;
                acount -= m.length + sz;
                lastPair = JpegAcPair::Make(0, 0, m.length, m.length + sz);
                continue;
            }
            // The block's AC codes, with its position and column mask in
            // registers. Positions only grow within a block, which was
            // cleared at its DC, so a zero value needs no store.
            const std::uint32_t* const pairs = ac->m_pairs;
            const std::uint16_t* const quantZ = quantZigZag;
            int k = nextIndex;
            unsigned columns = *mask;
            bool complete = false;
            bool stop = false;
            for (;;) {
                if (!fill()) {
                    stop = true;
                    break;
                }
                std::uint32_t pair = pairs[acc >> (64 - kJpegFastBits)];
                if (pair == 0) {
                    const HuffmanMatch m = DecodeCode(*ac, static_cast<std::uint32_t>(acc >> 48), 16);
                    if (m.length == 0) {
                        stop = true;
                        break;
                    }
                    const int sz = m.symbol & 15;
                    const std::uint32_t v =
                        static_cast<std::uint32_t>(((acc << m.length) >> 1) >> (63 - sz));
                    pair = JpegAcPair::Make(Extend(sz, v), m.symbol >> 4, m.length, m.length + sz);
                }
                lastPair = pair;
                const int total = static_cast<int>(pair & 63);
                acc <<= total;
                acount -= total;
                const std::int32_t value = JpegAcPair::Value(pair);
                const int run = JpegAcPair::Run(pair);
                if (value == 0) {
                    if (run == 0) {
                        complete = true;  // end of block: position 63 is already 0
                        break;
                    }
                    k = std::min(k + run, 63) + 1;  // a run of zeros, nothing to store
                } else {
                    k = std::min(k + run, 63);
                    const unsigned at = zigZag.at[k];
                    block[at & 0xFF] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * quantZ[k]);
                    columns |= at >> 8;
                    ++k;
                }
                if (k > 63) {
                    complete = true;
                    break;
                }
            }
            *mask = static_cast<std::uint8_t>(columns);
            nextIndex = complete ? 64 : k;
            if (stop) break;
            save();
            const bool pictureComplete = FinishBlock();
            loadBlock();
            if (pictureComplete) {
                outcome = Stretch::kComplete;
                break;
            }
        }
        // Where the byte-wise passes would stand: before each code they
        // hold at least 8 bits and at least the code's length, after it at
        // least its value's bits, reading whole bytes only when short. The
        // last code decides how far they read.
        const int frontier = count0 + 8 * static_cast<int>(p - pos0);
        const int consumed = frontier - acount;
        auto roundUp = [&](int need) {
            return need <= count0 ? count0 : count0 + ((need - count0 + 7) & ~7);
        };
        int read = count0;
        if (lastPair != 0) {
            const int start = consumed - JpegAcPair::TotalLength(lastPair);
            read = std::max(roundUp(start + std::max(8, JpegAcPair::CodeLength(lastPair))), roundUp(consumed));
        }
        pos = pos0 + static_cast<std::size_t>((read - count0) / 8);
        count = read - consumed;
        bits = count == 0 ? 0 : static_cast<std::uint32_t>(acc >> (64 - count));
        if (pos != pos0) lastByte = data[pos - 1];
        return outcome;
    };

    load();
    bool noCode = false;
    bool endSeen = false;
    int result = kJpegOk;
    while (pos < size && !endSeen && result == kJpegOk) {
        if (!noCode && lastByte != 0xFF && count <= 24) {
            if (!searched || nextFF < pos) {
                const void* ff = std::memchr(data + pos, 0xFF, size - pos);
                nextFF = ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data) : size;
                searched = true;
            }
            const std::size_t limit = std::min(nextFF, size - 1);
            // After a stretch one byte-wise pass always follows: it takes
            // the code the stretch stopped at (or finds that none matches).
            if (limit > pos && limit - pos >= 16 && fastStretch(limit) == Stretch::kComplete) break;
        }
        // Too many bits without a code: this pass still runs (it reads its
        // byte, and a restart it meets still draws the MCU), then the loop
        // ends.
        if (count > 24) result = kJpegNoCode;
        if (count < 8 || noCode) {
            int report = 0;
            const std::uint32_t b = readByte(report);
            if (report != 0) {
                if (report & kReportRestart) {
                    save();
                    RestartStep();
                    load();
                }
                if (report & kReportEnd) endSeen = true;
            }
            bits = (bits << 8) | b;
            count += 8;
        }
        const HuffmanMatch m = dcDone ? DecodeCode(*ac, bits, count) : DecodeCode(*dc, bits, count);
        if (m.length == 0) {
            noCode = true;
            continue;
        }
        noCode = false;
        count -= m.length;
        bits &= LowMask(count);
        if (!dcDone) {
            storeDc(readValue(std::min(m.symbol, 16)));
            continue;
        }
        const int run = m.symbol >> 4;
        const std::int32_t value = readValue(m.symbol & 15);
        if (storeAc(value, run)) {
            save();
            const bool complete = FinishBlock();
            load();
            if (complete) break;
        }
    }
    save();
    return result;
}

}  // namespace

int DecodeEntropyData(JpegDecoderState& s, ByteSpan data) {
    auto decoder = std::make_unique<EntropyDecoder>(s, data);
    const int result = decoder->Run();
    decoder->FinishDrawing();
    return decoder->cancelled() ? kDecodeCancelled : result;
}

}  // namespace peekar
