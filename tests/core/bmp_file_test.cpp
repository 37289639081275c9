// The BMP loader: colour paths, reduction, the copy file and packed DIB,
// failures, and what it does with every file of the shared BMP corpus.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "codecs/bmp_file.h"
#include "codecs/byte_reader.h"
#include "codecs/dib_raster.h"
#include "files/bmp_files.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The fixtures here must exist; the corpus need not, and the test that uses it skips itself.
const fs::path kData = fs::path(PEEKAR_TEST_DATA_DIR) / "bmp";
const fs::path kCorpus = fs::path(PEEKAR_CORPUS_DIR) / "bmp";

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFile(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Low byte first, as BMP stores numbers: 0x1234 becomes 34 12.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// Fields not set here keep BitmapInfoHeader's defaults. A negative h makes the picture top-down,
// and clrUsed 0 with 8 bits means a full table of 256 entries.
Bytes InfoHeader(int w, int h, int bits, std::uint32_t clrUsed = 0) {
    BitmapInfoHeader info;
    info.biWidth = w;
    info.biHeight = h;
    info.biBitCount = static_cast<std::uint16_t>(bits);
    info.biClrUsed = clrUsed;
    info.biXPelsPerMeter = 2835;
    Bytes b(40);
    info.Write(b.data());
    return b;
}

// A BMP file; bfSize and the reserved words are deliberately odd, since a
// copy must put the real length and zeros there.
Bytes BmpFile(const Bytes& headerArea, const Bytes& pixels) {
    Bytes f = {'B', 'M'};
    Put32(f, 0xDEAD);
    Put16(f, 0x1234);
    Put16(f, 0x5678);
    // The pixels start after everything in headerArea, so a colour table or a gap appended to it
    // moves them: 40 bytes of header, 8 of table and 6 of gap give 14 + 54 = 68.
    Put32(f, static_cast<std::uint32_t>(14 + headerArea.size()));
    f.insert(f.end(), headerArea.begin(), headerArea.end());
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// 24-bit rows, bottom-up, padded to 4 bytes, from rows of B,G,R triples.
Bytes Rows24(const std::vector<Bytes>& rows) {
    Bytes out;
    for (const Bytes& r : rows) {
        out.insert(out.end(), r.begin(), r.end());
        // Padding the total length pads the row, because each earlier row already ended on a
        // multiple of 4: two pixels are 6 bytes and grow to 8.
        out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    }
    return out;
}

// The process id in the name keeps test programs running side by side apart. Within one process
// all tests share the name, so only one Scratch may be alive at a time: its destructor deletes the
// folder with all its files.
struct Scratch {
    fs::path dir;
    Scratch() : dir(fs::temp_directory_path() / ("peekar-bmpfile-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string Write(const char* name, const Bytes& b) const {
        WriteFile(dir / name, b);
        return (dir / name).string();
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
};

// Loads with bitmap, dc and palette, as the viewer does.
struct Shown {
    int result = 0;
    Raster bitmap;
    Palette palette;
    PackedDib packed;
};
// The packed DIB is always asked for too. Tests compare result with 1 for a picture shown and 0
// otherwise.
Shown View(const std::string& path, int reduce, const std::string* copy = nullptr) {
    Shown s;
    DeviceContext dc;
    s.result = ReadBmpFile(path, &s.bitmap, &dc, &s.palette, reduce, copy, &s.packed);
    return s;
}

TEST(ReadBmpFile, ReducedCopyOfA24BitFile) {
    Scratch scratch;
    const std::string copy = scratch.Path("copy.bmp");
    const Bytes input = ReadFile(kData / "rgb24.bmp");  // 127 x 64
    ASSERT_FALSE(input.empty());
    // The wallpaper command's call: no bitmap, no dc, no palette.
    PackedDib packed;
    // The result is 0 though the copy works, since no bitmap was asked for; the copy itself has to
    // show success.
    EXPECT_EQ(ReadBmpFile((kData / "rgb24.bmp").string(), nullptr, nullptr, nullptr, 1, &copy,
                          &packed),
              0);
    const Bytes out = ReadFile(copy);
    // 1078 is 14 bytes of file header, 40 of info header and 256 table entries of 4. A row of 127
    // one-byte pixels is padded to 128.
    ASSERT_EQ(out.size(), 1078u + 128u * 64u);
    EXPECT_EQ(Le32(&out[2]), out.size());
    EXPECT_EQ(Le32(&out[6]), 0u);
    EXPECT_EQ(Le32(&out[10]), 1078u);
    const BitmapInfoHeader h = BitmapInfoHeader::Read(&out[14]);
    const BitmapInfoHeader in = BitmapInfoHeader::Read(&input[14]);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biSizeImage, 128u * 64u);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 256u);
    EXPECT_EQ(h.biWidth, in.biWidth);
    EXPECT_EQ(h.biHeight, in.biHeight);
    EXPECT_EQ(h.biXPelsPerMeter, in.biXPelsPerMeter);
    EXPECT_EQ(packed.bytes, Bytes(out.begin() + 14, out.end()));
    // Row padding of the 8-bit rows stays zero.
    for (int y = 0; y < 64; ++y) EXPECT_EQ(out[1078 + y * 128 + 127], 0) << y;

    // Shown reduced: 256 palette entries, and the bitmap shows the palette colours.
    const Shown s = View((kData / "rgb24.bmp").string(), 1);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.palette.entries.size(), 256u);
    ASSERT_EQ(s.bitmap.width, 127);
    // Reduced colours have the low three bits of each channel clear, for instance 0xF8 but not
    // 0xFF. The mask leaves alpha out.
    for (std::uint32_t px : s.bitmap.pixels) ASSERT_EQ(px & 0x070707, 0u);
}

TEST(ReadBmpFile, UnreducedCopyIsTheFileWithItsLengthAndZeroReservedWords) {
    Scratch scratch;
    const std::string copy = scratch.Path("copy.bmp");
    // An 8-bit picture with a gap between its table and its pixels.
    Bytes area = InfoHeader(3, 2, 8, 2);
    // Stored low byte first, 0x00FF0000 is the bytes 00 00 FF 00 in blue, green, red order: index
    // 0 is red and index 1 is blue.
    for (std::uint32_t c : {0x00FF0000u, 0x000000FFu}) Put32(area, c);
    for (int i = 0; i < 6; ++i) area.push_back(0xAB);
    // Rows of three indices and one padding byte, bottom row first. So the bitmap starts with the
    // second row, 1 1 1, as three blue pixels, and ends with 0 1 0 as red, blue, red.
    const Bytes input = BmpFile(area, {0, 1, 0, 0, 1, 1, 1, 0});
    const std::string path = scratch.Write("in.bmp", input);
    const Shown s = View(path, 1, &copy);  // reduce applies to 24-bit pictures only
    EXPECT_EQ(s.result, 1);
    Bytes expected = input;
    PutLe32(&expected[2], static_cast<std::uint32_t>(input.size()));
    // One write clears both 16-bit reserved words, at 6 and 8. The gap must survive in the copy
    // and in the packed DIB.
    PutLe32(&expected[6], 0);
    EXPECT_EQ(ReadFile(copy), expected);
    EXPECT_EQ(s.packed.bytes, Bytes(input.begin() + 14, input.end()));
    EXPECT_EQ(s.bitmap.pixels, (std::vector<std::uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF0000FF,
                                                           0xFFFF0000, 0xFF0000FF, 0xFFFF0000}));
}

