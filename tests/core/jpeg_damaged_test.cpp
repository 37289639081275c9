// The JPEG decoder on damaged and unusual files built byte by byte: tables
// whose contents run past their segment, entropy data that starts with
// 0xFF, the last pass before "no code" (result 12) and restart markers that
// come too early. Each file's expected pixels follow from the decoding rules
// worked through by hand in the comments.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "codecs/jpeg_file.h"
#include "codecs/jpeg_mcu_draw.h"
#include "codecs/jpeg_mcu_pipeline.h"
#include "codecs/size_budget.h"
#include "jpeg_test_builder.h"

namespace peekar {
namespace {

using namespace jpegtest;

const Bytes kTail = {0xFF, 0xD9};

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes r = a;
    Append(r, b);
    return r;
}

// A grey file of one block per MCU from its parts; `data` is the
// entropy-coded data.
Bytes GreyFileOf(int width, const Bytes& dqt, const Bytes& dht, const Bytes& data, int interval = 0) {
    Bytes f = {0xFF, 0xD8};
    Append(f, App0(14));
    Append(f, dqt);
    Append(f, Sof(0xC0, width, 8, {{1, 0x11, 0}}));
    Append(f, dht);
    if (interval > 0) Append(f, Dri(interval));
    Append(f, Sos({{1, 0x00}}));
    Append(f, data);
    Append(f, kTail);
    return f;
}

// A segment without its last `cut` bytes, its length saying so: what the
// contents still need comes from whatever follows it in the file.
Bytes Shortened(Bytes segment, int cut) {
    const int length = ((segment[2] << 8) | segment[3]) - cut;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    segment.resize(segment.size() - static_cast<std::size_t>(cut));
    return segment;
}

void ExpectGreyBlocks(const Decoded& d, const std::vector<int>& samples) {
    ASSERT_TRUE(d.picture);
    for (std::size_t b = 0; b < samples.size(); ++b) {
        for (int y = 0; y < 8; y += 7) {
            for (int x = 0; x < 8; x += 7) {
                EXPECT_EQ(d.Grey(8 * static_cast<int>(b) + x, y), samples[b]) << "block " << b;
            }
        }
    }
}

TEST(JpegDamaged, HuffmanTableTakesSymbolsPastItsSegmentFromTheFollowingBytes) {
    // DhtDc's 13 codes of 4 bits, declared one symbol short: its last
    // symbol (code 1100) is the next byte, 0xFF of the AC table's marker.
    // That AC segment still starts where the short length ends, so both
    // tables are defined. Code 1100 then means 16 value bits: EXTEND gives
    // 32768, which is white.
    const Bytes dht = Concat(Shortened(DhtDc(), 1), DhtAc());
    ASSERT_EQ(dht[4 + 17 + 12], 0xFF);
    const std::vector<int> dc = {300, -200, 50};
    BitWriter w;
    int prediction = 0;
    for (int v : dc) {
        PutBlock(w, v - prediction);
        prediction = v;
    }
    w.Put(0b1100, 4);
    w.Put(0x1234, 16);
    w.Put(0b110, 3);
    w.Flush();
    const Decoded d = Decode(GreyFileOf(32, Dqt(0, 0), dht, w.bytes()));
    EXPECT_EQ(d.result, 0);
    ExpectGreyBlocks(d, {Clamp(DcOnlySample(300)), Clamp(DcOnlySample(-200)), Clamp(DcOnlySample(50)),
                         Clamp(DcOnlySample(50 + 32768))});
    EXPECT_EQ(Clamp(DcOnlySample(50 + 32768)), 255);
}

TEST(JpegDamaged, QuantisationTableTakesValuesPastItsSegmentFromTheFollowingBytes) {
    // A DQT segment that declares only its Pq/Tq byte: its 64 values are the
    // 64 bytes that follow, the first (the DC quantiser) being 0xFF of the
    // frame header's marker. The frame header is still read where the
    // declared length ends.
    Bytes dqt = {0xFF, 0xDB, 0x00, 0x03, 0x00};
    const std::vector<int> dc = {1, -2, 3};
    const Bytes data = EntropyData({{1}, {-2}, {3}});
    const Decoded d = Decode(GreyFileOf(24, dqt, Concat(DhtDc(), DhtAc()), data));
    EXPECT_EQ(d.result, 0);
    ExpectGreyBlocks(d, {Clamp(DcOnlySample(255)), Clamp(DcOnlySample(-510)), Clamp(DcOnlySample(765))});
    EXPECT_NE(Clamp(DcOnlySample(255)), 128);  // an all-zero table would give 128
}

TEST(JpegDamaged, LastPassBeforeNoCodeStillRunsItsRestart) {
    // Restart interval 1. Block 0: DC category 4 (code 0100) with value bits
    // 1010: +10, one byte 0x4A. Then 0xE0: its top bits 111 match no AC code
    // (nor does anything they start), so passes add 0x00 bytes: the buffer
    // holds 8, 16, 24, then 32 bits. The pass that finds more than 24 bits
    // is the last one; what its byte is decides the rest.
    struct Case {
        const char* name;
        Bytes data;
        int result;
        std::vector<int> samples;  // blocks 0 and 1
    };
    const int ten = Clamp(DcOnlySample(10));
    const Case cases[] = {
        // The last pass meets RST0: the restart step ends block 0 and draws
        // it; the pass then decodes the DC of block 1 from 0x4A, and the
        // loop ends with block 1 undrawn.
        {"restart in the last pass", {0x4A, 0xE0, 0x00, 0x00, 0x00, 0xFF, 0xD0, 0x4A, 0x00}, 12, {ten, 0}},
        // No marker: nothing is drawn.
        {"no restart", {0x4A, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4A, 0x00}, 12, {0, 0}},
        // The marker one byte earlier (24 bits buffered) is an ordinary
        // restart: block 0 drawn, block 1 decoded (+10 again, EOB 110).
        {"restart before the limit", {0x4A, 0xE0, 0x00, 0x00, 0xFF, 0xD0, 0x4A, 0xDF}, 0, {ten, ten}},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(GreyFileOf(16, Dqt(0, 0), Concat(DhtDc(), DhtAc()), c.data, 1));
        EXPECT_EQ(d.result, c.result) << c.name;
        SCOPED_TRACE(c.name);
        ExpectGreyBlocks(d, c.samples);
    }
}

TEST(JpegDamaged, RestartMarkerTooEarlyIsReadAsData) {
    // A marker after every MCU. Block 0 (DC +100: code 0111 and 7 value
    // bits, end of block 110, two 1-bits of padding) takes two bytes, and
    // the pass that reads the marker's FF comes while the end of block is
    // still in the buffer: 0 MCUs are complete then. That is not too early
    // for an interval of 1 or 2 (0 >= interval - 2), so every marker is a
    // restart. With 3 or 4 it is: FF D0 are read as data, the end of block
    // completes block 0, the 1-bits that follow match no DC code, and the
    // decode ends with result 12 after block 0.
    const std::vector<int> dc = {100, -60, 40, 80, -20, 0};
    std::vector<std::vector<int>> mcus;
    for (int v : dc) mcus.push_back({v});
    const Bytes data = EntropyData(mcus, 1);
    std::vector<int> all;
    for (int v : dc) all.push_back(Clamp(DcOnlySample(v)));
    for (int interval = 1; interval <= 4; ++interval) {
        SCOPED_TRACE(interval);
        const Decoded d = Decode(GreyFileOf(48, Dqt(0, 0), Concat(DhtDc(), DhtAc()), data, interval));
        if (interval <= 2) {
            EXPECT_EQ(d.result, 0);
            ExpectGreyBlocks(d, all);
        } else {
            EXPECT_EQ(d.result, 12);
            ExpectGreyBlocks(d, {all[0], 0, 0, 0, 0, 0});
        }
    }
}

TEST(JpegDamaged, EntropyDataMayBeginWithFF) {
    // A DC table with one code of each length 1..9 (0, 10, 110, ...,
    // 11111110 for categories 0..7, then 111111110 for category 11, as in
    // the usual luminance table) and a first block of -1024 (black): its
    // code and value bits begin with eight 1-bits, so the data begins FF 00.
    Bytes dcTable = {0x00, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 11}) dcTable.push_back(static_cast<std::uint8_t>(c));
    const Bytes dht = Concat(Segment(0xC4, dcTable), DhtAc());

