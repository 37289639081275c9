// The JPEG decoder on real files: the small files of tests/data/jpeg give
// their result and exactly the pixels they always gave (the arithmetic is
// fixed to the bit, so any change of an output byte is a fault), and every
// file of the shared corpus decodes or fails with its listed result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/jpeg_file.h"
#include "codecs/jpeg_mcu_draw.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

struct FixtureCase {
    const char* file;
    int result;
    std::uint64_t hash;  // of the 24-bit PackedDib; 0: no picture
};

const FixtureCase kFixtures[] = {
    {"testorig.jpg", 0, 0xbe78505c5e20b79bull},
    {"peacock.s1x1-444.jpeg", 0, 0x34746e41f7ea112full},
    {"peacock.s-very-weird.jpeg", 0, 0x46d6711394fb01eeull},
    {"peacock.grayscale.jpeg", 0, 0xed0ab55a5432d452ull},
    {"peacock.progressive.jpeg", 11, 0},
    {"testorig-restart-every-3-mcus.jpg", 0, 0xe18713670350fda4ull},
    {"testorig-crop-17x13-420.jpg", 0, 0x68e9cbe8c38f6a3bull},
    {"testorig-q2-16bit-qtables.jpg", 0, 0x3f992205b21b8867ull},
    {"truncated-half-scan.jpg", 0, 0x25a513463629e39eull},
};

// A regression lock, not a check of correctness: the hashes were recorded
// from this decoder's own output, since no other decoder has its
// arithmetic. They say that the pixels did not change, so any work on the
// decoder's speed must leave them as they are; that the pixels are right is
// shown by the tests that build files with known values
// (jpeg_decoder_test) and by the comparisons with djpeg within its error
// (tests/tool/jpeg_peers.sh, a PSNR bound).
void ExpectFixturePixels() {
    for (const FixtureCase& c : kFixtures) {
        const std::string path = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/" + c.file;
        PackedDib packed;
        const int result = ReadJpegFile(path, nullptr, nullptr, nullptr, 0, nullptr, &packed);
        EXPECT_EQ(result, c.result) << c.file;
        EXPECT_EQ(packed.empty() ? 0 : Fnv1a(packed.bytes), c.hash) << c.file << std::hex << " 0x"
                                                                   << Fnv1a(packed.bytes);
    }
}

TEST(JpegFiles, FixturesKeepTheirRecordedPixels) { ExpectFixturePixels(); }

TEST(JpegFiles, PortableDrawingGivesTheSamePixels) {
    // The drawing loops without vector instructions (as on processors
    // without them) give the same bytes.
    AllowJpegVectorDrawing(false);
    ExpectFixturePixels();
    AllowJpegVectorDrawing(true);
}

TEST(JpegFiles, ReducedPictureIsEightBitWithZeroColourCounts) {
    const std::string path = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/testorig.jpg";
    PackedDib packed;
    ASSERT_EQ(ReadJpegFile(path, nullptr, nullptr, nullptr, 1, nullptr, &packed), 0);
    ASSERT_GE(packed.bytes.size(), 1064u);
    const BitmapInfoHeader h = BitmapInfoHeader::Read(packed.bytes.data());
    EXPECT_EQ(h.biWidth, 227);
    EXPECT_EQ(h.biHeight, 149);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);
    EXPECT_EQ(packed.bytes.size(), 1064u + 228u * 149u);
}

TEST(JpegFiles, ViewerOutputsAreMadeFromTheSamePixels) {
    const std::string path = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/peacock.s1x1-444.jpeg";
    DeviceContext dc;
    Raster bitmap;
    Palette palette;
    PackedDib packed;
    ASSERT_EQ(ReadJpegFile(path, &dc, &bitmap, &palette, 0, nullptr, &packed), 0);
    ASSERT_EQ(bitmap.width, 100);
    ASSERT_EQ(bitmap.height, 75);
    const int stride = (3 * 100 + 3) & ~3;
    for (int y : {0, 37, 74}) {
        for (int x : {0, 50, 99}) {
            const std::size_t at = 40 + static_cast<std::size_t>(74 - y) * stride + 3 * x;
            const std::uint32_t expected = 0xFF000000u | (packed.bytes[at + 2] << 16) |
                                           (packed.bytes[at + 1] << 8) | packed.bytes[at];
            EXPECT_EQ(bitmap.at(x, y), expected) << x << "," << y;
        }
    }
}

TEST(JpegFiles, CorpusFilesGiveTheirListedResults) {
    const std::filesystem::path corpus = std::filesystem::path(PEEKAR_CORPUS_DIR) / "jpeg";
    if (!std::filesystem::is_directory(corpus)) {
        GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << corpus;
    }
    std::ifstream list(std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/corpus-expected.txt");
    ASSERT_TRUE(list.good());
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int expected = -1;
        std::string file;
        fields >> expected >> file;
        const std::filesystem::path path = corpus / file;
        if (!std::filesystem::exists(path)) continue;
        const std::vector<std::uint8_t> bytes = ReadAll(path.string());
        for (int reduce : {0, 1}) {
            PackedDib packed;
            const int result =
                DecodeJpeg(ByteSpan(bytes.data(), bytes.size()), nullptr, nullptr, nullptr, reduce, nullptr, &packed);
            EXPECT_EQ(result, expected) << file << " reduce " << reduce;
        }
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace peekar