TEST(ReadBmpFile, PaletteComesFromTheFileTableOrIsHalftone) {
    Scratch scratch;
    // 256-entry table, entry i = (blue i, green 255 - i, red 7, reserved i & 3).
    Bytes area = InfoHeader(1, 1, 8);
    for (int i = 0; i < 256; ++i) {
        area.insert(area.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 7, static_cast<std::uint8_t>(i & 3)});
    }
    const Shown pal8 = View(scratch.Write("pal8.bmp", BmpFile(area, {200, 0, 0, 0})), 0);
    EXPECT_EQ(pal8.result, 1);
    ASSERT_EQ(pal8.palette.entries.size(), 256u);
    // PaletteEntry lists red, green and blue, then the table's reserved byte: entry 200 has 200 &
    // 3 = 0. Entry 3 below has 3, which shows that the byte is carried over.
    EXPECT_EQ(pal8.palette.entries[200], (PaletteEntry{7, 55, 200, 0}));
    EXPECT_EQ(pal8.palette.entries[3], (PaletteEntry{7, 252, 3, 3}));
    EXPECT_EQ(pal8.bitmap.pixels, RasterPixels{0xFF0737C8});

    // A 24-bit picture with a table is never reduced; its table is the palette.
    Bytes area24 = InfoHeader(2, 1, 24, 1);
    Put32(area24, 0x00112233);
    const std::string copy = scratch.Path("copy24.bmp");
    const Bytes input24 = BmpFile(area24, Rows24({{1, 2, 3, 4, 5, 6}}));
    const Shown t = View(scratch.Write("t24.bmp", input24), 1, &copy);
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.palette.entries, (std::vector<PaletteEntry>{{0x11, 0x22, 0x33, 0}}));
    // The input is 14 + 44 + 8 = 66 bytes. A reduced copy would be 1078 + 4, so equal sizes show
    // that reduction was skipped.
    EXPECT_EQ(ReadFile(copy).size(), input24.size());
    EXPECT_EQ(t.bitmap.pixels, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504}));

    // Without a table (and not reduced): a halftone palette.
    const Shown h = View(scratch.Write("h24.bmp", BmpFile(InfoHeader(1, 1, 24), {1, 2, 3, 0})), 0);
    EXPECT_EQ(h.result, 1);
    EXPECT_TRUE(h.palette.halftone);
}

