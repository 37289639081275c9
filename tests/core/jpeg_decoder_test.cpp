// The JPEG decoder on files built byte by byte: every result code, what is
// drawn when a decode fails halfway, the colour conversion and sample fetch,
// restart markers, stuffed bytes and cut-off data.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_idct.h"
#include "jpeg_test_builder.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

using namespace jpegtest;

Bytes Head() {
    Bytes f = {0xFF, 0xD8};
    Append(f, App0(14));
    return f;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes f;
    for (const Bytes& p : parts) Append(f, p);
    return f;
}

const Bytes kTail = {0xFF, 0xD9};

// A valid 16 x 8 grey file with two blocks, with one part swapped.
struct Parts {
    Bytes app0 = App0(14);
    Bytes dqt = Dqt(0, 0);
    Bytes sof = Sof(0xC0, 16, 8, {{1, 0x11, 0}});
    Bytes dht = Join({DhtDc(), DhtAc()});
    Bytes sos = Sos({{1, 0x00}});
    Bytes data = EntropyData({{100}, {-50}});

    Bytes File() const { return Join({{0xFF, 0xD8}, app0, dqt, sof, dht, sos, data, kTail}); }
};

TEST(JpegDecoder, ResultCodes) {
    struct Case {
        const char* name;
        Bytes file;
        int result;
        bool picture;
    };
    const Bytes valid = Parts().File();
    auto with = [](auto change) {
        Parts p;
        change(p);
        return p.File();
    };
    const Case cases[] = {
        {"valid", Parts().File(), 0, true},
        {"nine bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I'}, 4, false},
        {"no start marker", {0xFF, 0xD9, 0xFF, 0xE0, 0, 16, 0, 0, 0, 0, 0, 0}, 4, false},
        {"APP0 of 9 data bytes", with([](Parts& p) { p.app0 = App0(9); }), 4, false},
        {"APP0 of 10 data bytes", with([](Parts& p) { p.app0 = App0(10); }), 0, true},
        {"DQT precision 2", with([](Parts& p) { p.dqt = Segment(0xDB, {0x20, 1}); }), 6, false},
        {"DQT id 4", with([](Parts& p) { p.dqt = Dqt(0, 4); }), 7, false},
        {"16-bit DQT", with([](Parts& p) { p.dqt = Dqt(1, 0, 1); }), 0, true},
        {"frame of 8 data bytes", with([](Parts& p) { p.sof = Segment(0xC0, {8, 0, 8, 0, 16, 1, 1, 0x11}); }), 8, false},
        {"two components", with([](Parts& p) { p.sof = Sof(0xC0, 16, 8, {{1, 0x11, 0}, {2, 0x11, 0}}); }), 8, true},
        {"ids R G B", with([](Parts& p) { p.sof = Sof(0xC0, 16, 8, {{82, 0x11, 0}, {71, 0x11, 0}, {66, 0x11, 0}}); }), 8, true},
        {"SOF1", with([](Parts& p) { p.sof = Sof(0xC1, 16, 8, {{1, 0x11, 0}}); }), 0, true},
        {"SOF2 progressive", with([](Parts& p) { p.sof = Sof(0xC2, 16, 8, {{1, 0x11, 0}}); }), 11, false},
        {"SOF3 lossless", with([](Parts& p) { p.sof = Sof(0xC3, 16, 8, {{1, 0x11, 0}}); }), 11, false},
        {"SOF5", with([](Parts& p) { p.sof = Sof(0xC5, 16, 8, {{1, 0x11, 0}}); }), 11, false},
        {"SOF6", with([](Parts& p) { p.sof = Sof(0xC6, 16, 8, {{1, 0x11, 0}}); }), 11, false},
        {"SOF7", with([](Parts& p) { p.sof = Sof(0xC7, 16, 8, {{1, 0x11, 0}}); }), 11, false},
        // Arithmetic coding: the frame is skipped, so nothing is ready at the scan.
        {"SOF9 arithmetic", with([](Parts& p) { p.sof = Sof(0xC9, 16, 8, {{1, 0x11, 0}}); }), 4, false},
        {"DHT class 2", with([](Parts& p) { p.dht = Join({DhtDc(0x20), DhtAc()}); }), 9, true},
        {"DHT AC id 4", with([](Parts& p) { p.dht = Join({DhtDc(), DhtAc(0x14)}); }), 9, true},
        {"no AC table", with([](Parts& p) { p.dht = DhtDc(); }), 4, true},
        {"DC table 3 selected", with([](Parts& p) { p.dht = Join({DhtDc(0x03), DhtAc()}); p.sos = Sos({{1, 0x30}}); }), 4, true},
        {"DC table 2 selected", with([](Parts& p) { p.dht = Join({DhtDc(0x02), DhtAc()}); p.sos = Sos({{1, 0x20}}); }), 0, true},
        {"Ss 1", with([](Parts& p) { p.sos = Sos({{1, 0x00}}, 1, 63, 0); }), 1, true},
        {"Se 62", with([](Parts& p) { p.sos = Sos({{1, 0x00}}, 0, 62, 0); }), 1, true},
        {"Ah/Al 1", with([](Parts& p) { p.sos = Sos({{1, 0x00}}, 0, 63, 1); }), 1, true},
        {"65535 x 65535", with([](Parts& p) { p.sof = Sof(0xC0, 65535, 65535, {{1, 0x11, 0}}); }), 3, false},
        {"cut inside the tables", Bytes(valid.begin(), valid.begin() + 60), 0, false},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(c.file);
        EXPECT_EQ(d.result, c.result) << c.name;
        EXPECT_EQ(d.picture, c.picture) << c.name;
    }
}

TEST(JpegDecoder, FailedFrameStillGivesABlackPicture) {
    Parts p;
    p.sof = Sof(0xC0, 16, 8, {{82, 0x11, 0}, {71, 0x11, 0}, {66, 0x11, 0}});
    const Decoded d = Decode(p.File());
    ASSERT_TRUE(d.picture);
    EXPECT_EQ(d.width, 16);
    EXPECT_EQ(d.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(d.Rgb(x, y), (std::array<int, 3>{0, 0, 0}));
}

TEST(JpegDecoder, GreyBlocksFollowTheIntegerTransformAndClamp) {
    // DC values giving samples inside the range, above 255 and below 0.
    const std::vector<int> dc = {0, 100, -50, 1016, 1376, 300, -1184, -1024, 7};
    const Bytes file = GreyFile(8 * static_cast<int>(dc.size()), 8, dc);
    const Decoded d = Decode(file);
    ASSERT_EQ(d.result, 0);
    for (std::size_t b = 0; b < dc.size(); ++b) {
        const int expected = Clamp(DcOnlySample(dc[b]));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const auto rgb = d.Rgb(8 * static_cast<int>(b) + x, y);
                ASSERT_EQ(rgb, (std::array<int, 3>{expected, expected, expected})) << "block " << b;
            }
        }
    }
    EXPECT_EQ(Clamp(DcOnlySample(1376)), 255);   // sample 299: white
    EXPECT_EQ(Clamp(DcOnlySample(-1184)), 0);    // sample -20: black
}