    struct Case {
        const char* name;
        int interval;
    };
    for (const Case c : {Case{"no restarts", 0}, Case{"restart interval 1", 1}}) {
        SCOPED_TRACE(c.name);
        // Differences -1024, 0, 1124 (categories 11, 0, 11), or with a
        // restart before each MCU -1024, -1024, 100 (11, 11, 7).
        BitWriter w;
        const std::vector<int> dc = {-1024, -1024, 100};
        int prediction = 0;
        for (std::size_t m = 0; m < dc.size(); ++m) {
            if (c.interval > 0 && m > 0) {
                w.Flush();
                w.bytes().push_back(0xFF);
                w.bytes().push_back(static_cast<std::uint8_t>(0xD0 + (m - 1) % 8));
                prediction = 0;
            }
            const int diff = dc[m] - prediction;
            const int category = Category(diff);
            static const int kLength[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 9};
            static const int kCode[12] = {0, 2, 6, 14, 30, 62, 126, 254, 0, 0, 0, 510};
            ASSERT_NE(kLength[category], 0) << diff;
            w.Put(static_cast<std::uint32_t>(kCode[category]), kLength[category]);
            if (category) {
                w.Put(static_cast<std::uint32_t>(diff > 0 ? diff : diff + (1 << category) - 1), category);
            }
            w.Put(0b110, 3);
            prediction = dc[m];
        }
        w.Flush();
        ASSERT_EQ(w.bytes()[0], 0xFF);
        ASSERT_EQ(w.bytes()[1], 0x00);
        const Decoded d = Decode(GreyFileOf(24, Dqt(0, 0), dht, w.bytes(), c.interval));
        EXPECT_EQ(d.result, 0);
        std::vector<int> samples;
        for (int v : dc) samples.push_back(Clamp(DcOnlySample(v)));
        ExpectGreyBlocks(d, samples);
    }
}