TEST(ReadBmpFile, ReducedStridesAndOrientation) {
    struct Case {
        const char* name;
        int width, height;
        std::size_t pixelBytes;  // of the 8-bit copy
    };
    const Case cases[] = {
        {"3 px wide: 24-bit rows of 12 become 8-bit rows of 4", 3, 2, 8},
        {"4 px wide: 8-bit rows of 4", 4, 2, 8},
        {"5 px wide: 8-bit rows of 8", 5, 2, 16},
        {"top-down keeps its negative height", 3, -2, 8},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rows = c.height < 0 ? -c.height : c.height;
        // Three pixels take 9 bytes and round up to 12; five take 15 and round up to 16.
        const std::size_t stride24 = (3 * c.width + 3) & ~3;
        Bytes pixels(stride24 * rows, 0);
        // First stored row red, the others blue.
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < c.width; ++x) pixels[y * stride24 + 3 * x + (y == 0 ? 2 : 0)] = 255;
        }
        const std::string copy = scratch.Path("copy.bmp");
        const Shown s = View(scratch.Write("in.bmp", BmpFile(InfoHeader(c.width, c.height, 24), pixels)), 1, &copy);
        EXPECT_EQ(s.result, 1);
        const Bytes out = ReadFile(copy);
        ASSERT_EQ(out.size(), 1078 + c.pixelBytes);
        const BitmapInfoHeader h = BitmapInfoHeader::Read(&out[14]);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biSizeImage, c.pixelBytes);
        ASSERT_EQ(s.bitmap.height, rows);
        // The first stored row is at the top only when the height is negative. Reduction turns 255
        // into 0xF8.
        const bool redOnTop = c.height < 0;
        EXPECT_EQ(s.bitmap.at(0, 0), redOnTop ? 0xFFF80000u : 0xFF0000F8u);
        EXPECT_EQ(s.bitmap.at(c.width - 1, rows - 1), redOnTop ? 0xFF0000F8u : 0xFFF80000u);
    }
}