// Three components, one block each per MCU, DC values per MCU.
Bytes ColourFile(int width, int height, const std::vector<std::vector<int>>& dc, int firstId = 1,
                 int ySampling = 0x11) {
    Bytes f = Head();
    Append(f, Dqt(0, 0));
    Append(f, Sof(0xC0, width, height,
                  {{firstId, ySampling, 0}, {firstId + 1, 0x11, 0}, {firstId + 2, 0x11, 0}}));
    Append(f, DhtDc());
    Append(f, DhtAc());
    Append(f, Sos({{firstId, 0x00}, {firstId + 1, 0x00}, {firstId + 2, 0x00}}));
    Append(f, EntropyData(dc));
    Append(f, kTail);
    return f;
}

std::array<int, 3> ExpectedColour(int yDc, int cbDc, int crDc) {
    const int y = DcOnlySample(yDc);
    const int cb = DcOnlySample(cbDc) - 128;
    const int cr = DcOnlySample(crDc) - 128;
    return {Clamp(y + 23394 * cr / 16384), Clamp(y - (5638 * cb + 11697 * cr) / 16384),
            Clamp(y + 28190 * cb / 16384)};
}

TEST(JpegDecoder, ColourConversionUsesItsOwnFactors) {
    const std::vector<std::vector<int>> dc = {
        {0, 400, -400}, {200, -300, 300}, {-100, 250, 10}, {50, 0, 0}, {1000, 1000, -1000}};
    const Decoded d = Decode(ColourFile(8 * static_cast<int>(dc.size()), 8, dc));
    ASSERT_EQ(d.result, 0);
    for (std::size_t m = 0; m < dc.size(); ++m) {
        EXPECT_EQ(d.Rgb(8 * static_cast<int>(m) + 3, 4), ExpectedColour(dc[m][0], dc[m][1], dc[m][2]))
            << "MCU " << m;
    }
    // Cr' = 50 gives R = Y + 71 with these factors (Y + 70 with 1.402).
    EXPECT_EQ(ExpectedColour(0, 0, 400)[0] - DcOnlySample(0), 23394 * (DcOnlySample(400) - 128) / 16384);
}

