// Icons saved in full colour: every image of the source at its own size,
// 32-bit colour with alpha, images of 256 and more as PNG. Files read back
// through the program's own reader and through icotool with the same images,
// pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/icon_writer_full.h"
#include "icon_test_files.h"
#include "codecs/icon_bitmap.h"
#include "files/icon_extract.h"
#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"
#include "codecs/icon_reader.h"
#include "files/icon_files.h"

namespace fs = std::filesystem;
using namespace peekar;
using namespace peekar::icon_test;

namespace {

const std::string kData = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/";

// The shared corpus: PEEKAR_CORPUS_DIR of the environment, else of the build.
std::string CorpusDir() {
    const char* dir = std::getenv("PEEKAR_CORPUS_DIR");
    return dir && *dir ? dir : PEEKAR_CORPUS_DIR;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An image's pixels as a full-colour file shows them: 0xAARRGGBB, with
// every fully transparent pixel 0 (its colour is never seen). A masked
// pixel is opaque where the mask is 0, clear where mask and colour are 0,
// and an inverting pixel shows its colour on white.
std::vector<std::uint32_t> Shown(const IconBitmap& b) {
    std::vector<std::uint32_t> out(b.colour.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t c = b.colour[i];
        if (!b.alpha) {
            const std::uint32_t rgb = c & 0xFFFFFFu;
            c = !b.mask[i] ? 0xFF000000u | rgb : rgb == 0 ? 0u : 0xFF000000u | (0xFFFFFFu ^ rgb);
        }
        out[i] = (c >> 24) == 0 ? 0u : c;
    }
    return out;
}

// Compares two lists of images size by size and pixel by pixel.
void ExpectSameImages(const std::vector<IconBitmap>& want, const std::vector<IconBitmap>& got,
                      const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].width, want[i].width) << what << " image " << i;
        ASSERT_EQ(got[i].height, want[i].height) << what << " image " << i;
        const std::vector<std::uint32_t> a = Shown(want[i]), b = Shown(got[i]);
        const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
        EXPECT_TRUE(diff.first == a.end())
            << what << " image " << i << " (" << want[i].width << "x" << want[i].height
            << ") differs at pixel " << (diff.first - a.begin()) << ": " << std::hex
            << (diff.first == a.end() ? 0u : *diff.first) << " saved as "
            << (diff.first == a.end() ? 0u : *diff.second);
    }
}

std::vector<IconBitmap> ReadBack(const Bytes& file) {
    IconDecodeBudget budget;
    return ReadIconImages(SpanSource(file), 0, budget);
}

IconBitmap Image(int width, int height, bool alpha, std::uint32_t seed) {
    IconBitmap b;
    b.width = width;
    b.height = height;
    b.alpha = alpha;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    b.colour.resize(n);
    b.mask.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(i) * 2654435761u + seed;
        if (alpha) {
            b.colour[i] = v;  // every alpha, 0 to 255, with colours behind 0 too
        } else if (v % 5 == 0) {
            b.mask[i] = 1;  // transparent
        } else {
            b.colour[i] = v & 0xFFFFFFu;
        }
    }
    return b;
}

