// Animated cursors: frames against the expected pictures shipped with a
// real cursor, and damaged or hostile chunk layouts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "icon_test_files.h"
#include "codecs/ani_reader.h"
#include "codecs/icon_image.h"

namespace fs = std::filesystem;
using namespace peekar;
using namespace peekar::icon_test;

namespace {

// Three tests feed ANI bytes to ReadAnimatedCursor, taken from disk or put together by Parts and
// MakeAni, then check the step count, the step rates or the drawn pixels. The two tests of damaged
// input use invert.ico under kData as their good frame. The picture test reads kCorpus instead and
// is skipped when that folder is absent.
const std::string kData = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/";
const std::string kCorpus = PEEKAR_CORPUS_DIR;

// A file that cannot be opened gives an empty vector, not an error, because the iterator is then
// at its end from the start.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The 32 x 32 size has to match the pixel loops of the picture test. The top byte is forced to FF,
// so the background is opaque whatever rgb holds.
Raster Filled(std::uint32_t rgb) {
    return Raster{32, 32, RasterPixels(32 * 32, 0xFF000000u | rgb)};
}

// frames and steps are only what the header states. They are set apart from the number of icons so
// that a case can make the header lie. seq and rates are raw chunk contents, not lists of numbers.
AniParts Parts(std::uint32_t frames, std::uint32_t steps, std::uint32_t rate,
               std::vector<Bytes> icons, Bytes seq = {}, Bytes rates = {},
               bool withHeader = true, bool withFrames = true) {
    AniParts p;
    p.frames = frames;
    p.steps = steps;
    p.rate = rate;
    p.icons = std::move(icons);
    p.seq = std::move(seq);
    p.rates = std::move(rates);
    p.withHeader = withHeader;
    p.withFrames = withFrames;
    return p;
}

TEST(AniReader, KimageformatsFramesMatchTheirExpectedPictures) {
    const std::string dir = kCorpus + "/ico/ani/kimageformats/";
    if (!fs::exists(dir + "test.ani")) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no convert";
    const IconPtr icon = ReadAnimatedCursor(ReadFile(dir + "test.ani"));
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->StepCount(), 4);  // 'seq ' 0 1 2 1
    // The process id keeps two runs at the same time from overwriting each other's picture.
    const fs::path tmp = fs::temp_directory_path() / ("peekar_ani_test_" + std::to_string(::getpid()) + ".ppm");
    // The expected pictures are numbered from 1 and frames from 0, so the sequence 0 1 2 1 becomes
    // 1 2 3 2. The last step shows frame 1 again, which is test_2.png.
    const int pictureOfStep[] = {1, 2, 3, 2};
    for (int step = 0; step < 4; ++step) {
        // Two backgrounds are needed to check transparency: a pixel wrongly drawn as opaque white
        // would go unseen on white but shows on black.
        for (const std::uint32_t bg : {0xFFFFFFu, 0u}) {
            const std::string cmd = "convert '" + dir + "test_" +
                                    std::to_string(pictureOfStep[step]) + ".png' -background " +
                                    (bg ? "white" : "black") + " -flatten -depth 8 'ppm:" +
                                    tmp.string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            const Bytes ppm = ReadFile(tmp.string());
            ASSERT_GE(ppm.size(), 32u * 32 * 3);
            // The text header of a PPM varies in length, so the pixels are taken as the last 32 *
            // 32 * 3 = 3072 bytes. The size check before this keeps the subtraction from going
            // below zero.
            const std::uint8_t* px = ppm.data() + ppm.size() - 32 * 32 * 3;
            Raster r = Filled(bg);
            ASSERT_TRUE(DrawIconEx(r, 0, 0, *icon, step));
            int worst = 0;
            // PPM stores red, green, blue, while a raster pixel is 0xAARRGGBB. The shift 16 - 8 *
            // c gives 16, 8 and 0 for these three.
            for (int i = 0; i < 32 * 32; ++i)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(static_cast<int>(px[i * 3 + c]) -
                                                     static_cast<int>((r.pixels[static_cast<std::size_t>(i)] >> (16 - 8 * c)) & 0xFF)));
            // One level of difference is allowed, since two programs may round a blend
            // differently.
            EXPECT_LE(worst, 1) << "step " << step << " on " << (bg ? "white" : "black");
        }
    }
    fs::remove(tmp);
}

