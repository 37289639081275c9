// The GIF decoder over the shared corpus: every file ends with its recorded
// result and frame count, and where a suite's expected frame does not depend
// on transparency or disposal (a whole-screen image without a transparent
// colour) our frame shows the same pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "gif_test_support.h"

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
            GTEST_SKIP() << "the shared corpus is not at " << kCorpus << "; skipping";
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

}  // namespace
}  // namespace peekar