TEST(FullColourIcon, ImagesReadBackAsTheyWereGiven) {
    IconBitmap inverting = Image(32, 32, false, 3);
    inverting.mask[5] = 1;
    inverting.colour[5] = 0xFFFFFF;  // inverts the screen: shown as black on white
    inverting.mask[6] = 1;
    inverting.colour[6] = 0x00FF00;  // shown as magenta on white
    struct Case {
        const char* what;
        std::vector<IconBitmap> images;
    };
    const std::vector<Case> cases = {
        {"one blended 16 x 16", {Image(16, 16, true, 1)}},
        {"a masked 32 x 32 becomes opaque and clear", {Image(32, 32, false, 2)}},
        {"inverting pixels keep their colour on white", {inverting}},
        {"all the usual sizes",
         {Image(16, 16, true, 4), Image(24, 24, false, 5), Image(32, 32, true, 6),
          Image(48, 48, true, 7), Image(64, 64, false, 8), Image(256, 256, true, 9)}},
        {"odd and non-square sizes", {Image(23, 42, false, 10), Image(1, 1, true, 11)}},
        {"sides of 256 and more", {Image(300, 40, true, 12), Image(194, 313, false, 13)}},
    };
    for (const Case& c : cases) {
        const Bytes file = FullColourIconFileBytes(c.images);
        ASSERT_FALSE(file.empty()) << c.what;
        ExpectSameImages(c.images, ReadBack(file), c.what);
    }
    // The inverting pixels exactly.
    const std::vector<IconBitmap> back = ReadBack(FullColourIconFileBytes({inverting}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(Shown(back[0])[5], 0xFF000000u);
    EXPECT_EQ(Shown(back[0])[6], 0xFFFF00FFu);
}

TEST(FullColourIcon, DirectoryAndStorage) {
    const std::vector<IconBitmap> images = {Image(16, 16, true, 1), Image(255, 3, false, 2),
                                            Image(256, 256, true, 3), Image(40, 300, true, 4)};
    const Bytes f = FullColourIconFileBytes(images);
    ASSERT_GE(f.size(), 6u + 16 * images.size());
    EXPECT_EQ(Le16(f.data()), 0);
    EXPECT_EQ(Le16(f.data() + 2), 1);  // icon
    EXPECT_EQ(Le16(f.data() + 4), images.size());
    struct Want { int widthByte, heightByte; bool png; };
    const Want want[] = {{16, 16, false}, {255, 3, false}, {0, 0, true}, {40, 0, true}};
    std::uint32_t expectedOffset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::uint8_t* e = f.data() + 6 + 16 * i;
        EXPECT_EQ(e[0], want[i].widthByte) << i;
        EXPECT_EQ(e[1], want[i].heightByte) << i;
        EXPECT_EQ(e[2], 0) << i;            // no palette
        EXPECT_EQ(Le16(e + 4), 1) << i;     // planes
        EXPECT_EQ(Le16(e + 6), 32) << i;    // bits
        const std::uint32_t size = Le32(e + 8), offset = Le32(e + 12);
        EXPECT_EQ(offset, expectedOffset) << i;
        ASSERT_LE(static_cast<std::size_t>(offset) + size, f.size()) << i;
        expectedOffset += size;
        const ByteSpan data(f.data() + offset, size);
        EXPECT_EQ(IsPngSignature(data), want[i].png) << i;
        if (!want[i].png) {
            const int w = images[i].width, h = images[i].height;
            EXPECT_EQ(Le32(data.data()), 40u) << i;
            EXPECT_EQ(static_cast<std::int32_t>(Le32(data.data() + 8)), 2 * h) << i;
            EXPECT_EQ(Le16(data.data() + 14), 32) << i;
            EXPECT_EQ(size, 40u + 4u * w * h + ((w + 31) / 32) * 4u * h) << i;
        }
    }
    EXPECT_EQ(expectedOffset, f.size());
}

TEST(FullColourIcon, TheAndMaskMarksTheClearPixelsForReadersWithoutAlpha) {
    IconBitmap b = Image(8, 2, true, 0);
    for (std::size_t i = 0; i < b.colour.size(); ++i) b.colour[i] = i % 3 == 0 ? 0x00FFFFFFu : 0x80102030u;
    const Bytes f = FullColourIconFileBytes({b});
    const std::uint8_t* dib = f.data() + Le32(f.data() + 6 + 12);
    const std::uint8_t* mask = dib + 40 + 8 * 2 * 4;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 8 + x);
            const int bit = (mask[(1 - y) * 4] >> (7 - x)) & 1;  // bottom row first
            EXPECT_EQ(bit, i % 3 == 0 ? 1 : 0) << x << "," << y;
            const std::uint32_t stored = Le32(dib + 40 + ((1 - y) * 8 + x) * 4);
            EXPECT_EQ(stored, i % 3 == 0 ? 0u : 0x80102030u) << x << "," << y;
        }
    }
}