TEST(JpegDamaged, PictureOverTheBudgetIsRefusedBeforeAnyAllocation) {
    // With a 1 MiB budget the device bitmap (4 bytes a pixel) of 1024 x 256
    // fits and that of 1024 x 257 does not: result 3 and no picture at all.
    const ScopedPictureBudget budget(1024 * 1024);
    struct Case {
        int height;
        int result;
        bool picture;
    };
    for (const Case c : {Case{256, 0, true}, Case{257, 3, false}}) {
        Bytes f = {0xFF, 0xD8};
        Append(f, App0(14));
        Append(f, Dqt(0, 0));
        Append(f, Sof(0xC0, 1024, c.height, {{1, 0x11, 0}}));
        Append(f, Concat(DhtDc(), DhtAc()));
        Append(f, Sos({{1, 0x00}}));
        Append(f, EntropyData({{100}}));
        Append(f, kTail);
        const Decoded d = Decode(f);
        EXPECT_EQ(d.result, c.result) << c.height;
        EXPECT_EQ(d.picture, c.picture) << c.height;
        if (d.picture) {
            EXPECT_EQ(d.Grey(0, 0), Clamp(DcOnlySample(100)));
        }
    }
}


// A colour file of DC-only blocks: `sampling` is Y's factors (chroma 1x1),
// every MCU's blocks take DC values from a simple pattern, and a restart
// marker follows every `interval` MCUs.
Bytes ColourFileOf(int width, int height, int sampling, int interval) {
    const int h = sampling >> 4;
    const int v = sampling & 15;
    const int mcus = ((width + 8 * h - 1) / (8 * h)) * ((height + 8 * v - 1) / (8 * v));
    BitWriter w;
    int prediction[3] = {0, 0, 0};
    int restarts = 0;
    for (int m = 0; m < mcus; ++m) {
        if (interval > 0 && m > 0 && m % interval == 0) {
            w.Flush();
            w.bytes().push_back(0xFF);
            w.bytes().push_back(static_cast<std::uint8_t>(0xD0 + (restarts++ & 7)));
            for (int& p : prediction) p = 0;
        }
        for (int c = 0; c < 3; ++c) {
            for (int b = 0; b < (c == 0 ? h * v : 1); ++b) {
                const int dc = ((m * 37 + b * 101 + c * 53) % 1200) - 600;
                PutBlock(w, dc - prediction[c]);
                prediction[c] = dc;
            }
        }
    }
    w.Flush();
    Bytes f = {0xFF, 0xD8};
    Append(f, App0(14));
    Append(f, Dqt(0, 0));
    Append(f, Sof(0xC0, width, height, {{1, sampling, 0}, {2, 0x11, 0}, {3, 0x11, 0}}));
    Append(f, Concat(DhtDc(), DhtAc()));
    if (interval > 0) Append(f, Dri(interval));
    Append(f, Sos({{1, 0x00}, {2, 0x00}, {3, 0x00}}));
    Append(f, w.bytes());
    Append(f, kTail);
    return f;
}

