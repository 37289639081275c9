// Extracted icons against the same images rendered by icotool and
// ImageMagick, on white and on black; drawing of masks, inverting pixels
// and alpha; animated cursor steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/icon_extract.h"
#include "codecs/icon_image.h"
#include "codecs/icon_reader.h"

namespace fs = std::filesystem;
using namespace peekar;

namespace {

const std::string kData = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/";
const std::string kCorpus = PEEKAR_CORPUS_DIR;

Raster Filled(std::uint32_t rgb) {
    return Raster{kIconSize, kIconSize,
                  RasterPixels(kIconSize * kIconSize, 0xFF000000u | rgb)};
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads a binary PPM (P6, maxval 255) of 32 x 32.
bool ReadPpm(const std::string& path, std::vector<std::uint32_t>& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w != kIconSize || h != kIconSize || max != 255) return false;
    out.resize(static_cast<std::size_t>(w) * h);
    for (std::uint32_t& p : out) {
        unsigned char rgb[3];
        if (!in.read(reinterpret_cast<char*>(rgb), 3)) return false;
        p = (static_cast<std::uint32_t>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
    }
    return true;
}

int MaxDifference(const Raster& ours, const std::vector<std::uint32_t>& peer, int& worstPixel) {
    int worst = 0;
    worstPixel = -1;
    for (std::size_t i = 0; i < peer.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = std::abs(static_cast<int>((ours.pixels[i] >> shift) & 0xFF) -
                                   static_cast<int>((peer[i] >> shift) & 0xFF));
            if (d > worst) {
                worst = d;
                worstPixel = static_cast<int>(i);
            }
        }
    }
    return worst;
}

struct PeerCase {
    const char* file;    // under the corpus ico/ folder
    int entry;           // icotool's index of the image the system picks for 32 x 32
    const char* resize;  // how the peer brings it to 32 x 32 ("" when it is 32 x 32)
    int tolerance;       // largest channel difference allowed
    bool magickOnly = false;  // icotool extracts the wrong image of this file
};

TEST(IconExtract, CorpusIconsMatchIcotoolAndImageMagick) {
    if (!fs::exists(kCorpus + "/ico")) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    if (!HaveTool("icotool") || !HaveTool("convert")) GTEST_SKIP() << "icotool or convert missing";
    // The closest size wins, then the depth closest to 32 bits; 1-, 4-, 8-,
    // 24- and 32-bit DIBs, PNG entries, cursors, and images that are scaled.
    const PeerCase cases[] = {
        {"ico/nsis/arrow-install.ico", 4, "", 0},        // 32 x 32 8-bit beats 4-bit
        {"ico/nsis/classic-install.ico", 2, "", 0},
        {"ico/nsis/llama-blue.ico", 1, "", 0},
        {"ico/nsis/modern-install-full.ico", 7, "", 1},  // 32-bit alpha
        {"ico/nsis/nsis-menu.ico", 2, "", 0},
        {"ico/nsis/nsis3-install.ico", 5, "", 0},
        {"ico/nsis/orange-install.ico", 8, "", 1},
        {"ico/nsis/pixel-install.ico", 3, "", 0},
        {"ico/pillow/python.ico", 2, "", 1},
        {"ico/wxwidgets/horse.ico", 1, "", 0},
        {"ico/wine-extracted/regedit.exe_14_136.ico", 6, "", 1},
        {"ico/wine-extracted/user32.dll_14_32512.ico", 5, "", 1},
        {"ico/wine-extracted/user32.dll_14_32518.ico", 5, "", 1},
        {"cur/breeze-plasma5/link.cur", 1, "", 1},
        {"cur/breeze-plasma6/default.cur", 3, "", 1, true},  // PNG entry among five sizes
        {"cur/pillow/deerstalker.cur", 1, "", 1},
        {"ico/pillow/pillow.ico", 3, "", 1, true},  // 32 x 32 DIB beside a 256 x 256 PNG
        // Images of other sizes are scaled to 32 x 32 by area.
        {"ico/pillow/black_and_white.ico", 1, "-scale 32x32!", 0},  // 1-bit, 16 x 16
        {"ico/pillow/hopper.ico", 1, "-scale 32x32!", 0},
        {"ico/pillow/hopper_256x256.ico", 1, "-scale 32x32!", 1},   // 24-bit, 256 x 256
        {"ico/wine-extracted/winecfg.exe_14_102.ico", 3, "-scale 32x32!", 2, true},  // 194 x 313 PNG
        {"ico/sdl_image/sample.ico", 1, "-scale 32x32!", 2},         // 24-bit, 23 x 42
        {"ico/wuffs/hippopotamus.regular.ico", 1, "-scale 32x32!", 2},  // 36 x 28
    };
    const fs::path tmp = fs::temp_directory_path() / ("peekar_icon_extract_test_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kCorpus + "/ico/" + c.file;
        const IconPtr icon = ExtractIcon(path, 0);
        ASSERT_NE(icon, nullptr);
        const std::string png = (tmp / "entry.png").string();
        const std::string extract = "icotool -x -i " + std::to_string(c.entry) + " -o '" + png +
                                    "' '" + path + "' 2>/dev/null";
        // icotool exits 1 over warnings about other entries: the written file
        // counts. It gives up on some files with PNG entries; ImageMagick
        // (entries numbered from 0) reads those.
        fs::remove(png);
        if (!c.magickOnly) (void)std::system(extract.c_str());
        if (!fs::exists(png)) {
            const std::string viaMagick = "convert '" + path + "[" + std::to_string(c.entry - 1) +
                                          "]' 'png32:" + png + "' 2>/dev/null";
            (void)std::system(viaMagick.c_str());
        }
        ASSERT_TRUE(fs::exists(png)) << extract;
        for (const std::uint32_t background : {0xFFFFFFu, 0x000000u}) {
            const std::string colour = background ? "white" : "black";
            const std::string ppm = (tmp / ("peer-" + colour + ".ppm")).string();
            const std::string render = "convert '" + png + "' +repage " + c.resize + " +repage -background " +
                                       colour + " -flatten -depth 8 'ppm:" + ppm + "'";
            ASSERT_EQ(std::system(render.c_str()), 0);
            std::vector<std::uint32_t> peer;
            ASSERT_TRUE(ReadPpm(ppm, peer));
            Raster ours = Filled(background);
            ASSERT_TRUE(DrawIcon(ours, 0, 0, *icon));
            int where = 0;
            EXPECT_LE(MaxDifference(ours, peer, where), c.tolerance)
                << "on " << colour << " at pixel " << where;
        }
    }
    fs::remove_all(tmp);
}

// A theme icon handed over as a PNG file is one icon, scaled to 32 x 32
// with its transparency kept.
TEST(IconExtract, PngFilesAreOneIcon) {
    if (!HaveTool("convert")) GTEST_SKIP() << "convert missing";
    const fs::path png = fs::temp_directory_path() / ("peekar_icon_theme_test_" + std::to_string(::getpid()) + ".png");
    const std::string make = "convert -size 48x48 xc:none -fill '#FF0000' -draw 'rectangle 0,0 23,47' "
                             "'png32:" + png.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    EXPECT_EQ(ExtractIconCount(png.string()), 1);
    const IconPtr icon = ExtractIcon(png.string(), 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ExtractIcon(png.string(), 1), nullptr);
    Raster r = Filled(0x0000FF);
    ASSERT_TRUE(DrawIcon(r, 0, 0, *icon));
    EXPECT_EQ(r.at(5, 5), 0xFFFF0000u);    // left half red
    EXPECT_EQ(r.at(26, 5), 0xFF0000FFu);   // right half transparent
    fs::remove(png);
}

TEST(IconDraw, MaskedPixelsKeepOrInvertWhatIsUnder) {
    const IconPtr icon = ExtractIcon(kData + "invert.ico", 0);
    ASSERT_NE(icon, nullptr);
    struct Case { std::uint32_t under; int x, y; std::uint32_t expected; const char* what; };
    const Case cases[] = {
        {0xFFFFFF, 5, 5, 0x000000, "inverting pixel on white"},
        {0x000000, 5, 5, 0xFFFFFF, "inverting pixel on black"},
        {0x123456, 5, 5, 0xEDCBA9, "inverting pixel on a colour"},
        {0x123456, 20, 5, 0x123456, "transparent pixel"},
        {0x123456, 0, 31, 0xFF0000, "opaque pixel"},
    };
    for (const Case& c : cases) {
        Raster r = Filled(c.under);
        ASSERT_TRUE(DrawIcon(r, 0, 0, *icon));
        EXPECT_EQ(r.at(c.x, c.y) & 0xFFFFFFu, c.expected) << c.what;
    }
}

TEST(IconDraw, ClipsAtTheTargetEdges) {
    const IconPtr icon = ExtractIcon(kData + "groups-pe32.exe", 3);  // solid red
    ASSERT_NE(icon, nullptr);
    Raster r{40, 20, RasterPixels(40 * 20, 0xFF0000FFu)};
    ASSERT_TRUE(DrawIcon(r, 30, -25, *icon));  // only columns 30..39, rows 0..6 covered
    EXPECT_EQ(r.at(30, 0), 0xFFFF0000u);
    EXPECT_EQ(r.at(39, 6), 0xFFFF0000u);
    EXPECT_EQ(r.at(39, 7), 0xFF0000FFu);
    EXPECT_EQ(r.at(29, 0), 0xFF0000FFu);
    ASSERT_TRUE(DrawIcon(r, -100, 100, *icon));  // wholly outside: nothing happens
}

TEST(IconDraw, DrawIconExScalesToTheAskedSize) {
    const IconPtr icon = ExtractIcon(kData + "groups-pe32.exe", 3);
    ASSERT_NE(icon, nullptr);
    Raster r{64, 64, RasterPixels(64 * 64, 0xFF000000u)};
    ASSERT_TRUE(DrawIconEx(r, 0, 0, *icon, 0, 48, 48));
    EXPECT_EQ(r.at(47, 47), 0xFFFF0000u);
    EXPECT_EQ(r.at(48, 48), 0xFF000000u);
    EXPECT_FALSE(DrawIconEx(r, 0, 0, *icon, 0, 0, 32));
}

TEST(AnimatedCursor, StepsFollowTheSequenceAndEndAfterTheLast) {
    struct Case {
        const char* file;
        std::vector<std::uint32_t> stepColours;
        std::vector<std::uint32_t> rates;
    };
    const Case cases[] = {
        {"seq.ani", {0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00, 0xFF0000}, {5, 6, 7, 8, 9}},
        {"noseq.ani", {0xFF0000, 0x00FF00}, {12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const IconPtr icon = ExtractIcon(kData + c.file, 0);
        ASSERT_NE(icon, nullptr);
        const int steps = static_cast<int>(c.stepColours.size());
        EXPECT_EQ(IconStepCount(*icon), steps);
        for (int s = 0; s < steps; ++s) {
            Raster r = Filled(0x808080);
            ASSERT_TRUE(DrawIconEx(r, 0, 0, *icon, s)) << "step " << s;
            EXPECT_EQ(r.at(16, 16) & 0xFFFFFFu, c.stepColours[static_cast<std::size_t>(s)])
                << "step " << s;
            EXPECT_EQ(IconStepRate(*icon, s), c.rates[static_cast<std::size_t>(s)]) << "step " << s;
        }
        Raster r = Filled(0x808080);
        EXPECT_FALSE(DrawIconEx(r, 0, 0, *icon, steps));
        EXPECT_EQ(r.at(16, 16) & 0xFFFFFFu, 0x808080u);  // a failed step draws nothing
        EXPECT_FALSE(DrawIconEx(r, 0, 0, *icon, -1));
        EXPECT_TRUE(DrawIcon(r, 0, 0, *icon));  // DrawIcon shows the first step
        EXPECT_EQ(r.at(16, 16) & 0xFFFFFFu, c.stepColours[0]);
    }
}

TEST(AnimatedCursor, StillIconsHaveStepZeroOnly) {
    const IconPtr icon = ExtractIcon(kData + "invert.ico", 0);
    ASSERT_NE(icon, nullptr);
    Raster r = Filled(0);
    EXPECT_EQ(IconStepCount(*icon), 1);
    EXPECT_TRUE(DrawIconEx(r, 0, 0, *icon, 0));
    EXPECT_FALSE(DrawIconEx(r, 0, 0, *icon, 1));
}

TEST(AnimatedCursor, CorpusCursorsHaveTheirFrameSteps) {
    if (!fs::exists(kCorpus + "/ico/ani")) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    struct Case { const char* file; int steps; };
    const Case cases[] = {
        {"wxwidgets/hourglass.ani", 20},
        {"wxwidgets/horse3.ani", 4},
        {"kimageformats/test.ani", 4},  // 'seq ' of 4 steps over 3 frames; LIST size off by 2
        {"sdl_image/rgbrgb.ani", 6},
        {"breeze-plasma5/Working.ani", 24},
        {"breeze-plasma6/progress.ani", 24},  // 'rate' after the frames
    };
    for (const Case& c : cases) {
        const IconPtr icon = ExtractIcon(kCorpus + "/ico/ani/" + c.file, 0);
        ASSERT_NE(icon, nullptr) << c.file;
        EXPECT_EQ(IconStepCount(*icon), c.steps) << c.file;
        Raster r = Filled(0);
        EXPECT_TRUE(DrawIconEx(r, 0, 0, *icon, c.steps - 1)) << c.file;
        EXPECT_FALSE(DrawIconEx(r, 0, 0, *icon, c.steps)) << c.file;
    }
}

}  // namespace