TEST(FullColourIcon, NothingToWriteWritesNothing) {
    EXPECT_TRUE(FullColourIconFileBytes({}).empty());
    IconBitmap broken = Image(4, 4, true, 0);
    broken.colour.pop_back();
    EXPECT_TRUE(FullColourIconFileBytes({Image(4, 4, true, 0), broken}).empty());
    const fs::path out = fs::temp_directory_path() / ("peekar_full_empty_" + std::to_string(::getpid()) + ".ico");
    std::ofstream(out) << "the old file";
    errno = 0;
    EXPECT_EQ(WriteFullColourIconFile({}, out.string()), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(fs::file_size(out), 12u);  // left as it was
    fs::remove(out);
}

// A masked icon saved in full colour draws as the source does, but for its
// inverting pixels, which show their colour on white.
TEST(FullColourIcon, SavedIconsDrawAsTheSourceDoes) {
    const IconPtr source = ExtractIcon(kData + "invert.ico", 0);
    ASSERT_NE(source, nullptr);
    const std::vector<IconBitmap> images = ExtractIconImages(kData + "invert.ico", 0);
    ASSERT_EQ(images.size(), 1u);
    const IconPtr saved = ExtractIconFromBytes(FullColourIconFileBytes(images), 0);
    ASSERT_NE(saved, nullptr);
    for (const std::uint32_t under : {0xFFFFFFu, 0x000000u, 0x808080u}) {
        Raster a{32, 32, RasterPixels(32 * 32, 0xFF000000u | under)};
        Raster b = a;
        DrawIcon(a, 0, 0, *source);
        DrawIcon(b, 0, 0, *saved);
        // invert.ico: left half inverts, right half clear, (0, 31) red.
        EXPECT_EQ(b.at(0, 31) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(b.at(20, 5), a.at(20, 5)) << "a clear pixel over " << under;
        EXPECT_EQ(b.at(5, 5) & 0xFFFFFF, 0u) << "an inverting pixel is saved black over " << under;
        if (under == 0xFFFFFFu) {
            EXPECT_TRUE(a.pixels == b.pixels) << "on white nothing changes";
        }
    }
}

// The images every icon and cursor step of a file offers, as the viewer's
// full-colour saves take them.
struct Offered {
    std::string what;
    std::vector<IconBitmap> images;
};

void CollectOffered(const std::string& path, std::vector<Offered>& out) {
    const std::string ext = path.substr(path.size() - 4);
    if (ext == ".ani") {
        const IconPtr icon = ExtractIcon(path, 0);
        if (!icon) return;
        const CursorFrameImages frames = ReadCursorFrameImages(path);
        for (int step = 0; step < IconStepCount(*icon); ++step)
            out.push_back({path + " step " + std::to_string(step), frames.Step(step)});
        return;
    }
    const int count = ExtractIconCount(path);
    for (int i = 0; i < count; ++i) out.push_back({path + " icon " + std::to_string(i), ExtractIconImages(path, i)});
}

// icotool -l lines for the images as saved (icotool takes the size of a PNG
// image from the PNG, where the directory cannot say more than 256).
std::string ExpectedListing(const std::vector<IconBitmap>& images) {
    std::string s;
    for (std::size_t i = 0; i < images.size(); ++i)
        s += "--icon --index=" + std::to_string(i + 1) +
             " --width=" + std::to_string(images[i].width) +
             " --height=" + std::to_string(images[i].height) +
             " --bit-depth=32 --palette-size=0\n";
    return s;
}

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Each saved file as icotool lists and extracts it: the same sizes, and
// the same pixels in the PNG files it writes for them.
void ExpectIcotoolReads(const Bytes& file, const std::vector<IconBitmap>& images,
                        const std::string& what, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path ico = work / "saved.ico";
    std::ofstream(ico, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    EXPECT_EQ(Run("icotool -l '" + ico.string() + "' 2>&1"), ExpectedListing(images)) << what;
    ASSERT_EQ(std::system(("icotool -x -o '" + work.string() + "' '" + ico.string() + "' 2>/dev/null").c_str()), 0) << what;
    std::vector<IconBitmap> extracted;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::regex name("saved_" + std::to_string(i + 1) + "_.*\\.png");
        for (const auto& entry : fs::directory_iterator(work)) {
            if (!std::regex_match(entry.path().filename().string(), name)) continue;
            IconBitmap png;
            EXPECT_TRUE(DecodeIconImage(ReadFile(entry.path().string()), png)) << what << " " << entry.path();
            extracted.push_back(png);
        }
    }
    ExpectSameImages(images, extracted, what + " through icotool");
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    const std::string dir = CorpusDir();
    for (const char* sub : {"/ico", "/pe"}) {
        if (!fs::exists(dir + sub)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir + sub)) {
            const std::string p = e.path().string();
            static const std::regex kinds(".*\\.(ico|cur|ani|exe|dll|cpl)$");
            if (e.is_regular_file() && std::regex_match(p, kinds)) files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void ExpectFilesSaveAndReadBack(const std::vector<std::string>& files) {
    const bool icotool = HaveTool("icotool");
    const fs::path work = fs::temp_directory_path() / ("peekar_full_colour_" + std::to_string(::getpid()));
    int saved = 0;
    for (const std::string& path : files) {
        std::vector<Offered> offered;
        CollectOffered(path, offered);
        for (const Offered& o : offered) {
            if (o.images.empty()) continue;  // nothing decodable: the save takes the icon as shown
            const Bytes file = FullColourIconFileBytes(o.images);
            ASSERT_FALSE(file.empty()) << o.what;
            ExpectSameImages(o.images, ReadBack(file), o.what);
            if (icotool) ExpectIcotoolReads(file, o.images, o.what, work);
            ++saved;
        }
    }
    fs::remove_all(work);
    EXPECT_GT(saved, 0);
    if (!icotool) GTEST_SKIP() << "icotool (icoutils) missing: read back through our reader only";
}

TEST(FullColourIcon, TestDataIconsReadBackPixelForPixel) {
    ExpectFilesSaveAndReadBack({kData + "nsis-menu.ico", kData + "sdl-rgbrgb.ani",
                                kData + "groups-pe32.exe", kData + "groups-ne16.exe",
                                kData + "invert.ico", kData + "seq.ani"});
    // nsis-menu.ico offers seven images; of its two 16 x 16 ones the 8-bit
    // one stays, and the 256 x 256 one is a PNG.
    const std::vector<IconBitmap> menu = ExtractIconImages(kData + "nsis-menu.ico", 0);
    std::vector<std::pair<int, int>> sizes;
    for (const IconBitmap& b : menu) sizes.emplace_back(b.width, b.height);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{32, 32}, {24, 24}, {16, 16}, {256, 256}, {64, 64}, {48, 48}}));
}

TEST(FullColourIcon, CorpusIconsReadBackPixelForPixel) {
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << CorpusDir();
    ExpectFilesSaveAndReadBack(files);
}

}  // namespace
