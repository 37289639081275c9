// Decoding for the screen: JPEG (both decoders), BMP and GIF pictures made
// straight into a raster give exactly the pixels of the bitmaps the full
// entry points make, write every pixel of a reused buffer (rows a damaged
// file never reaches black), stop on the caller's flag with nothing handed
// out, and answer a failed allocation with "no memory" instead of an
// exception.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/bmp_file.h"
#include "codecs/decode_cancel.h"
#include "codecs/gif_file.h"
#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_mcu_draw.h"
#include "codecs/jpeg_mcu_pipeline.h"
#include "files/picture_files.h"
#include "gif_test_support.h"
#include "jpeg_test_files.h"
#include "peer_tools.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using jpegtest::ReadAll;
using jpegtest::TempDir;
using peertools::Have;

constexpr std::uint32_t kStale = 0x12345678;  // what a reused buffer held before

ByteSpan Span(const Bytes& b) { return ByteSpan(b.data(), b.size()); }

// A JPEG made by cjpeg in `dir` (empty when that fails).
Bytes Cjpeg(const TempDir& dir, const std::string& name, const std::string& options, int w, int h) {
    const std::string path = jpegtest::MakeWithCjpeg(dir, name, options, w, h);
    return path.empty() ? Bytes{} : ReadAll(path);
}

// A GIF of `frames` 4 x 4 frames, each of its own indexes.
Bytes AnimatedGif(int frames) {
    gif_test::GifBuilder b;
    b.Header(4, 4, 2);
    for (int f = 0; f < frames; ++f) {
        std::vector<int> values;
        for (int i = 0; i < 16; ++i) values.push_back((i + f) % 4);
        b.Image(0, 0, 4, 4).Data(2, gif_test::EncodeLzw(2, values));
    }
    return b.Trailer().bytes();
}

// A raster of w x h already holding other values, as a buffer the viewer
// reuses would.
Raster Stale(int w, int h) {
    Raster r;
    r.width = w;
    r.height = h;
    r.pixels.assign(static_cast<std::size_t>(w) * h, kStale);
    return r;
}

// The bitmap the full entry point makes on a true-colour screen.
struct Full {
    int result = 0;
    Raster bitmap;
};
Full FullJpeg(const Bytes& file) {
    Full f;
    DeviceContext dc;
    Palette palette;
    f.result = DecodeAnyJpeg(Span(file), &dc, &f.bitmap, &palette, 0, nullptr, nullptr);
    return f;
}

// Compares the screen picture of `file`, decoded into a fresh raster and
// into a reused one of the picture's size, with the full entry point's bitmap.
void ExpectSameAsBitmap(const Bytes& file, const std::string& what) {
    const Full full = FullJpeg(file);
    Raster fresh;
    EXPECT_EQ(DecodeAnyJpegPicture(Span(file), fresh), full.result) << what;
    EXPECT_EQ(fresh.width, full.bitmap.width) << what;
    EXPECT_EQ(fresh.height, full.bitmap.height) << what;
    EXPECT_TRUE(fresh.pixels == full.bitmap.pixels) << what << ": not the bitmap's pixels";
    if (full.bitmap.empty()) return;
    Raster reused = Stale(full.bitmap.width, full.bitmap.height);
    const std::uint32_t* buffer = reused.pixels.data();
    EXPECT_EQ(DecodeAnyJpegPicture(Span(file), reused), full.result) << what;
    EXPECT_EQ(reused.pixels.data(), buffer) << what << ": the buffer was not reused";
    EXPECT_TRUE(reused.pixels == full.bitmap.pixels) << what << ": a pixel was left as it was";
}