TEST(AniReader, HostileHeadersAndChunks) {
    const Bytes icon = ReadFile(kData + "invert.ico");
    ASSERT_FALSE(icon.empty());
    // An icon file whose one image claims 60000 x 60000 pixels of 32 bits.
    Bytes giant = Words({0x00010000, 0x00000001, 0, 0, 22});
    // Six bytes of directory header and one 16-byte entry make 22, so the image starts at 22. The
    // entry begins at 6, which puts its size field at 14 and its offset field at 18.
    giant.resize(22);
    giant[4] = 1;
    PutLe32(giant.data() + 14, 40);  // bytes in the image
    PutLe32(giant.data() + 18, 22);  // where it starts
    // An icon's bitmap header states twice the height, for the colour rows and the mask rows,
    // hence 120000 for 60000. The word 0x00200001 is 1 plane and 32 bits. No pixels follow.
    const Bytes header = Words({40, 60000, 120000, 0x00200001, 0, 0, 0, 0, 0, 0});
    giant.insert(giant.end(), header.begin(), header.end());
    // A steps value of -1 means that the reader must return null. Otherwise rates holds one
    // expected value for each step.
    struct Case { const char* what; AniParts parts; int steps; std::vector<std::uint32_t> rates; };
    // In the sequence 1 0 9 1 with two frames, 9 names no frame, so two steps remain. With a
    // single rate of 9 for three steps, the other two fall back to the header's 4, giving 9 4 4.
    const std::vector<Case> cases = {
        {"header claims a billion frames", Parts(1000000000, 1000000000, 7, {icon, icon}), 2, {7, 7}},
        {"sequence with a frame past the last ends there",
         Parts(2, 4, 3, {icon, icon}, Words({1, 0, 9, 1})), 2, {3, 3}},
        {"sequence longer than the header's steps",
         Parts(2, 2, 3, {icon, icon}, Words({1, 0, 1, 0})), 2, {3, 3}},
        {"rates shorter than the steps",
         Parts(2, 3, 4, {icon, icon}, Words({0, 1, 0}), Words({9})), 3, {9, 4, 4}},
        {"no header", Parts(2, 2, 1, {icon, icon}, {}, {}, false), -1, {}},
        {"no frame list", Parts(2, 2, 1, {icon, icon}, {}, {}, true, false), -1, {}},
        {"frames that are not icons", Parts(2, 2, 1, {Bytes(40, 0x55), Bytes(3, 1)}), -1, {}},
        {"header says no frames", Parts(0, 0, 1, {icon}), -1, {}},
        {"a frame claiming 60000 x 60000 pixels", Parts(1, 1, 1, {giant}), -1, {}},
        {"a giant frame beside a good one", Parts(2, 2, 1, {giant, icon}), 2, {1, 1}},
    };
    for (const Case& c : cases) {
        const IconPtr ani = ReadAnimatedCursor(MakeAni(c.parts));
        if (c.steps < 0) {
            EXPECT_EQ(ani, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(ani, nullptr) << c.what;
        EXPECT_EQ(IconStepCount(*ani), c.steps) << c.what;
        for (int s = 0; s < c.steps; ++s)
            EXPECT_EQ(IconStepRate(*ani, s), c.rates[static_cast<std::size_t>(s)]) << c.what;
        // Steps count from 0, so c.steps is the first index past the end and drawing it must be
        // refused.
        Raster r = Filled(0);
        EXPECT_FALSE(DrawIconEx(r, 0, 0, *ani, c.steps)) << c.what;
    }
}

TEST(AniReader, ChunkSizesThatLieAreSurvived) {
    const Bytes icon = ReadFile(kData + "invert.ico");
    const AniParts parts = Parts(2, 2, 5, {icon, icon});
    Bytes good = MakeAni(parts);
    // A leading LIST INFO chunk that states 2 bytes more than it holds: the
    // reader finds "anih" again just after it.
    Bytes info = RiffChunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 2, 0, 0, 0, 'x', 0}, 16);
    // The chunk goes in after the 12 bytes of RIFF tag, size and form type. It holds 14 bytes but
    // states 16, so following its size would land two bytes inside the "anih" tag.
    Bytes shifted(good.begin(), good.begin() + 12);
    shifted.insert(shifted.end(), info.begin(), info.end());
    shifted.insert(shifted.end(), good.begin() + 12, good.end());
    // The RIFF size leaves out its own 8 bytes of tag and size. It is brought up to date so that
    // the LIST size stays the one false value added.
    PutLe32(shifted.data() + 4, static_cast<std::uint32_t>(shifted.size() - 8));
    const IconPtr ani = ReadAnimatedCursor(shifted);
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(IconStepCount(*ani), 2);

    // Cut anywhere, or with every chunk size set huge: no crash, no over-read.
    for (std::size_t n = 0; n < good.size(); n += 5) (void)ReadAnimatedCursor(ByteSpan(good.data(), n));
    Bytes huge = good;
    // With data starting at 20 or later, adding 0xFFFFFFF0 in 32 bits would wrap round: 20 becomes
    // 4. The bound i + 8 keeps the size field that is overwritten inside the buffer.
    for (std::size_t i = 12; i + 8 <= huge.size(); ++i) {
        if (huge[i] == 'i' && huge[i + 1] == 'c' && huge[i + 2] == 'o' && huge[i + 3] == 'n')
            PutLe32(huge.data() + i + 4, 0xFFFFFFF0u);
    }
    const IconPtr cut = ReadAnimatedCursor(huge);
    ASSERT_NE(cut, nullptr);  // the first frame still reads: its data runs to the end
    // The first frame's data now takes in the second frame's chunk, so one step is left although
    // the header states two.
    EXPECT_EQ(IconStepCount(*cut), 1);
}

}  // namespace