TEST(JpegDecoder, ZeroBasedComponentIdsDecodeLikeOneBased) {
    const std::vector<std::vector<int>> dc = {{100, -200, 300}, {-40, 60, -80}};
    const Decoded one = Decode(ColourFile(16, 8, dc, 1));
    const Decoded zero = Decode(ColourFile(16, 8, dc, 0));
    ASSERT_EQ(one.result, 0);
    ASSERT_EQ(zero.result, 0);
    EXPECT_EQ(one.dib, zero.dib);
}

TEST(JpegDecoder, FourTwoZeroMcuSpreadsChromaOverSixteenPixels) {
    // Y 2x2, Cb and Cr 1x1: each MCU is Y0 Y1 Y2 Y3 Cb Cr.
    Bytes f = Head();
    Append(f, Dqt(0, 0));
    Append(f, Sof(0xC0, 32, 16, {{1, 0x22, 0}, {2, 0x11, 0}, {3, 0x11, 0}}));
    Append(f, DhtDc());
    Append(f, DhtAc());
    Append(f, Sos({{1, 0x00}, {2, 0x00}, {3, 0x00}}));
    const std::vector<std::array<int, 6>> mcus = {{10, 200, -300, 400, 160, -240},
                                                  {-500, 0, 80, -80, -320, 96}};
    BitWriter w;
    std::array<int, 3> prediction = {0, 0, 0};
    for (const auto& m : mcus) {
        for (int i = 0; i < 6; ++i) {
            const int c = i < 4 ? 0 : i - 3;
            PutBlock(w, m[i] - prediction[c]);
            prediction[c] = m[i];
        }
    }
    w.Flush();
    Append(f, w.bytes());
    Append(f, kTail);
    const Decoded d = Decode(f);
    ASSERT_EQ(d.result, 0);
    for (int m = 0; m < 2; ++m) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int block = (y / 8) * 2 + x / 8;
                ASSERT_EQ(d.Rgb(16 * m + x, y), ExpectedColour(mcus[m][block], mcus[m][4], mcus[m][5]))
                    << "MCU " << m << " x " << x << " y " << y;
            }
        }
    }
}

TEST(JpegDecoder, StuffedZeroBeforeD9IsDataNotTheEnd) {
    // These DC values make the data hold FF 00 D9 where a pass starts with
    // an empty buffer and takes the D9 as the first byte of the next code:
    // only FF directly followed by D9 ends the data, so every block after
    // it must still be decoded.
    const std::vector<int> dc = {-12, -2197, -2197, 898, -1406, 1653, 1639, 5644, 2574, 2574, 2560, 119};
    const Bytes file = GreyFile(8 * static_cast<int>(dc.size()), 8, dc);
    bool found = false;
    for (std::size_t i = 0; i + 2 < file.size() - 2; ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0x00 && file[i + 2] == 0xD9) found = true;
    }
    ASSERT_TRUE(found) << "the data must hold FF 00 D9";
    const Decoded d = Decode(file);
    ASSERT_EQ(d.result, 0);
    for (std::size_t b = 0; b < dc.size(); ++b) {
        EXPECT_EQ(d.Grey(8 * static_cast<int>(b) + 4, 4), Clamp(DcOnlySample(dc[b]))) << "block " << b;
    }
}