// Files of our decoder and of libjpeg, in every layout the drawing loops
// have, with and without vector instructions and the drawing thread.
TEST(PictureDecode, JpegPicturesAreTheBitmapsPixels) {
    struct Fixture {
        const char* name;
    };
    const Fixture fixtures[] = {
        {"testorig.jpg"},
        {"peacock.s1x1-444.jpeg"},
        {"peacock.s-very-weird.jpeg"},
        {"peacock.grayscale.jpeg"},
        {"peacock.progressive.jpeg"},
        {"testorig-restart-every-3-mcus.jpg"},
        {"testorig-crop-17x13-420.jpg"},
        {"truncated-half-scan.jpg"},
        {"32x32x8_cmyk_interleaved.jpg"},
        {"testorig-cmyk-adobe-imagemagick.jpg"},
    };
    std::vector<std::pair<std::string, Bytes>> files;
    for (const Fixture& f : fixtures) {
        files.emplace_back(f.name, ReadAll(std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/" + f.name));
        ASSERT_FALSE(files.back().second.empty()) << f.name;
    }
    if (Have("cjpeg")) {
        TempDir dir;
        struct Made {
            const char* name;
            const char* options;
            int width;
            int height;
        };
        // 640 x 480 and up are drawn on the second thread where there is one.
        const Made made[] = {
            {"420", "-sample 2x2", 643, 481},   {"422", "-sample 2x1", 641, 479},
            {"444", "-sample 1x1", 639, 483},   {"grey", "-grayscale", 645, 477},
            {"odd", "-sample 3x1,1x1,1x1", 97, 33}, {"restart", "-sample 2x2 -restart 1", 611, 487},
            {"small", "-sample 2x2", 9, 7},
        };
        for (const Made& m : made) {
            Bytes file = Cjpeg(dir, m.name, m.options, m.width, m.height);
            ASSERT_FALSE(file.empty()) << m.name;
            files.emplace_back(m.name, file);
            // Cut in the middle of its data: the rest must come out black.
            file.resize(file.size() * 2 / 3);
            files.emplace_back(std::string(m.name) + " cut", file);
        }
    } else {
        std::printf("cjpeg is not installed: only the fixtures checked\n");
    }
    for (const bool vector : {true, false}) {
        for (const bool thread : {true, false}) {
            AllowJpegVectorDrawing(vector);
            AllowJpegDrawingThread(thread);
            for (const auto& [name, file] : files) {
                ExpectSameAsBitmap(file, name + (vector ? " vector" : " plain") + (thread ? " thread" : ""));
            }
        }
    }
    AllowJpegVectorDrawing(true);
    AllowJpegDrawingThread(true);
}

TEST(PictureDecode, JpegFilesWithoutAPictureLeaveTheRasterEmpty) {
    struct Case {
        const char* what;
        Bytes file;
        int result;
    };
    const Bytes notJpeg = {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G', '!', '!'};
    const Bytes noFrame = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x06, 'a', 'b', 'c', 'd', 0xFF, 0xD9};
    const Case cases[] = {
        {"not a JPEG", notJpeg, kJpegNotJpeg},
        {"no frame header", noFrame, kJpegOk},
    };
    for (const Case& c : cases) {
        Raster r = Stale(4, 4);
        EXPECT_EQ(DecodeAnyJpegPicture(Span(c.file), r), c.result) << c.what;
        EXPECT_TRUE(r.empty()) << c.what;
        EXPECT_TRUE(r.pixels.empty()) << c.what;
    }
    Raster r = Stale(4, 4);
    EXPECT_EQ(ReadAnyJpegPicture("/nonexistent/peekar.jpg", r), kJpegCannotOpen);
    EXPECT_TRUE(r.empty());
}

// BMP files of every kind the rasteriser draws, short files included.
TEST(PictureDecode, BmpPicturesAreTheBitmapsPixels) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& entry : fs::directory_iterator(std::string(PEEKAR_TEST_DATA_DIR) + "/bmp")) {
        if (entry.path().extension() != ".bmp") continue;
        Bytes file = ReadAll(entry.path());
        files.emplace_back(entry.path().filename().string(), file);
        // Cut short: rows the file leaves out are black.
        file.resize(file.size() - file.size() / 3);
        files.emplace_back(entry.path().filename().string() + " cut", file);
    }
    ASSERT_GE(files.size(), 4u);
    for (const auto& [name, file] : files) {
        DeviceContext dc;
        Palette palette;
        Raster bitmap;
        const int loaded = LoadBmp(Span(file), &bitmap, &dc, &palette, 0, nullptr, nullptr);
        Raster picture = bitmap.empty() ? Raster{} : Stale(bitmap.width, bitmap.height);
        const BmpPictureResult result = LoadBmpPicture(Span(file), picture);
        EXPECT_EQ(result == BmpPictureResult::Made, loaded == 1) << name;
        EXPECT_EQ(picture.width, bitmap.width) << name;
        EXPECT_EQ(picture.height, bitmap.height) << name;
        EXPECT_TRUE(picture.pixels == bitmap.pixels) << name << ": not the bitmap's pixels";
    }
    const Bytes notBmp = {'B', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    Raster r = Stale(2, 2);
    EXPECT_EQ(LoadBmpPicture(Span(notBmp), r), BmpPictureResult::NotLoaded);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(ReadBmpPicture("/nonexistent/peekar.bmp", r), BmpPictureResult::CannotRead);
}

// ----------------------------------------------------------- cancelling

// A flag set before the call: every decoder stops at its first look and
// hands out nothing.
TEST(PictureDecode, AFlagSetBeforehandStopsEveryDecoder) {
    DecodeCancelFlag cancel{true};
    const std::string data = PEEKAR_TEST_DATA_DIR;
    struct JpegCase {
        const char* file;  // one of our decoder's, one of libjpeg's
    };
    for (const JpegCase c : {JpegCase{"/jpeg/testorig.jpg"}, JpegCase{"/jpeg/peacock.progressive.jpeg"}}) {
        Raster r = Stale(3, 3);
        EXPECT_EQ(ReadAnyJpegPicture(data + c.file, r, &cancel), kDecodeCancelled) << c.file;
        EXPECT_TRUE(r.empty()) << c.file;
        const Bytes file = ReadAll(data + c.file);
        EXPECT_EQ(DecodeAnyJpegPicture(Span(file), r, &cancel), kDecodeCancelled) << c.file;
        EXPECT_TRUE(r.empty()) << c.file;
    }
    for (const auto& entry : fs::directory_iterator(data + "/bmp")) {
        if (entry.path().extension() != ".bmp") continue;
        Raster r = Stale(3, 3);
        EXPECT_EQ(ReadBmpPicture(entry.path(), r, &cancel), BmpPictureResult::Cancelled) << entry.path();
        EXPECT_TRUE(r.empty());
        const Bytes file = ReadAll(entry.path());
        EXPECT_EQ(LoadBmpPicture(Span(file), r, &cancel), BmpPictureResult::Cancelled) << entry.path();
        EXPECT_TRUE(r.empty());
    }
    std::vector<Raster> bitmaps;
    std::vector<FrameRect> rects;
    GifFrameSet frames;
    frames.bitmaps = &bitmaps;
    frames.rects = &rects;
    frames.cancel = &cancel;
    const Bytes gif = AnimatedGif(3);
    EXPECT_EQ(ReadGifFrames(
                  [](const std::string&, const DeviceContext*, GifFrameSet*, PackedDib*) { return 0; },
                  "unused", nullptr, frames, nullptr),
              kDecodeCancelled);
    ASSERT_TRUE(MakeGifFrameSlots(frames, 3));
    EXPECT_EQ(DecodeGif(Span(gif), nullptr, &frames, nullptr), kDecodeCancelled);
    EXPECT_EQ(frames.frameCount, 0);
    for (const Raster& b : bitmaps) EXPECT_TRUE(b.empty());
}

// A row sink that sets the flag once it has been given `after` MCU rows.
class CancellingSink : public JpegRowSink {
public:
    CancellingSink(DecodeCancelFlag& flag, int after) : m_flag(flag), m_after(after) {}
    bool Begin(std::uint16_t, std::uint16_t height, std::uint16_t) override {
        m_height = height;
        return true;
    }
    void Rows(int top, int count, const std::uint8_t*) override {
        m_rows = top + count;
        if (++m_blocks == m_after) m_flag.store(true);
    }
    void End(const DibOutput&) override { m_ended = true; }
    bool ended() const { return m_ended; }
    int rows() const { return m_rows; }
    int height() const { return m_height; }

private:
    DecodeCancelFlag& m_flag;
    int m_after;
    int m_blocks = 0;
    int m_rows = 0;
    int m_height = 0;
    bool m_ended = false;
};

// Set during the decode, the flag stops it after the MCU row being decoded
// (a few more where rows are drawn on the second thread) and the result
// says so.
TEST(PictureDecode, AFlagSetDuringAJpegDecodeStopsItAtAnMcuRow) {
    if (!Have("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    TempDir dir;
    const Bytes file = Cjpeg(dir, "tall", "-sample 2x2", 640, 1600);  // 100 MCU rows
    ASSERT_FALSE(file.empty());
    for (const bool thread : {true, false}) {
        AllowJpegDrawingThread(thread);
        DecodeCancelFlag cancel{false};
        CancellingSink sink(cancel, 3);
        EXPECT_EQ(DecodeJpegRows(Span(file), sink, &cancel), kDecodeCancelled) << thread;
        EXPECT_FALSE(sink.ended()) << "a cancelled decode ended its sink";
        EXPECT_EQ(sink.height(), 1600);
        EXPECT_GE(sink.rows(), 3 * 16) << thread;
        EXPECT_LE(sink.rows(), 8 * 16) << thread << ": went on long after the flag";
    }
    AllowJpegDrawingThread(true);
}

// Set by the frame sink after the first frame, the flag stops the decode
// before the second is handed out.
TEST(PictureDecode, AFlagSetDuringAGifDecodeStopsItBetweenFrames) {
    const Bytes gif = AnimatedGif(4);
    DecodeCancelFlag cancel{false};
    std::vector<Raster> bitmaps;
    std::vector<Palette> palettes;
    GifFrameSet frames;
    frames.bitmaps = &bitmaps;
    frames.palettes = &palettes;
    frames.cancel = &cancel;
    ASSERT_TRUE(MakeGifFrameSlots(frames, 4));
    int sunk = 0;
    frames.frameDibSink = [&](int, ByteSpan) {
        ++sunk;
        cancel.store(true);
    };
    EXPECT_EQ(DecodeGif(Span(gif), nullptr, &frames, nullptr), kDecodeCancelled);
    EXPECT_EQ(sunk, 1);
    EXPECT_EQ(frames.frameCount, 1);
    EXPECT_FALSE(bitmaps[0].empty());
    for (std::size_t i = 1; i < bitmaps.size(); ++i) EXPECT_TRUE(bitmaps[i].empty()) << i;
}

// ------------------------------------------------------- no memory

// Runs `decode` in a child process whose address space is capped at its
// current size plus `roomBytes`; returns what it returned (-2: the child
// died, e.g. of an exception that escaped).
template <class F>
int InLimitedChild(std::uint64_t roomBytes, F decode) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const std::uint64_t limit = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + roomBytes;
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(100);
        ::_exit(decode() + 10);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) return -2;
    return WEXITSTATUS(status) - 10;
}

// A picture under the budget whose memory the system refuses gives each
// decoder's "no memory" result.
TEST(PictureDecode, AFailedAllocationIsNoMemory) {
    if (!Have("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    TempDir dir;
    // 9000 x 9000 pixels: 324 MB as a raster, in a child allowed 64 MB more.
    Bytes own = Cjpeg(dir, "small", "-sample 2x2", 16, 16);
    Bytes progressive = Cjpeg(dir, "smallp", "-progressive", 16, 16);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(progressive.empty());
    for (Bytes* f : {&own, &progressive}) {
        for (std::size_t i = 2; i + 8 < f->size(); ++i) {
            if ((*f)[i] == 0xFF && ((*f)[i + 1] == 0xC0 || (*f)[i + 1] == 0xC2)) {
                (*f)[i + 5] = 0x23;  // height 9000
                (*f)[i + 6] = 0x28;
                (*f)[i + 7] = 0x23;  // width 9000
                (*f)[i + 8] = 0x28;
                break;
            }
        }
    }
    constexpr std::uint64_t kRoom = 64u << 20;
    EXPECT_EQ(InLimitedChild(kRoom, [&] {
                  Raster r;
                  return DecodeAnyJpegPicture(Span(own), r);
              }),
              kJpegNoMemory);
    EXPECT_EQ(InLimitedChild(kRoom, [&] {
                  Raster r;
                  return DecodeAnyJpegPicture(Span(progressive), r);
              }),
              kJpegNoMemory);
    // A 24-bit BMP header declaring 9000 x 9000 over a few rows of data.
    Bytes bmp(54 + 4 * 27000, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 0x28;
    bmp[19] = 0x23;
    bmp[22] = 0x28;
    bmp[23] = 0x23;
    bmp[26] = 1;
    bmp[28] = 24;
    EXPECT_EQ(InLimitedChild(kRoom, [&] {
                  Raster r;
                  return static_cast<int>(LoadBmpPicture(Span(bmp), r));
              }),
              static_cast<int>(BmpPictureResult::NoMemory));
    Raster unlimited;
    EXPECT_EQ(LoadBmpPicture(Span(bmp), unlimited), BmpPictureResult::Made) << "the file itself is fine";
}

}  // namespace
}  // namespace peekar