TEST(ReadBmpFile, FilesWithoutAFullInfoHeaderAreShown) {
    // 12-byte core headers put the pixels before byte 54.
    Scratch scratch;
    // Size 12, then 16-bit width 2, height 1, planes 1 and 24 bits. The pixels start at 14 + 12 =
    // 26.
    Bytes core24 = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0};
    const Shown a = View(scratch.Write("core24.bmp", BmpFile(core24, {255, 0, 0, 0, 0, 255, 0, 0})), 0);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.bitmap.pixels, (std::vector<std::uint32_t>{0xFF0000FF, 0xFFFF0000}));
    EXPECT_TRUE(a.palette.halftone);

    // Core tables have three bytes an entry and no reserved byte, so the palette gets 0 there. The
    // pixel byte 0x40 is binary 01 followed by zeros: index 0, then index 1.
    Bytes core1 = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0};  // black, green
    const Shown b = View(scratch.Write("core1.bmp", BmpFile(core1, {0x40, 0, 0, 0})), 0);
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(b.bitmap.pixels, (std::vector<std::uint32_t>{0xFF000000, 0xFF00FF00}));
    EXPECT_EQ(b.palette.entries, (std::vector<PaletteEntry>{{0, 0, 0, 0}, {0, 255, 0, 0}}));
}

// 14 + 40 + 4 = 58 bytes, with one pixel of three bytes and one byte of padding. It is the
// starting point for the bad files below.
const Bytes kGoodTiny = BmpFile(InfoHeader(1, 1, 24), {1, 2, 3, 0});

struct AcceptanceCase {
    const char* name;
    Bytes file;
    // False means that neither a copy nor a packed DIB may come out. It does not say whether the
    // picture can be shown.
    bool readable;  // the copy is still written
};

// Files the loader refuses, and one it takes though it cannot show it.
std::vector<AcceptanceCase> AcceptanceCases() {
    const Bytes& good = kGoodTiny;
    // Writes four bytes at a file offset: 10 is the pixel start, 18 the width, 22 the height. At
    // 28 lie the 16-bit bit count and then the compression field, so 0x00020018 keeps 24 bits and
    // puts 2 in the low half of the compression.
    auto with = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        PutLe32(&b[at], v);
        return b;
    };
    Bytes huge = with(18, 200000);  // 200000 x 200000
    PutLe32(&huge[22], 200000);
    Bytes notBm = good;
    notBm[1] = 'A';
    return {
        {"not BM", notBm, false},
        {"empty file", {}, false},
        {"pixels start at the end", with(10, static_cast<std::uint32_t>(good.size())), false},
        {"pixels start past the end", with(10, 0xFFFFFFF0), false},
        {"pixels start inside the file header", with(10, 4), false},
        {"shorter than 54 bytes", Bytes(good.begin(), good.begin() + 50), false},
        {"over the memory budget", huge, false},
        {"unusable header, still copied", with(28, 0x00020018), true},  // 2 planes
    };
}

TEST(ReadBmpFile, FailuresGiveZero) {
    Scratch scratch;
    const Bytes& good = kGoodTiny;
    using Case = AcceptanceCase;
    const std::vector<Case> cases = AcceptanceCases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = scratch.Path("copy.bmp");
        // A copy left by the case before would make the exists check below give a wrong answer.
        fs::remove(copy);
        const Shown s = View(scratch.Write("bad.bmp", c.file), 0, &copy);
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(fs::exists(copy), c.readable);
        EXPECT_EQ(s.packed.empty(), !c.readable);
    }
    EXPECT_EQ(View(scratch.Path("missing.bmp"), 0).result, 0);

    // A readable file without a device context gives 0, and still the packed DIB.
    PackedDib packed;
    // The stale byte shows that the call replaces what packed held: the size must be 58 - 14 = 44,
    // not 45.
    packed.bytes = {1};
    Raster bitmap;
    EXPECT_EQ(ReadBmpFile(scratch.Write("ok.bmp", good), &bitmap, nullptr, nullptr, 0, nullptr, &packed), 0);
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(packed.bytes.size(), good.size() - 14);
}

