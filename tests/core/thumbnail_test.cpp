// Thumbnails: the size a picture is drawn at in the square, the icon image
// chosen for a size, what each kind of file gives (colours tell which image
// was taken), transparency, damaged files, and the PNG read back.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/icon_image.h"
#include "codecs/icon_writer_full.h"
#include "files/thumbnail.h"
#include "icon_test_files.h"

namespace fs = std::filesystem;
using namespace peekar;

namespace {

const std::string kData = std::string(PEEKAR_TEST_DATA_DIR) + "/";

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/peekar-thumbnail-test.XXXXXX";
        m_path = ::mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    std::string operator/(const std::string& leaf) const { return (m_path / leaf).string(); }
    std::string Write(const std::string& leaf, const std::vector<std::uint8_t>& bytes) const {
        const std::string path = *this / leaf;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Copy(const std::string& from, const std::string& leaf) const {
        const std::string path = *this / leaf;
        fs::copy_file(from, path);
        return path;
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

IconBitmap Solid(int width, int height, std::uint32_t colour = kRed) {
    IconBitmap b;
    b.width = width;
    b.height = height;
    b.alpha = true;
    b.colour.assign(static_cast<std::size_t>(width) * height, colour);
    return b;
}

std::uint32_t Pixel(const IconBitmap& b, int x, int y) {
    return b.colour[static_cast<std::size_t>(y) * b.width + x];
}

TEST(Thumbnail, FitsThePictureInTheSquare) {
    struct {
        int width, height, size;
        ThumbnailSize fit;
    } rows[] = {
        {48, 48, 128, {48, 48}},        // small: its own size, never enlarged
        {128, 128, 128, {128, 128}},    // exactly the square
        {256, 256, 128, {128, 128}},
        {3840, 2400, 256, {256, 160}},  // wide
        {2400, 3840, 256, {160, 256}},  // tall
        {300, 100, 16, {16, 5}},        // 5.33 rounds to 5
        {100, 300, 128, {43, 128}},     // 42.67 rounds to 43
        {1, 1000, 16, {1, 16}},         // never below one pixel
        {1000, 1, 16, {16, 1}},
        {65535, 65535, 1, {1, 1}},
        {0, 10, 16, {0, 0}},            // nothing to fit
        {10, 10, 0, {0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " in " + std::to_string(r.size));
        EXPECT_EQ(FitThumbnail(r.width, r.height, r.size), r.fit);
    }
}

TEST(Thumbnail, ChoosesTheLargestImageNotAboveTheSize) {
    const std::vector<IconBitmap> icon = {Solid(32, 32), Solid(16, 16), Solid(48, 48), Solid(256, 256),
                                          Solid(48, 48), Solid(24, 24)};
    struct {
        std::vector<IconBitmap> images;
        int size;
        int chosen;
    } rows[] = {
        {icon, 16, 1},
        {icon, 20, 1},
        {icon, 32, 0},
        {icon, 128, 2},   // the first of two 48s
        {icon, 256, 3},
        {icon, 1024, 3},
        {icon, 8, 3},     // none fits: the largest, to be scaled
        {{Solid(64, 16), Solid(32, 32)}, 32, 1},   // 64 across does not fit 32
        {{Solid(64, 16), Solid(48, 48)}, 32, 0},   // neither fits: the larger by its longer side,
        {{Solid(48, 40), Solid(40, 48), Solid(48, 48)}, 32, 2},  // then by its area
        {{Solid(16, 48), Solid(48, 48)}, 16, 1},
        {{IconBitmap{}, Solid(16, 16)}, 32, 1},    // an image that is not valid is never chosen
        {{}, 32, -1},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BestIconImage(rows[i].images, rows[i].size), rows[i].chosen);
    }
}

TEST(Thumbnail, EachKindOfFileGivesItsPicture) {
    const std::string ani = kData + "icons/seq.ani";
    struct {
        std::string file;
        ThumbnailSource source;
        int size;
        int width, height;
        std::uint32_t centre;  // colour at the middle; 0: not checked
    } rows[] = {
        {kData + "icons/groups-pe32.exe", ThumbnailSource::IconImages, 16, 16, 16, kRed},
        {kData + "icons/groups-pe32.exe", ThumbnailSource::IconImages, 40, 32, 32, kGreen},
        {kData + "icons/groups-pe32.exe", ThumbnailSource::IconImages, 128, 48, 48, kBlue},
        {kData + "icons/groups-pe32.exe", ThumbnailSource::IconImages, 256, 48, 48, kBlue},
        {kData + "icons/groups-pe32.exe", ThumbnailSource::IconImages, 8, 8, 8, kBlue},  // largest, scaled
        {kData + "icons/groups-pe64.dll", ThumbnailSource::IconImages, 128, 48, 48, kBlue},
        {kData + "icons/groups-ne16.exe", ThumbnailSource::IconImages, 128, 32, 32, kBlue},  // first in table
        {ani, ThumbnailSource::IconImages, 16, 16, 16, kRed},  // first frame, scaled
        {ani, ThumbnailSource::IconImages, 128, 32, 32, kRed},
        {kData + "icons/sdl-rgbrgb.ani", ThumbnailSource::IconImages, 128, 128, 128, 0},
        {kData + "icons/sdl-rgbrgb.ani", ThumbnailSource::IconImages, 256, 256, 256, 0},
        {kData + "icons/nsis-menu.ico", ThumbnailSource::IconImages, 16, 16, 16, 0},
        {kData + "icons/nsis-menu.ico", ThumbnailSource::IconImages, 128, 64, 64, 0},
        {kData + "icons/nsis-menu.ico", ThumbnailSource::IconImages, 256, 256, 256, 0},
        {kData + "icons/nsis-menu.ico", ThumbnailSource::IconImages, 100, 64, 64, 0},
        {kData + "jpeg/testorig.jpg", ThumbnailSource::Jpeg, 16, 16, 11, 0},
        {kData + "jpeg/testorig.jpg", ThumbnailSource::Jpeg, 128, 128, 84, 0},
        {kData + "jpeg/testorig.jpg", ThumbnailSource::Jpeg, 256, 227, 149, 0},  // smaller: its own size
        {kData + "jpeg/peacock.progressive.jpeg", ThumbnailSource::Jpeg, 128, 0, 0, 0},
        {kData + "bmp/rgb24.bmp", ThumbnailSource::Bmp, 16, 0, 0, 0},
        {kData + "bmp/pal4rle.bmp", ThumbnailSource::Bmp, 128, 0, 0, 0},
        {kData + "gif/peterdn-static-nontransparent.gif", ThumbnailSource::Gif, 16, 0, 0, 0},
        {kData + "gif/wuffs-animated-red-blue.gif", ThumbnailSource::Gif, 256, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file + " at " + std::to_string(r.size));
        IconBitmap out;
        std::string reason;
        ASSERT_TRUE(MakeThumbnail(r.file, r.source, r.size, out, reason)) << reason;
        ASSERT_TRUE(out.valid());
        EXPECT_TRUE(out.alpha);
        EXPECT_LE(out.width, r.size);
        EXPECT_LE(out.height, r.size);
        EXPECT_TRUE(out.width == r.size || out.height == r.size || (out.width < r.size && out.height < r.size));
        if (r.width) {
            EXPECT_EQ((ThumbnailSize{out.width, out.height}), (ThumbnailSize{r.width, r.height}));
        }
        if (r.centre) {
            EXPECT_EQ(Pixel(out, out.width / 2, out.height / 2), r.centre);
        }
    }
}

TEST(Thumbnail, PicturesKeepTheirShapeAndTransparency) {
    // invert.ico: the left half inverts the screen (kept as its colour on
    // white, black), the right half is transparent, the bottom-left pixel
    // opaque red.
    IconBitmap out;
    std::string reason;
    ASSERT_TRUE(MakeThumbnail(kData + "icons/invert.ico", ThumbnailSource::IconImages, 32, out, reason)) << reason;
    ASSERT_EQ(out.width, 32);
    EXPECT_EQ(Pixel(out, 3, 3), 0xFF000000u);
    EXPECT_EQ(Pixel(out, 28, 3) >> 24, 0u);
    EXPECT_EQ(Pixel(out, 0, 31), kRed);
    // Scaled down, the transparent half stays transparent and the edge
    // between them is what the average gives, never an opaque dark fringe.
    ASSERT_TRUE(MakeThumbnail(kData + "icons/invert.ico", ThumbnailSource::IconImages, 8, out, reason)) << reason;
    ASSERT_EQ(out.width, 8);
    EXPECT_EQ(Pixel(out, 7, 0) >> 24, 0u);
    EXPECT_EQ(Pixel(out, 0, 0), 0xFF000000u);

    // A 32-bit icon whose pixels have soft alpha keeps it.
    TempFolder t;
    std::vector<std::uint32_t> soft(16 * 16, 0x80FF0000u);
    const std::string ico = t.Write("soft.ico", icon_test::IcoFile({icon_test::Dib32(16, 16, soft)},
                                                                  {{0, 16, 16, 32}}));
    ASSERT_TRUE(MakeThumbnail(ico, ThumbnailSource::IconImages, 128, out, reason)) << reason;
    EXPECT_EQ(Pixel(out, 8, 8), 0x80FF0000u);
}

TEST(Thumbnail, DamagedOrWrongFilesGiveNone) {
    TempFolder t;
    const std::string truncated = t.Write("cut.ico", [] {
        std::ifstream in(kData + "icons/nsis-menu.ico", std::ios::binary);
        std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
        b.resize(40);
        return b;
    }());
    const std::string text = t.Write("text.jpg", {'h', 'e', 'l', 'l', 'o'});
    const std::string empty = t.Write("empty.gif", {});
    const std::string noIcons = t.Write("plain.exe", {'M', 'Z', 0, 0});
    const std::string bmp = t.Write("text.bmp", {'B', 'M', 1, 2, 3});
    struct {
        std::string file;
        ThumbnailSource source;
        int size;
    } rows[] = {
        {truncated, ThumbnailSource::IconImages, 32},
        {text, ThumbnailSource::Jpeg, 32},
        {empty, ThumbnailSource::Gif, 32},
        {noIcons, ThumbnailSource::IconImages, 32},
        {bmp, ThumbnailSource::Bmp, 32},
        {t / "missing.ico", ThumbnailSource::IconImages, 32},
        {t.path().string(), ThumbnailSource::Jpeg, 32},  // a folder
        {kData + "icons/invert.ico", ThumbnailSource::IconImages, 0},
        {kData + "icons/invert.ico", ThumbnailSource::IconImages, kMaxThumbnailSize + 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        IconBitmap out = Solid(4, 4);
        std::string reason;
        EXPECT_FALSE(MakeThumbnail(r.file, r.source, r.size, out, reason));
        EXPECT_FALSE(out.valid());
        EXPECT_FALSE(reason.empty());
    }
}

// A photo's thumbnail is turned upright as its EXIF orientation says: the
// same pixels as the plain photo's thumbnail, where the orientation puts them.
TEST(Thumbnail, PhotosShowUpright) {
    TempFolder t;
    std::ifstream in(kData + "jpeg/testorig.jpg", std::ios::binary);
    const std::vector<std::uint8_t> plain{std::istreambuf_iterator<char>(in), {}};
    IconBitmap upright;
    std::string reason;
    ASSERT_TRUE(MakeThumbnail(kData + "jpeg/testorig.jpg", ThumbnailSource::Jpeg, 64, upright, reason)) << reason;
    ASSERT_EQ((ThumbnailSize{upright.width, upright.height}), (ThumbnailSize{64, 42}));
    // The upright thumbnail's top-left and bottom-right pixels come from
    // these pixels of the plain one (64 x 42).
    const struct {
        int orientation;
        int topLeftX, topLeftY, bottomRightX, bottomRightY;
    } rows[] = {
        {2, 63, 0, 0, 41},   // mirrored left-right
        {3, 63, 41, 0, 0},   // turned 180
        {6, 0, 41, 63, 0},   // turned clockwise
        {8, 63, 0, 0, 41},   // turned counter-clockwise
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.orientation);
        // An EXIF block (little-endian TIFF, one entry) after the start marker.
        const std::vector<std::uint8_t> exif = {
            0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
            1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(r.orientation), 0, 0, 0, 0, 0, 0, 0};
        std::vector<std::uint8_t> bytes(plain.begin(), plain.begin() + 2);
        bytes.insert(bytes.end(), exif.begin(), exif.end());
        bytes.insert(bytes.end(), plain.begin() + 2, plain.end());
        const std::string file = t.Write("turned" + std::to_string(r.orientation) + ".jpg", bytes);
        IconBitmap out;
        ASSERT_TRUE(MakeThumbnail(file, ThumbnailSource::Jpeg, 64, out, reason)) << reason;
        const bool swaps = r.orientation >= 5;
        ASSERT_EQ(out.width, swaps ? 42 : 64);
        ASSERT_EQ(out.height, swaps ? 64 : 42);
        EXPECT_EQ(Pixel(out, 0, 0), Pixel(upright, r.topLeftX, r.topLeftY));
        EXPECT_EQ(Pixel(out, out.width - 1, out.height - 1), Pixel(upright, r.bottomRightX, r.bottomRightY));
    }
}

// The PNG read back through libpng holds the thumbnail's pixels exactly,
// alpha included; a write that fails leaves no file.
TEST(Thumbnail, WritesThePixelsAsPng) {
    TempFolder t;
    IconBitmap image = Solid(3, 2, 0x00000000u);
    image.colour = {0xFFFF0000u, 0x80102030u, 0x00000000u, 0xFF00FF00u, 0x01FFFFFFu, 0xFF0000FFu};
    const std::string path = t / "out.png";
    ASSERT_TRUE(WriteThumbnailPng(image, path));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_TRUE(png.format & PNG_FORMAT_FLAG_ALPHA);
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> back(6);
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr));
    // A fully transparent pixel's colour carries no meaning; the others match.
    back[2] &= 0xFF000000u;
    EXPECT_EQ(back, image.colour);

    EXPECT_FALSE(WriteThumbnailPng(image, t / "no such folder/out.png"));
    EXPECT_FALSE(WriteThumbnailPng(IconBitmap{}, t / "nothing.png"));
    EXPECT_FALSE(fs::exists(t / "nothing.png"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.path())) ++files;
    EXPECT_EQ(files, 1u);  // out.png, no temporary file
}

}  // namespace
