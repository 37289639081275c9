// The BMP file of a JPEG conversion written as the MCU rows are decoded:
// byte for byte the file the whole-picture output stage writes, for every
// layout, restart intervals, odd sizes and files cut short (their missing
// rows black); the whole picture at the end where the target is a FIFO;
// nothing at all where the frame header is never read or the file cannot
// be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_mcu_pipeline.h"
#include "files/jpeg_conversion.h"
#include "files/picture_files.h"
#include "jpeg_test_files.h"
#include "peer_tools.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using jpegtest::ReadAll;
using jpegtest::TempDir;
using jpegtest::WriteAll;
using peertools::Have;

// The file the whole-picture output stage makes: the 14-byte file header
// and the packed DIB it hands out (asking for the DIB keeps the rows whole).
Bytes WholeFile(const std::string& path, int* result) {
    PackedDib dib;
    *result = ReadJpegFile(path, nullptr, nullptr, nullptr, 0, nullptr, &dib);
    if (dib.empty()) return {};
    const std::uint32_t size = static_cast<std::uint32_t>(14 + dib.bytes.size());
    Bytes file = {'B', 'M', static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                  static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24), 0, 0, 0, 0, 54, 0, 0, 0};
    file.insert(file.end(), dib.bytes.begin(), dib.bytes.end());
    return file;
}

// Every file to convert: the fixtures and, where cjpeg is there, files of
// every layout made here, each also cut short.
std::vector<std::string> Inputs(const TempDir& dir) {
    std::vector<std::string> paths;
    for (const char* name : {"testorig.jpg", "peacock.s1x1-444.jpeg", "peacock.s-very-weird.jpeg",
                             "peacock.grayscale.jpeg", "testorig-restart-every-3-mcus.jpg",
                             "testorig-crop-17x13-420.jpg", "testorig-q2-16bit-qtables.jpg",
                             "truncated-half-scan.jpg"}) {
        paths.push_back(std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/" + name);
    }
    if (!Have("cjpeg")) {
        std::printf("cjpeg is not installed: only the fixtures converted\n");
        return paths;
    }
    struct Made {
        const char* name;
        const char* options;
        int width;
        int height;
    };
    const Made made[] = {
        {"420", "-sample 2x2", 643, 481},         {"422", "-sample 2x1", 641, 35},
        {"444", "-sample 1x1", 639, 483},         {"grey", "-grayscale", 645, 477},
        {"odd", "-sample 3x1,1x1,1x1", 97, 33},   {"restart", "-sample 2x2 -restart 1", 611, 487},
        {"one", "-sample 2x2", 1, 1},             {"exact", "-sample 2x2", 64, 48},
    };
    for (const Made& m : made) {
        const std::string jpeg = jpegtest::MakeWithCjpeg(dir, m.name, m.options, m.width, m.height);
        if (jpeg.empty()) continue;
        paths.push_back(jpeg);
        Bytes cut = ReadAll(jpeg);
        cut.resize(cut.size() / 2);
        const std::string cutPath = dir / (std::string(m.name) + "-cut.jpg");
        WriteAll(cutPath, cut);
        paths.push_back(cutPath);
    }
    return paths;
}

TEST(JpegStream, StreamedFilesAreTheWholePicturesFiles) {
    TempDir dir;
    const std::vector<std::string> inputs = Inputs(dir);
    for (const bool thread : {true, false}) {
        AllowJpegDrawingThread(thread);
        for (const auto decoders : {JpegConversionDecoders::Own, JpegConversionDecoders::Any}) {
        for (const std::string& in : inputs) {
            int wholeResult = -1;
            const Bytes whole = WholeFile(in, &wholeResult);
            ASSERT_FALSE(whole.empty()) << in;
            const std::string out = dir / "out.bmp";
            CopyOutcome copy = CopyOutcome::NotMade;
            const std::string copyPath = out;
            const int result = ConvertJpegFile(in, copyPath, decoders, &copy);
            EXPECT_EQ(result, wholeResult) << in;
            EXPECT_EQ(copy, CopyOutcome::Written) << in;
            EXPECT_TRUE(ReadAll(out) == whole) << in << (thread ? " (thread)" : "") << ": not the same bytes";
        }
        }
    }
    AllowJpegDrawingThread(true);
}

// A FIFO cannot take rows out of order: it gets the whole file at the end.
TEST(JpegStream, AFifoGetsTheWholeFileInOrder) {
    TempDir dir;
    const std::string in = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/testorig.jpg";
    int wholeResult = -1;
    const Bytes whole = WholeFile(in, &wholeResult);
    const std::string fifo = dir / "fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes got;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        std::uint8_t buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.insert(got.end(), buffer, buffer + n);
        ::close(fd);
    });
    // The writer opens the FIFO only once a reader is there.
    int result = -1;
    CopyOutcome copy = CopyOutcome::NotMade;
    for (int attempt = 0; attempt < 500 && copy != CopyOutcome::Written; ++attempt) {
        result = ConvertJpegFile(in, fifo, JpegConversionDecoders::Own, &copy);
        if (copy != CopyOutcome::Written) ::usleep(10000);
    }
    reader.join();
    EXPECT_EQ(result, wholeResult);
    EXPECT_EQ(copy, CopyOutcome::Written);
    EXPECT_TRUE(got == whole);
    struct stat st {};
    EXPECT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST(JpegStream, NothingIsLeftWhereNoFileIsWritten) {
    TempDir dir;
    struct Case {
        const char* what;
        Bytes file;
        std::string out;
        CopyOutcome copy;
    };
    const Bytes good = ReadAll(std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/testorig.jpg");
    Bytes noFrame = good;
    // SOF0 turned into a segment nobody reads: no frame header, no picture.
    for (std::size_t i = 2; i + 1 < noFrame.size(); ++i) {
        if (noFrame[i] == 0xFF && noFrame[i + 1] == 0xC0) {
            noFrame[i + 1] = 0xEF;
            break;
        }
    }
    const Case cases[] = {
        {"no frame header", noFrame, dir / "none.bmp", CopyOutcome::NotMade},
        {"a folder that is not there", good, dir / "missing/out.bmp", CopyOutcome::Failed},
    };
    for (const Case& c : cases) {
        const std::string in = dir / "in.jpg";
        WriteAll(in, c.file);
        CopyOutcome copy = CopyOutcome::NotMade;
        errno = 0;
        ConvertJpegFile(in, c.out, JpegConversionDecoders::Own, &copy);
        EXPECT_EQ(copy, c.copy) << c.what;
        if (c.copy == CopyOutcome::Failed) {
            EXPECT_EQ(errno, ENOENT) << c.what;
        }
        EXPECT_FALSE(fs::exists(c.out)) << c.what;
        int files = 0;
        for (const auto& e : fs::directory_iterator(dir / "")) files += e.path().filename() != "in.jpg";
        EXPECT_EQ(files, 0) << c.what << ": a file was left behind";
    }
}

}  // namespace
}  // namespace peekar