// With only an unreduced copy asked for, the file is copied without being
// loaded: the same files are accepted and the copy is the loader's, byte
// for byte, also into a FIFO (written through a buffer, not by the kernel).
TEST(ReadBmpFile, CopyAloneIsTheLoadersCopy) {
    Scratch scratch;
    std::vector<AcceptanceCase> cases = AcceptanceCases();
    cases.push_back({"tiny 24-bit", kGoodTiny, true});
    for (const char* fixture : {"rgb24.bmp", "pal4rle.bmp", "pal1.bmp"}) {
        cases.push_back({fixture, ReadFile(kData / fixture), true});
    }
    // An 8-bit picture with a gap between its table and its pixels, and a
    // core-header file whose pixels start before byte 54.
    Bytes area = InfoHeader(3, 2, 8, 2);
    for (std::uint32_t c : {0x00FF0000u, 0x000000FFu}) Put32(area, c);
    for (int i = 0; i < 6; ++i) area.push_back(0xAB);
    cases.push_back({"gap after the table", BmpFile(area, {0, 1, 0, 0, 1, 1, 1, 0}), true});
    Bytes core;
    Put32(core, 12);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 1);
    Put16(core, 24);
    cases.push_back({"core header", BmpFile(core, {9, 8, 7, 6, 5, 4, 0, 0}), true});

    for (const AcceptanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = scratch.Write("in.bmp", c.file);
        const std::string loaded = scratch.Path("loaded.bmp");
        const std::string copied = scratch.Path("copied.bmp");
        fs::remove(loaded);
        fs::remove(copied);
        CopyOutcome fromLoader = CopyOutcome::NotMade;
        // The reference copy: LoadBmp gets the bytes in memory and writes through a BmpFileCopy,
        // while the call further down gets only paths.
        BmpFileCopy loadedCopy(loaded);
        LoadBmp(ByteSpan(c.file.data(), c.file.size()), nullptr, nullptr, nullptr, 0, &loadedCopy, nullptr, nullptr,
                &fromLoader);
        // Starts at Failed, unlike fromLoader, so that a NotMade result proves ReadBmpFile set it.
        CopyOutcome alone = CopyOutcome::Failed;
        EXPECT_EQ(ReadBmpFile(in, nullptr, nullptr, nullptr, 0, &copied, nullptr, &alone), 0);
        EXPECT_EQ(alone, fromLoader);
        EXPECT_EQ(alone, c.readable ? CopyOutcome::Written : CopyOutcome::NotMade);
        ASSERT_EQ(fs::exists(copied), c.readable);
        if (!c.readable) continue;
        EXPECT_EQ(ReadFile(copied), ReadFile(loaded));

        const std::string fifo = scratch.Path("fifo.bmp");
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The reader opens first and without blocking: a blocking open would wait for a writer
        // that this same thread has yet to start. It also gives the writer a reader, without which
        // a non-blocking open for writing fails with ENXIO.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // Nobody reads until this returns, so the whole file must fit in the pipe. The pixels of
        // rgb24.bmp take 64 rows of 384 bytes, 24,576 in all, below Linux's default capacity of 64
        // KiB.
        EXPECT_EQ(ReadBmpFile(in, nullptr, nullptr, nullptr, 0, &fifo, nullptr, &alone), 0);
        EXPECT_EQ(alone, CopyOutcome::Written);
        // One byte more than the source, so a copy that is too long cannot pass for an equal one.
        Bytes got(c.file.size() + 1);
        const ssize_t n = ::read(reader, got.data(), got.size());
        ::close(reader);
        got.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        EXPECT_EQ(got, ReadFile(loaded));
    }
    CopyOutcome missing = CopyOutcome::Failed;
    const std::string copy = scratch.Path("copy.bmp");
    ReadBmpFile(scratch.Path("missing.bmp"), nullptr, nullptr, nullptr, 0, &copy, nullptr, &missing);
    // A source that cannot be read is not a failed write, so OnWallpaper, which reports only
    // Failed, shows no message for it.
    EXPECT_EQ(missing, CopyOutcome::NotMade);
}

// ---- pictures against reference renderings --------------------------------