TEST(JpegDecoder, RestartMarkersResetPredictionsInSequenceOnly) {
    std::vector<int> dc;
    for (int i = 0; i < 12; ++i) dc.push_back(i * 90 - 500);
    const int width = 8 * static_cast<int>(dc.size());

    const Decoded good = Decode(GreyFile(width, 8, dc, 4));
    ASSERT_EQ(good.result, 0);
    for (std::size_t b = 0; b < dc.size(); ++b) {
        EXPECT_EQ(good.Grey(8 * static_cast<int>(b), 0), Clamp(DcOnlySample(dc[b]))) << "block " << b;
    }

    // The second marker is RST5 where RST1 is expected: it is read as data,
    // so blocks up to it decode as before and the later ones do not.
    const Decoded wrong = Decode(GreyFile(width, 8, dc, 4, {0, 5}));
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(wrong.Grey(8 * b, 0), good.Grey(8 * b, 0)) << "block " << b;
    }
    bool differs = false;
    for (int b = 8; b < 12; ++b) differs |= wrong.Grey(8 * b, 0) != good.Grey(8 * b, 0);
    EXPECT_TRUE(differs);
}

TEST(JpegDecoder, PictureIsCompleteOnceTheRowPositionPassesTheHeight) {
    // 33 x 65, Y 3x1 with chroma 1x1: MCUs of 24 x 8, two to a row, nine
    // rows. With a restart interval of 1 and the last byte of every MCU
    // holding part of a code before Cr's end of block, each marker is read
    // while Cr is still open, so the restart step draws the MCU before it.
    // A marker after the last MCU thus carries the row position past the
    // height without the report being acted on; the next MCU, drawn in the
    // ordinary way at x 0, must end the decode although its row does not
    // wrap. The bytes after it hold no code: decoding on would give 12.
    const std::vector<int> components = {0, 0, 0, 1, 2};
    std::vector<std::vector<int>> dc;
    for (int m = 0; m < 18; ++m) dc.push_back({200 + m, -300 + 3 * m, 50 - m, 20 + (m & 7), -30 + (m & 7)});
    auto file = [&](int interval, const Bytes& afterTheMcus) {
        Bytes f = Head();
        Append(f, Dqt(0, 0));
        Append(f, Sof(0xC0, 33, 65, {{1, 0x31, 0}, {2, 0x11, 0}, {3, 0x11, 0}}));
        Append(f, DhtDc());
        Append(f, DhtAc());
        if (interval > 0) Append(f, Dri(interval));
        Append(f, Sos({{1, 0x00}, {2, 0x00}, {3, 0x00}}));
        Append(f, EntropyData(dc, interval, {}, components));
        Append(f, afterTheMcus);
        Append(f, kTail);
        return f;
    };
    // RST1 follows the eighteenth MCU (the 17 markers before it end with RST0).
    Bytes overrun = {0xFF, 0xD1};
    Append(overrun, EntropyData({{7, 8, 9, 10, 11}}, 0, {}, components));
    Append(overrun, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});

    const Decoded plain = Decode(file(0, {}));
    ASSERT_EQ(plain.result, 0);
    ASSERT_EQ(plain.width, 33);
    ASSERT_EQ(plain.height, 65);
    const struct {
        const char* what;
        int interval;
        Bytes after;
    } cases[] = {
        {"restart after every MCU", 1, {}},
        {"a marker and an MCU past the last row", 1, overrun},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(file(c.interval, c.after));
        EXPECT_EQ(d.result, 0) << c.what;
        EXPECT_EQ(d.dib, plain.dib) << c.what;
    }
}

TEST(JpegDecoder, CutOffDataLeavesTheRestBlack) {
    // 4 x 4 blocks, 8 x 8 each; the data stops after about half of them.
    std::vector<int> dc(16, 400);
    const Bytes whole = GreyFile(32, 32, dc);
    const Decoded full = Decode(whole);
    ASSERT_EQ(full.result, 0);
    Bytes cut(whole.begin(), whole.end() - 2 - 4);  // no end marker, last bytes gone
    const Decoded d = Decode(cut);
    ASSERT_EQ(d.result, 0);
    ASSERT_TRUE(d.picture);
    EXPECT_EQ(d.Grey(0, 0), Clamp(DcOnlySample(400)));
    EXPECT_EQ(d.Rgb(31, 31), (std::array<int, 3>{0, 0, 0}));
}

