// The GIF decoder over the shared corpus: every file ends with its recorded
// result and frame count, where a suite's expected frame does not depend
// on transparency or disposal (a whole-screen image without a transparent
// colour) our frame shows the same pixels, and every animation composed as
// the viewer composes it shows, frame by frame, the pixels of ImageMagick's
// -coalesce wherever that is opaque.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "codecs/gif_canvas.h"
#include "gif_test_support.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using gif_test::Bytes;

const fs::path kCorpus = PEEKAR_CORPUS_DIR;

Bytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// True when some graphic control extension sets the transparency flag.
bool HasTransparency(const Bytes& b) {
    for (std::size_t i = 0; i + 3 < b.size(); ++i)
        if (b[i] == 0x21 && b[i + 1] == 0xF9 && b[i + 2] == 4 && (b[i + 3] & 1)) return true;
    return false;
}

struct Expected {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgba;  // 0xRRGGBBAA, top row first
};

bool ReadPng(const fs::path& p, Expected& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return false;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        out.rgba.push_back((px[i] << 24) | (px[i + 1] << 16) | (px[i + 2] << 8) | px[i + 3]);
    return true;
}

bool ReadRgba(const fs::path& p, int width, int height, Expected& out) {
    const Bytes b = ReadFile(p);
    if (b.size() != static_cast<std::size_t>(width) * height * 4) return false;
    out.width = width;
    out.height = height;
    for (std::size_t i = 0; i < b.size(); i += 4)
        out.rgba.push_back((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]);
    return true;
}

// Compares frame i with the expected screen after it: without transparency
// the frame's rectangle shows exactly the frame, whatever the disposal.
// Only pixels the expectation shows opaque are compared; returns how many.
int CompareFrame(const gif_test::Decoded& d, int i, const Expected& e, const std::string& what) {
    if (d.bitmaps[i].empty()) return 0;
    const Raster& r = d.bitmaps[i];
    const FrameRect& rect = d.rects[i];
    int compared = 0, wrong = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const int sx = rect.left + x, sy = rect.top + y;
            if (sx >= e.width || sy >= e.height) continue;
            const std::uint32_t want = e.rgba[static_cast<std::size_t>(sy) * e.width + sx];
            if ((want & 0xFF) != 0xFF) continue;
            ++compared;
            if ((r.at(x, y) & 0xFFFFFF) != (want >> 8)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << what << " frame " << i;
    return compared;
}

class GifCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kCorpus / "gif"))
            GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    }
};

TEST_F(GifCorpus, EveryFileEndsWithItsRecordedOutcome) {
    std::ifstream list(fs::path(PEEKAR_TEST_DATA_DIR) / "gif" / "corpus-outcomes.txt");
    ASSERT_TRUE(list) << "tests/data/gif/corpus-outcomes.txt is missing";
    std::string line;
    int files = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string path;
        int result = -1, count = -1;
        in >> path >> result >> count;
        SCOPED_TRACE(path);
        const Bytes file = ReadFile(kCorpus / path);
        ASSERT_FALSE(file.empty());
        const gif_test::Decoded d = gif_test::DecodeAll(file);
        EXPECT_EQ(d.result, result);
        EXPECT_EQ(d.count, count);
        EXPECT_EQ(d.delays.size(), static_cast<std::size_t>(d.count));
        ++files;
    }
    EXPECT_GT(files, 100);
}

std::map<std::string, std::string> ReadConf(const fs::path& p) {
    std::map<std::string, std::string> conf;
    std::ifstream f(p);
    std::string line, section;
    while (std::getline(f, line)) {
        if (line.size() > 2 && line[0] == '[') {
            section = line.substr(1, line.size() - 2);
        } else if (const auto eq = line.find(" = "); eq != std::string::npos) {
            conf[section + "." + line.substr(0, eq)] = line.substr(eq + 3);
        }
    }
    return conf;
}

TEST_F(GifCorpus, PygifSuiteFramesMatch) {
    const fs::path dir = kCorpus / "gif" / "pygif-test-suite";
    int checked = 0, pixels = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".conf") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        auto conf = ReadConf(entry.path());
        const Bytes file = ReadFile(dir / conf["config.input"]);
        if (HasTransparency(file)) continue;
        const gif_test::Decoded d = gif_test::DecodeAll(file);
        std::vector<std::string> frames;
        std::stringstream list(conf["config.frames"]);
        for (std::string f; std::getline(list, f, ',');) frames.push_back(f);
        // Only files whose images are the expected frames one to one.
        if (static_cast<int>(frames.size()) != d.count) continue;
        const int w = std::stoi(conf["config.width"]), h = std::stoi(conf["config.height"]);
        for (int i = 0; i < d.count; ++i) {
            Expected e;
            const std::string px = conf[frames[i] + ".pixels"];
            if (px.empty() || !ReadRgba(dir / px, w, h, e)) continue;
            const int n = CompareFrame(d, i, e, name);
            pixels += n;
            checked += n > 0;
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(pixels, 10000);
}