TEST(JpegDamaged, DrawingThreadDrawsWhatTheDecoderDraws) {
    // Pictures large enough for the second thread (some with partial MCUs
    // at the edges), whole, cut short and with bytes changed at random:
    // restarts then come in the middle of MCUs, which are drawn with blocks
    // the previous MCU left. Decoded with and without the thread, and with
    // and without vector drawing, results and pixels must be the same.
    struct Layout {
        int sampling;
        int interval;
        int width;
        int height;
    };
    std::mt19937 rng(2024);
    int damagedDiffering = 0;
    for (const Layout layout : {Layout{0x11, 7, 640, 480}, Layout{0x22, 3, 634, 477}, Layout{0x21, 1, 627, 480}}) {
        const Bytes whole = ColourFileOf(layout.width, layout.height, layout.sampling, layout.interval);
        std::vector<Bytes> files = {whole, Bytes(whole.begin(), whole.begin() + whole.size() / 2)};
        for (int k = 0; k < 12; ++k) {
            Bytes damaged = whole;
            for (int n = 0; n < 40; ++n) {
                damaged[200 + rng() % (damaged.size() - 202)] = static_cast<std::uint8_t>(rng());
            }
            files.push_back(damaged);
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            AllowJpegDrawingThread(false);
            const Decoded alone = Decode(files[i]);
            AllowJpegVectorDrawing(false);
            const Decoded portable = Decode(files[i]);
            AllowJpegVectorDrawing(true);
            AllowJpegDrawingThread(true);
            const Decoded threaded = Decode(files[i]);
            EXPECT_EQ(threaded.result, alone.result) << layout.sampling << " file " << i;
            EXPECT_TRUE(threaded.dib == alone.dib) << layout.sampling << " file " << i;
            // The drawing loops without vector instructions, too.
            EXPECT_TRUE(portable.dib == alone.dib) << layout.sampling << " file " << i;
            if (i >= 2 && alone.dib != Decode(whole).dib) ++damagedDiffering;
        }
    }
    AllowJpegDrawingThread(true);
    EXPECT_GT(damagedDiffering, 20);  // the damage did change the pictures
}

}  // namespace
}  // namespace peekar