TEST(JpegDecoder, HugeFrameIsRefusedBeforeAnyAllocation) {
    Parts p;
    p.sof = Sof(0xC0, 65535, 65535, {{1, 0x11, 0}});
    PackedDib packed;
    const Bytes f = p.File();
    EXPECT_EQ(DecodeJpeg(ByteSpan(f.data(), f.size()), nullptr, nullptr, nullptr, 1, nullptr, &packed), 3);
    EXPECT_TRUE(packed.empty());
}

TEST(JpegDecoder, SegmentsRunningPastTheEndEndTheWalk) {
    // Every prefix of the valid 16 x 8 file, whose 176 bytes are: SOI 0-1,
    // APP0 2-19, DQT 20-88, SOF0 89-101, DHT 102-159 (DC, then AC), SOS
    // 160-169, the data of the two blocks 170-173, EOI 174-175. A segment
    // that runs past the end ends the walk with what was read so far: no
    // error, and a black picture once the frame header was read. A block is
    // drawn once a byte follows the one holding its last bit (a pass takes a
    // new byte whenever fewer than 8 bits are buffered, and the data's end
    // ends decoding): block 0 needs 3 data bytes, block 1 the end marker's
    // first byte. The sanitizer build also checks that no prefix is read
    // past its end.
    const Bytes valid = Parts().File();
    ASSERT_EQ(valid.size(), 176u);
    const int black = 0;
    const int first = Clamp(DcOnlySample(100));
    const int second = Clamp(DcOnlySample(-50));
    struct Cut {
        const char* where;
        std::size_t from, to;  // prefix lengths [from, to)
        int result;
        bool picture;
        int block0, block1;  // grey level of every pixel of each block
    };
    const Cut cuts[] = {
        {"fewer than 10 bytes", 0, 10, 4, false, 0, 0},
        {"in APP0 or DQT", 10, 89, 0, false, 0, 0},
        {"in the frame header", 89, 102, 0, false, 0, 0},
        {"in the Huffman tables", 102, 160, 0, true, black, black},
        {"in the scan header", 160, 170, 0, true, black, black},
        {"before the byte after block 0", 170, 173, 0, true, black, black},
        {"before the end marker", 173, 175, 0, true, first, black},
        {"in or after the end marker", 175, 177, 0, true, first, second},
    };
    for (const Cut& c : cuts) {
        for (std::size_t n = c.from; n < c.to; ++n) {
            const Bytes prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
            const Decoded d = Decode(prefix);
            ASSERT_EQ(d.result, c.result) << c.where << ", " << n << " bytes";
            ASSERT_EQ(d.picture, c.picture) << c.where << ", " << n << " bytes";
            if (!c.picture) continue;
            ASSERT_EQ(d.width, 16);
            ASSERT_EQ(d.height, 8);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const int grey = x < 8 ? c.block0 : c.block1;
                    ASSERT_EQ(d.Rgb(x, y), (std::array<int, 3>{grey, grey, grey}))
                        << c.where << ", " << n << " bytes, pixel " << x << "," << y;
                }
            }
        }
    }
    Bytes longLength = Head();
    Append(longLength, {0xFF, 0xE1, 0xFF, 0xFF, 1, 2, 3});
    const Decoded d = Decode(longLength);
    EXPECT_EQ(d.result, 0);
    EXPECT_FALSE(d.picture);
}

TEST(JpegDecoder, CosineTableIsTheTruncatedScaledCosine) {
    // Every entry against the formula, evaluated here in double precision.
    const JpegCosineTable& t = CosineTable();
    for (int k = 0; k < 8; ++k) {
        for (int n = 0; n < 8; ++n) {
            const double c = 0.196349540875;
            const auto expected = k == 0 ? static_cast<std::int32_t>(16384.0 / std::sqrt(8.0))
                                         : static_cast<std::int32_t>(16384.0 * std::cos((2 * n + 1) * k * c) / 2);
            EXPECT_EQ(t[k][n], expected) << "k " << k << " n " << n;
        }
    }
    EXPECT_EQ(t[0][0], 5792);
    EXPECT_EQ(t[1][3], 1598);
    EXPECT_EQ(t[6][1], -7568);
}