TEST_F(GifCorpus, AnimationSuiteFramesMatch) {
    const fs::path dir = kCorpus / "gif" / "peterdn-gif-test-suite" / "gifs";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".gif") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const Bytes file = ReadFile(entry.path());
        if (HasTransparency(file)) continue;
        const gif_test::Decoded d = gif_test::DecodeAll(file);
        for (int i = 0; i < d.count; ++i) {
            Expected e;
            const fs::path png = dir / "frames" / (name + (d.count > 1 ? "-" + std::to_string(i) : "") + ".png");
            if (!ReadPng(png, e)) continue;
            checked += CompareFrame(d, i, e, name) > 0;
        }
    }
    EXPECT_GE(checked, 10);
}


// The frames of an animation as the viewer loads them.
struct Played {
    int result = -1;
    std::vector<Raster> bitmaps;
    std::vector<Palette> palettes;
    std::vector<FrameRect> rects;
    std::vector<std::uint32_t> delays;
    std::vector<GifFrameControl> controls;
};

// Loads a file as the viewer does.
Played Play(const fs::path& path) {
    Played p;
    GifFrameSet set;
    set.bitmaps = &p.bitmaps;
    set.palettes = &p.palettes;
    set.rects = &p.rects;
    set.delays = &p.delays;
    set.controls = &p.controls;
    set.transparentAlpha = true;
    p.result = ReadGifFrames(&ReadGifFile, path.string(), nullptr, set, nullptr);
    return p;
}

// Composes the frames one after another on a canvas of the screen's size
// and hands the canvas after each to `check` (frame index, canvas).
template <typename Check>
void Compose(const Played& p, int width, int height, Check&& check) {
    GifCanvas canvas;
    ASSERT_TRUE(canvas.Reset(width, height, 0));
    for (std::size_t k = 0; k < p.rects.size(); ++k) {
        canvas.Draw(p.bitmaps[k].empty() ? nullptr : &p.bitmaps[k], p.rects[k], p.controls[k]);
        check(static_cast<int>(k), canvas.pixels());
    }
}

// Compares a composed canvas with a suite's expected screen, transparency
// included; returns the number of pixels that differ.
int CompareScreen(const Raster& c, const Expected& e) {
    int wrong = 0;
    for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
            const std::uint32_t want = e.rgba[static_cast<std::size_t>(y) * e.width + x];
            const std::uint32_t got = x < c.width && y < c.height ? c.at(x, y) : 0;
            const bool wantOpaque = (want & 0xFF) == 0xFF;
            const bool gotOpaque = got >> 24 == 0xFF;
            if (wantOpaque != gotOpaque || (wantOpaque && (got & 0xFFFFFF) != want >> 8)) ++wrong;
        }
    }
    return wrong;
}

TEST_F(GifCorpus, SuiteAnimationsComposeToTheirExpectedScreens) {
    int compared = 0;
    const fs::path pygif = kCorpus / "gif" / "pygif-test-suite";
    for (const auto& entry : fs::directory_iterator(pygif)) {
        if (entry.path().extension() != ".conf") continue;
        auto conf = ReadConf(entry.path());
        const Played p = Play(pygif / conf["config.input"]);
        std::vector<std::string> frames;
        std::stringstream list(conf["config.frames"]);
        for (std::string f; std::getline(list, f, ',');) frames.push_back(f);
        if (frames.empty() || frames.size() != p.rects.size()) continue;
        const int w = std::stoi(conf["config.width"]), h = std::stoi(conf["config.height"]);
        SCOPED_TRACE(entry.path().stem().string());
        Compose(p, w, h, [&](int k, const Raster& canvas) {
            Expected e;
            const std::string px = conf[frames[k] + ".pixels"];
            if (px.empty() || !ReadRgba(pygif / px, w, h, e)) return;
            EXPECT_EQ(CompareScreen(canvas, e), 0) << "frame " << k;
            ++compared;
        });
    }
    const fs::path peterdn = kCorpus / "gif" / "peterdn-gif-test-suite" / "gifs";
    for (const auto& entry : fs::directory_iterator(peterdn)) {
        if (entry.path().extension() != ".gif") continue;
        const std::string name = entry.path().stem().string();
        const Played p = Play(entry.path());
        Expected first;
        const std::string suffix = p.rects.size() > 1 ? "-0" : "";
        if (!ReadPng(peterdn / "frames" / (name + suffix + ".png"), first)) continue;
        SCOPED_TRACE(name);
        Compose(p, first.width, first.height, [&](int k, const Raster& canvas) {
            Expected e;
            const std::string file = name + (p.rects.size() > 1 ? "-" + std::to_string(k) : "");
            if (!ReadPng(peterdn / "frames" / (file + ".png"), e)) return;
            EXPECT_EQ(CompareScreen(canvas, e), 0) << "frame " << k;
            ++compared;
        });
    }
    EXPECT_GT(compared, 100);
}