bool LoadPng(const fs::path& p, Raster& out, std::vector<std::uint8_t>& alpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
    // On a little-endian machine these bytes read as 0xAARRGGBB, the layout of Raster pixels.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    alpha.clear();
    for (std::uint32_t& px : pixels) {
        // Alpha is kept apart and the pixel made opaque, because the loader's pixels have 0xFF
        // there and the comparison takes in all 32 bits.
        alpha.push_back(static_cast<std::uint8_t>(px >> 24));
        px |= 0xFF000000;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(pixels.begin(), pixels.end());
    return true;
}

// Pixels that differ where the reference is opaque.
int Differences(const Raster& shown, const fs::path& png) {
    Raster ref;
    std::vector<std::uint8_t> alpha;
    if (!LoadPng(png, ref, alpha)) {
        ADD_FAILURE() << "cannot read " << png;
        // -1 cannot be mistaken for "no differences", so the caller's check against 0 fails as
        // well.
        return -1;
    }
    if (shown.width != ref.width || shown.height != ref.height) {
        ADD_FAILURE() << "size " << shown.width << "x" << shown.height << " vs " << ref.width
                      << "x" << ref.height;
        return -1;
    }
    int n = 0;
    for (std::size_t i = 0; i < ref.pixels.size(); ++i) {
        n += alpha[i] == 255 && shown.pixels[i] != ref.pixels[i];
    }
    return n;
}

TEST(ReadBmpFile, FixturesMatchTheirReferences) {
    // pal4rle.bmp is held against pal4.png, not a reference of its own: compression must not
    // change the picture.
    const std::pair<const char*, const char*> cases[] = {
        {"rgb24.bmp", "rgb24.png"}, {"pal4rle.bmp", "pal4.png"}, {"pal1.bmp", "pal1.png"}};
    for (const auto& [bmp, png] : cases) {
        SCOPED_TRACE(bmp);
        const Shown s = View((kData / bmp).string(), 0);
        ASSERT_EQ(s.result, 1);
        EXPECT_EQ(Differences(s.bitmap, kData / png), 0);
        // The packed DIB draws the same picture.
        Raster again;
        ASSERT_TRUE(RasterisePackedDib(ByteSpan(s.packed.bytes.data(), s.packed.bytes.size()), again));
        EXPECT_EQ(again.pixels, s.bitmap.pixels);
    }
}

TEST(ReadBmpFile, EveryCorpusFileHasItsExpectedOutcome) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    std::ifstream list(kData / "corpus-expected.txt");
    ASSERT_TRUE(list) << "corpus-expected.txt missing";
    std::set<std::string> listed;
    std::string line;
    while (std::getline(list, line)) {
        // Cuts a comment off. Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string path, outcome, reference;
        // Blank and comment lines have no two fields and are passed over. The third is optional:
        // if it is missing, reference stays empty and only the outcome is checked.
        if (!(fields >> path >> outcome)) continue;
        fields >> reference;
        SCOPED_TRACE(path);
        listed.insert(path);
        const Shown s = View((kCorpus / path).string(), 0);
        EXPECT_EQ(s.result, outcome == "shown" ? 1 : 0);
        if (!reference.empty() && s.result == 1) {
            EXPECT_EQ(Differences(s.bitmap, kCorpus / "bmpsuite-2.8" / "html" / (reference + ".png")), 0);
        }
        // Reduced and without a bitmap, as the wallpaper command loads it: never a crash.
        PackedDib packed;
        ReadBmpFile((kCorpus / path).string(), nullptr, nullptr, nullptr, 1, nullptr, &packed);
    }
    // Every file outside the good set is listed.
    for (const auto& e : fs::recursive_directory_iterator(kCorpus)) {
        const std::string rel = fs::relative(e.path(), kCorpus).string();
        // rfind with position 0 tests for a prefix. Files under bmpsuite-2.8/g/ may go unlisted,
        // and only listed files are loaded above.
        if (e.path().extension() != ".bmp" || rel.rfind("bmpsuite-2.8/g/", 0) == 0) continue;
        EXPECT_TRUE(listed.count(rel)) << rel << " has no expected outcome";
    }
}

}  // namespace
}  // namespace peekar