TEST(JpegDecoder, FastInverseDctsGiveExactlyTheDirectProduct) {
    // Typical coefficients, sparse blocks, blocks with only low frequencies
    // or only frequencies 0 and 1 (the shortened butterflies), DC-only blocks, empty blocks, and values
    // far outside what files produce (the sums wrap the same way in all).
    std::mt19937 rng(99);
    const int blocks = 9000;
    std::vector<std::int32_t> coefficients(64 * blocks);
    std::vector<std::uint8_t> masks(blocks);
    for (int b = 0; b < blocks; ++b) {
        const int kind = b % 9;
        unsigned mask = 0;
        for (int i = 0; i < 64; ++i) {
            const int u = i & 7;
            const int v = i >> 3;
            std::int32_t value = 0;
            switch (kind) {
                case 0: value = static_cast<std::int32_t>(rng() % 2048) - 1024; break;
                case 1: value = rng() % 8 == 0 ? static_cast<std::int32_t>(rng() % 2048) - 1024 : 0; break;
                case 2: value = rng() % 8 == 0 ? static_cast<std::int32_t>(rng()) : 0; break;
                case 3: value = (u < 4 && v < 4) ? static_cast<std::int32_t>(rng() % 512) - 256 : 0; break;
                case 4: value = i == 0 ? static_cast<std::int32_t>(rng()) : 0; break;
                case 5: value = (v < 4 && rng() % 2) ? static_cast<std::int32_t>(rng() % 4096) - 2048 : 0; break;
                // Only frequencies 0 and 1 along one direction or both,
                // with ordinary and with huge values.
                case 6: value = (u < 2 && v < 2) ? static_cast<std::int32_t>(rng() % 2048) - 1024 : 0; break;
                case 7: value = u < 2 ? static_cast<std::int32_t>(rng()) : 0; break;
                default: value = (v < 2 && rng() % 2) ? static_cast<std::int32_t>(rng() % 4096) - 2048 : 0; break;
            }
            coefficients[64 * b + i] = value;
            if (value != 0) mask |= 1u << u;
        }
        // Now and then a mask that claims more columns than hold values.
        if (b % 7 == 0) mask |= 1u << (rng() % 8);
        masks[b] = static_cast<std::uint8_t>(mask);
    }
    std::vector<std::int32_t> reference(64 * blocks), fast(64 * blocks), portable(64 * blocks);
    for (int b = 0; b < blocks; ++b) InverseDctReference(&coefficients[64 * b], &reference[64 * b]);
    InverseDctBlocks(coefficients.data(), masks.data(), blocks, fast.data());
    InverseDctBlocksPortable(coefficients.data(), masks.data(), blocks, portable.data());
    for (int b = 0; b < blocks; ++b) {
        const auto at = [&](const std::vector<std::int32_t>& v) {
            return std::vector<std::int32_t>(v.begin() + 64 * b, v.begin() + 64 * (b + 1));
        };
        ASSERT_EQ(at(portable), at(reference)) << "block " << b;
        ASSERT_EQ(at(fast), at(reference)) << "block " << b;
    }
    // A block with only a DC of 8 x 100: every sample DcOnlySample(800).
    std::vector<std::int32_t> dc(64, 0), out(64);
    dc[0] = 800;
    const std::uint8_t one = 1;
    InverseDctBlocks(dc.data(), &one, 1, out.data());
    for (int v : out) EXPECT_EQ(v, DcOnlySample(800));
}

TEST(JpegDecoder, ReadJpegFileReportsUnreadableFiles) {
    EXPECT_EQ(ReadJpegFile("/nonexistent/peekar.jpg", nullptr, nullptr, nullptr, 0, nullptr, nullptr), 2);
    EXPECT_EQ(ReadJpegFile("/", nullptr, nullptr, nullptr, 0, nullptr, nullptr), 2);
}

}  // namespace
}  // namespace peekar