// Reads the next image of a stream of PAM images (RGB or RGB_ALPHA, 8 bits)
// as 0xRRGGBBAA pixels.
bool ReadPam(std::FILE* in, Expected& out) {
    int width = -1, height = -1, depth = -1;
    char line[256];
    if (!std::fgets(line, sizeof line, in) || std::string(line) != "P7\n") return false;
    while (std::fgets(line, sizeof line, in) && std::string(line) != "ENDHDR\n") {
        std::sscanf(line, "WIDTH %d", &width);
        std::sscanf(line, "HEIGHT %d", &height);
        std::sscanf(line, "DEPTH %d", &depth);
    }
    if (width <= 0 || height <= 0 || (depth != 3 && depth != 4)) return false;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * depth);
    if (std::fread(px.data(), 1, px.size(), in) != px.size()) return false;
    out = Expected{width, height, {}};
    for (std::size_t i = 0; i < px.size(); i += depth) {
        out.rgba.push_back((px[i] << 24) | (px[i + 1] << 16) | (px[i + 2] << 8) |
                           (depth == 4 ? px[i + 3] : 0xFF));
    }
    return true;
}

TEST_F(GifCorpus, AnimationsComposeAsImageMagickCoalesces) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is missing; skipping";
    int animations = 0, frames = 0;
    long long pixels = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kCorpus / "gif")) {
        if (entry.path().extension() != ".gif") continue;
        const std::string name = fs::relative(entry.path(), kCorpus).string();
        const Played p = Play(entry.path());
        if (p.rects.size() < 2) continue;
        SCOPED_TRACE(name);

        // ImageMagick's frames, one PAM image after another.
        const std::string cmd = "convert '" + entry.path().string() + "' -coalesce PAM:- 2>/dev/null";
        // Read to the end before closing, so that ImageMagick never waits on a full pipe.
        const auto drainAndClose = [](std::FILE* f) {
            char rest[65536];
            while (std::fread(rest, 1, sizeof rest, f) > 0) {
            }
            ::pclose(f);
        };
        std::unique_ptr<std::FILE, decltype(drainAndClose)> theirs(::popen(cmd.c_str(), "r"),
                                                                   drainAndClose);
        ASSERT_TRUE(theirs);

        int right = 0, bottom = 0;
        for (const FrameRect& r : p.rects) {
            right = std::max(right, r.right);
            bottom = std::max(bottom, r.bottom);
        }
        // A screen too large for a canvas is shown frame by frame instead.
        GifCanvas canvas;
        if (!canvas.Reset(right, bottom, 0)) continue;
        for (std::size_t k = 0; k < p.rects.size(); ++k) {
            canvas.Draw(p.bitmaps[k].empty() ? nullptr : &p.bitmaps[k], p.rects[k], p.controls[k]);
            Expected e;
            if (!ReadPam(theirs.get(), e)) break;  // ImageMagick gave up here
            animations += k == 0;
            ++frames;
            // Where our canvas is opaque, ImageMagick's frame shows the same
            // colour. (Where ours is transparent it may not be: ImageMagick
            // fills what the first frame leaves uncovered with the opaque
            // background once that frame is disposed of.)
            const Raster& c = canvas.pixels();
            int wrong = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < std::min(c.height, e.height); ++y) {
                for (int x = 0; x < std::min(c.width, e.width); ++x) {
                    const std::uint32_t got = c.at(x, y);
                    if (got >> 24 != 0xFF) continue;
                    ++pixels;
                    const std::uint32_t want = e.rgba[static_cast<std::size_t>(y) * e.width + x];
                    if ((want & 0xFF) == 0xFF && (got & 0xFFFFFF) == want >> 8) continue;
                    if (wrong++ == 0) firstX = x, firstY = y;
                }
            }
            EXPECT_EQ(wrong, 0) << "frame " << k << ", first at (" << firstX << ", " << firstY << ")";
        }
    }
    std::printf("%d animations, %d frames, %lld opaque pixels compared\n", animations, frames, pixels);
    EXPECT_GT(animations, 30);
    EXPECT_GT(frames, 500);
    EXPECT_GT(pixels, 1000000);
}

}  // namespace
}  // namespace peekar
