// The viewer's JPEG path: the marker walk sends each file to the decoder
// that reads it; files libjpeg decodes (progressive, arithmetic, grey and
// colour, odd sizes, Adobe CMYK and YCCK) give exactly djpeg's pixels; the
// files our decoder reads give byte for byte what our decoder alone gives;
// truncated, over-budget and endless files never crash and give what
// libjpeg decoded or a refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_libjpeg.h"
#include "jpeg_test_builder.h"
#include "jpeg_test_files.h"
#include "peer_tools.h"
#include "files/picture_files.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;
using jpegtest::Append;
using jpegtest::ReadAll;
using jpegtest::TempDir;
using jpegtest::WriteAll;
using jpegtest::WriteSource;
using jpegtest::Bytes;
using jpegtest::Segment;
using jpegtest::Sof;

using peertools::Have;
using peertools::Run;

// A picture as rows of 0xRRGGBB, top row first.
struct Picture {
    // A default picture is 0 x 0 with no pixels, which both readers below return when they cannot
    // make one.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    // Sizes and pixels are both compared. Two empty pictures are equal, so a match says something
    // only once one side is known to hold a picture.
    bool operator==(const Picture&) const = default;
};

// djpeg's picture of a file (PPM for colour and CMYK, PGM for grey); empty
// when djpeg made none.
Picture PeerPicture(const std::string& path) {
    // Error text is thrown away, so a file djpeg rejects simply gives output too short to parse,
    // and the checks below turn that into an empty picture.
    const std::string ppm = Run("djpeg -ppm '" + path + "' 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    // A maximum of 255 means one byte per sample, which the reading loop relies on.
    if (!(in >> magic >> w >> h >> maxval) || (magic != "P6" && magic != "P5") || maxval != 255)
        return {};
    // Exactly one whitespace byte separates the header from the samples. It is taken with get()
    // because a formatted read would also swallow leading samples that happen to have whitespace
    // values.
    in.get();
    const int channels = magic == "P6" ? 3 : 1;
    const std::size_t at = static_cast<std::size_t>(in.tellg());
    // Checked before the loop, since the samples are read through raw pointers. Output cut short
    // counts as no picture.
    if (ppm.size() < at + static_cast<std::size_t>(w) * h * channels) return {};
    Picture p{w, h, {}};
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
        const auto* s = reinterpret_cast<const std::uint8_t*>(ppm.data() + at + i * channels);
        // A grey sample is repeated in red, green and blue, so grey files compare with the 24-bit
        // pictures our side produces.
        p.rgb.push_back(channels == 3 ? (s[0] << 16) | (s[1] << 8) | s[2]
                                      : (s[0] << 16) | (s[0] << 8) | s[0]);
    }
    return p;
}

// The picture of a 24-bit PackedDib (bottom-up BGR rows).
Picture DibPicture(const PackedDib& dib) {
    // The header must be complete before it is read; the 40 bytes are also where the rows of a
    // 24-bit picture begin, as it has no colour table.
    if (dib.bytes.size() < 40) return {};
    const BitmapInfoHeader h = BitmapInfoHeader::Read(dib.bytes.data());
    if (h.biBitCount != 24) return {};
    const int w = h.biWidth;
    const int rows = h.biHeight;
    // Rows are padded to a multiple of four bytes. A width of 37 needs 111 bytes and gets (111 +
    // 3) & ~3 = 112.
    const std::size_t stride = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    if (dib.bytes.size() < 40 + stride * rows) return {};
    Picture p{w, rows, {}};
    for (int y = 0; y < rows; ++y) {
        // The last stored row is the top one, so y = 0 reads row number rows - 1, which puts the
        // result in the top-first order of PeerPicture.
        const std::uint8_t* row = dib.bytes.data() + 40 + stride * (rows - 1 - y);
        for (int x = 0; x < w; ++x) {
            p.rgb.push_back((row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]);
        }
    }
    return p;
}

Picture RasterPicture(const Raster& r) {
    Picture p{r.width, r.height, {}};
    // The top byte is dropped because the other pictures carry colour alone and equality compares
    // whole values.
    for (std::uint32_t v : r.pixels) p.rgb.push_back(v & 0xFFFFFF);
    return p;
}

// ------------------------------------------------------------- the walk

Bytes Soi() { return {0xFF, 0xD8}; }
Bytes Eoi() { return {0xFF, 0xD9}; }

// A file of the given segments between SOI and EOI.
Bytes FileOf(std::initializer_list<Bytes> segments) {
    Bytes f = Soi();
    for (const Bytes& s : segments) Append(f, s);
    Append(f, Eoi());
    return f;
}

// Each component is given as its id, its sampling factors and its quantisation table. 0x22 against
// 0x11 stores the first at twice the width and height of the others.
Bytes Colour(std::uint8_t marker) {
    return Sof(marker, 16, 16, {{1, 0x22, 0}, {2, 0x11, 0}, {3, 0x11, 0}});
}
Bytes Grey(std::uint8_t marker) { return Sof(marker, 16, 16, {{1, 0x11, 0}}); }
// Component ids run from 1 up, matching the frames built by Colour and Grey. Passing fewer than
// the frame declares gives a first scan that is not interleaved.
Bytes ScanOf(int components) {
    std::vector<std::array<int, 2>> ids;
    for (int i = 1; i <= components; ++i) ids.push_back({i, 0});
    return jpegtest::Sos(ids);
}
// An APP14 segment. Its last byte tells how the colours are coded: 0 for RGB or CMYK as stored, 1
// for YCbCr, 2 for YCCK.
Bytes Adobe(int transform) {
    return Segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0,
                          static_cast<std::uint8_t>(transform)});
}
// The sample precision sits at offset 4, after the two marker bytes and the two length bytes. The
// segment is taken by value, so the caller's copy stays unchanged.
Bytes WithPrecision(Bytes sof, int bits) {
    sof[4] = static_cast<std::uint8_t>(bits);
    return sof;
}

TEST(JpegAny, TheMarkerWalkChoosesTheDecoder) {
    using C = JpegDecoderChoice;
    struct Case {
        const char* what;
        Bytes file;
        C expected;
    };
    // Built in steps because FileOf joins segments without gaps. Both inserts go just before the
    // closing EOI, giving SOI, APP0, "hello", frame, scan, EOI.
    Bytes junk = FileOf({jpegtest::App0(16)});
    junk.insert(junk.end() - 2, {'h', 'e', 'l', 'l', 'o'});
    const Bytes afterJunk = FileOf({Colour(0xC0), ScanOf(3)});
    // The SOI and EOI of the second file are left out, so the result has one of each and the stray
    // text is the only irregular part.
    junk.insert(junk.end() - 2, afterJunk.begin() + 2, afterJunk.end() - 2);

    // Files without a usable frame header go to our decoder as well as those it reads. The walk
    // does not stop at the first frame header: a progressive one after a baseline one still
    // changes the choice.
    const Case cases[] = {
        {"baseline colour", FileOf({jpegtest::App0(16), Colour(0xC0), ScanOf(3)}), C::Own},
        {"baseline grey", FileOf({Grey(0xC0), ScanOf(1)}), C::Own},
        {"extended sequential", FileOf({Colour(0xC1), ScanOf(3)}), C::Own},
        {"ids counted from 0",
         FileOf({Sof(0xC0, 8, 8, {{0, 0x11, 0}, {1, 0x11, 0}, {2, 0x11, 0}}),
                 jpegtest::Sos({{0, 0}, {1, 0}, {2, 0}})}),
         C::Own},
        {"Adobe YCbCr", FileOf({Adobe(1), Colour(0xC0), ScanOf(3)}), C::Own},
        {"Adobe transform 0 on a grey file", FileOf({Adobe(0), Grey(0xC0), ScanOf(1)}), C::Own},
        {"no scan yet", FileOf({Colour(0xC0)}), C::Own},
        {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, C::Own},
        {"no frame header", FileOf({jpegtest::App0(16), jpegtest::Dqt(0, 0)}), C::Own},
        {"empty", Bytes{}, C::Own},
        {"progressive", FileOf({Colour(0xC2), ScanOf(1)}), C::Libjpeg},
        {"lossless", FileOf({Grey(0xC3), ScanOf(1)}), C::Libjpeg},
        {"differential sequential", FileOf({Grey(0xC5), ScanOf(1)}), C::Libjpeg},
        {"differential progressive", FileOf({Grey(0xC6), ScanOf(1)}), C::Libjpeg},
        {"differential lossless", FileOf({Grey(0xC7), ScanOf(1)}), C::Libjpeg},
        {"arithmetic sequential", FileOf({Colour(0xC9), ScanOf(3)}), C::Libjpeg},
        {"arithmetic progressive", FileOf({Grey(0xCA), ScanOf(1)}), C::Libjpeg},
        {"arithmetic lossless", FileOf({Grey(0xCB), ScanOf(1)}), C::Libjpeg},
        {"arithmetic differential", FileOf({Grey(0xCD), ScanOf(1)}), C::Libjpeg},
        {"arithmetic differential progressive", FileOf({Grey(0xCE), ScanOf(1)}), C::Libjpeg},
        {"arithmetic differential lossless", FileOf({Grey(0xCF), ScanOf(1)}), C::Libjpeg},
        {"JPEG-LS", FileOf({Grey(0xF7), ScanOf(1)}), C::Libjpeg},
        {"four components",
         FileOf({Adobe(2),
                 Sof(0xC0, 8, 8, {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}, {4, 0x11, 0}}),
                 ScanOf(4)}),
         C::Libjpeg},
        {"two components", FileOf({Sof(0xC0, 8, 8, {{1, 0x11, 0}, {2, 0x11, 0}}), ScanOf(2)}),
         C::Libjpeg},
        {"12-bit samples", FileOf({WithPrecision(Colour(0xC1), 12), ScanOf(3)}), C::Own},
        {"one component in the first scan", FileOf({Colour(0xC0), ScanOf(1)}), C::Libjpeg},
        {"RGB ids", FileOf({Sof(0xC0, 8, 8, {{'R', 0x11, 0}, {'G', 0x11, 0}, {'B', 0x11, 0}}),
                            jpegtest::Sos({{'R', 0}, {'G', 0}, {'B', 0}})}),
         C::Libjpeg},
        {"Adobe RGB", FileOf({Adobe(0), Colour(0xC0), ScanOf(3)}), C::Libjpeg},
        {"zero sampling factor",
         FileOf({Sof(0xC0, 8, 8, {{1, 0x10, 0}, {2, 0x11, 0}, {3, 0x11, 0}}), ScanOf(3)}),
         C::Libjpeg},
        {"a second, progressive frame header", FileOf({Colour(0xC0), Colour(0xC2), ScanOf(3)}),
         C::Libjpeg},
        {"bytes between segments", junk, C::Libjpeg},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseJpegDecoder(ByteSpan(c.file.data(), c.file.size())), c.expected) << c.what;
    }
}

// ------------------------------------------------------ libjpeg's pictures

struct Decoded {
    // Starts at a value other than 0, the code for success.
    int result = -1;
    PackedDib dib;
    Raster bitmap;
};

// Asks for both forms of the picture at once, the bitmap and the packed DIB, so that one decode
// can be checked both ways. With reduce at 1 the DIB has 8 bits per pixel and a colour table.
Decoded DecodeAny(const Bytes& file, int reduce = 0) {
    Decoded d;
    DeviceContext dc;
    Palette palette;
    d.result = DecodeAnyJpeg(ByteSpan(file.data(), file.size()), &dc, &d.bitmap, &palette, reduce,
                             nullptr, &d.dib);
    return d;
}

TEST(JpegAny, CjpegFilesOurDecoderRefusesGiveDjpegsPixels) {
    if (!Have("cjpeg") || !Have("djpeg")) GTEST_SKIP() << "cjpeg or djpeg is not installed";
    TempDir dir;
    // A scan script of one scan per component: a sequential file that is
    // not interleaved.
    const std::string script = dir / "scans.txt";
    {
        // The script names one component per scan. The surrounding block closes the stream, so the
        // text is written out before cjpeg reads the file.
        std::ofstream s(script);
        s << "0;\n1;\n2;\n";
    }
    struct Case {
        const char* name;
        std::string options;
        int width;
        int height;
    };
    // Sizes are mostly no multiple of the 8 or 16 pixel blocks, so the last column and row of
    // blocks are only partly used and the cropping is tested too.
    const Case cases[] = {
        {"progressive", "-progressive", 37, 23},
        {"progressive-grey", "-progressive -grayscale", 17, 9},
        {"progressive-444-restart", "-progressive -sample 1x1 -restart 1", 61, 5},
        {"progressive-1x1", "-progressive", 1, 1},
        {"arithmetic", "-arithmetic", 45, 31},
        {"arithmetic-grey", "-arithmetic -grayscale", 33, 65},
        {"arithmetic-422", "-arithmetic -sample 2x1", 23, 17},
        {"arithmetic-progressive", "-arithmetic -progressive", 29, 19},
        {"arithmetic-progressive-grey", "-arithmetic -progressive -grayscale", 7, 3},
        {"non-interleaved", "-scans " + script, 41, 27},
    };
    for (const Case& c : cases) {
        const std::string source = dir / (std::string(c.name) + ".ppm");
        const std::string jpeg = dir / (std::string(c.name) + ".jpg");
        WriteSource(source, c.width, c.height);
        ASSERT_EQ(std::system(("cjpeg " + c.options + " -outfile '" + jpeg + "' '" + source + "'").c_str()), 0)
            << c.name;
        const Bytes file = ReadAll(jpeg);
        // Establishes the route first; otherwise a match with djpeg could come from our own
        // decoder and say nothing about the libjpeg path.
        EXPECT_EQ(ChooseJpegDecoder(ByteSpan(file.data(), file.size())), JpegDecoderChoice::Libjpeg)
            << c.name;
        const Decoded d = DecodeAny(file);
        ASSERT_EQ(d.result, 0) << c.name;
        const Picture peer = PeerPicture(jpeg);
        // Stops here if djpeg made no picture, so that the comparisons below are never between two
        // empty ones.
        ASSERT_EQ(peer.width, c.width) << c.name;
        EXPECT_TRUE(DibPicture(d.dib) == peer) << c.name << ": not djpeg's pixels";
        EXPECT_TRUE(RasterPicture(d.bitmap) == peer) << c.name << ": bitmap differs";

        // The BMP the convert command writes holds the same rows.
        const std::string bmp = dir / (std::string(c.name) + ".bmp");
        // Set to a value other than Written, so the check below proves that the call reported the
        // copy.
        CopyOutcome copy = CopyOutcome::NotMade;
        // No bitmap, palette or DIB is asked for: the BMP copy has to be made without them.
        EXPECT_EQ(ReadAnyJpegFile(jpeg, nullptr, nullptr, nullptr, 0, &bmp, nullptr, &copy), 0);
        EXPECT_EQ(copy, CopyOutcome::Written) << c.name;
        const Bytes written = ReadAll(bmp);
        // A BMP file is a 14-byte file header followed by the DIB, so from offset 14 on the bytes
        // must be those of the decode in memory. The size is checked first to keep the comparison
        // within bounds.
        ASSERT_EQ(written.size(), 14 + d.dib.bytes.size()) << c.name;
        EXPECT_TRUE(std::equal(d.dib.bytes.begin(), d.dib.bytes.end(), written.begin() + 14)) << c.name;

        // Reduced to 256 colours through the same output stage.
        const Decoded reduced = DecodeAny(file, 1);
        ASSERT_EQ(reduced.result, 0) << c.name;
        const BitmapInfoHeader h = BitmapInfoHeader::Read(reduced.dib.bytes.data());
        EXPECT_EQ(h.biBitCount, 8) << c.name;
        EXPECT_EQ(h.biWidth, c.width) << c.name;
        // 40 header bytes and 256 colour entries of 4 bytes make 1064. Rows are padded to four
        // bytes: 37 x 23 gives 40 * 23 = 920, so 1984 in all.
        EXPECT_EQ(reduced.dib.bytes.size(),
                  1064u + ((static_cast<std::size_t>(c.width) + 3) & ~std::size_t{3}) * c.height)
            << c.name;
    }
}

TEST(JpegAny, AdobeCmykAndYcckFilesGiveDjpegsColours) {
    if (!Have("djpeg")) GTEST_SKIP() << "djpeg is not installed";
    struct Case {
        std::string path;
        bool fromCorpus;
    };
    const std::string data = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/";
    const std::string corpus = std::string(PEEKAR_CORPUS_DIR) + "/jpeg/";
    // The first two files belong to the test data and must be there. The corpus ones are skipped
    // when absent, as the corpus is optional.
    const Case cases[] = {
        {data + "32x32x8_cmyk_interleaved.jpg", false},        // CMYK, Adobe transform 0
        {data + "testorig-cmyk-adobe-imagemagick.jpg", false},  // YCCK, Adobe transform 2
        {corpus + "pillow/pil_sample_cmyk.jpg", true},
        {corpus + "wxwidgets/cmyk.jpg", true},
        {corpus + "jpegsuite/baseline/32x32x8_cmyk.jpg", true},
    };
    int corpusChecked = 0;
    for (const Case& c : cases) {
        if (c.fromCorpus && !fs::exists(c.path)) continue;
        const Bytes file = ReadAll(c.path);
        ASSERT_FALSE(file.empty()) << c.path;
        EXPECT_EQ(ChooseJpegDecoder(ByteSpan(file.data(), file.size())), JpegDecoderChoice::Libjpeg);
        const Decoded d = DecodeAny(file);
        ASSERT_EQ(d.result, 0) << c.path;
        const Picture peer = PeerPicture(c.path);
        // djpeg must have made a picture for the equality to mean anything.
        ASSERT_GT(peer.width, 0) << c.path;
        EXPECT_TRUE(DibPicture(d.dib) == peer) << c.path << ": not djpeg's colours";
        corpusChecked += c.fromCorpus ? 1 : 0;
    }
    // The test still passes without the corpus, so the reduced coverage is reported in the output.
    if (corpusChecked == 0) {
        std::printf(PEEKAR_CORPUS_ABSENT " %s: only the CMYK files of tests/data checked\n", corpus.c_str());
    }
}

// ------------------------------------------------- our decoder's files

TEST(JpegAny, FilesOfOurDecoderGiveTheSameBytesWithAndWithoutTheWalk) {
    TempDir dir;
    // The set ranges over sampling factors, grey, restart markers, a cropped size and 16-bit
    // quantisation tables. The truncated file shows that partial pictures also agree.
    const char* fixtures[] = {
        "testorig.jpg", "peacock.s1x1-444.jpeg", "peacock.s-very-weird.jpeg",
        "peacock.grayscale.jpeg", "testorig-restart-every-3-mcus.jpg",
        "testorig-crop-17x13-420.jpg", "testorig-q2-16bit-qtables.jpg", "truncated-half-scan.jpg",
    };
    for (const char* name : fixtures) {
        const std::string path = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/" + name;
        const Bytes file = ReadAll(path);
        // If the walk chose libjpeg, the comparison would be between two different decoders, so
        // the test stops instead.
        ASSERT_EQ(ChooseJpegDecoder(ByteSpan(file.data(), file.size())), JpegDecoderChoice::Own)
            << name;
        for (int reduce : {0, 1}) {
            const std::string viaAny = dir / "any.bmp";
            const std::string viaOwn = dir / "own.bmp";
            // Fresh outputs for each pass, so nothing left from the previous file or reduce value
            // can make the two sides agree.
            DeviceContext dc;
            Raster anyBitmap, ownBitmap;
            Palette anyPalette, ownPalette;
            PackedDib anyDib, ownDib;
            // Both calls get the same arguments apart from the output objects and paths, so a
            // difference can only come from going through the walk.
            const int any = ReadAnyJpegFile(path, &dc, &anyBitmap, &anyPalette, reduce, &viaAny, &anyDib);
            const int own = ReadJpegFile(path, &dc, &ownBitmap, &ownPalette, reduce, &viaOwn, &ownDib);
            EXPECT_EQ(any, own) << name;
            EXPECT_EQ(anyDib.bytes, ownDib.bytes) << name << " reduce " << reduce;
            EXPECT_EQ(anyBitmap.pixels, ownBitmap.pixels) << name << " reduce " << reduce;
            // Compares the whole BMP files, headers included, not just the pixels.
            EXPECT_EQ(ReadAll(viaAny), ReadAll(viaOwn)) << name << " reduce " << reduce;
        }
    }
}

// Every corpus file our decoder shows stays with it: the walk never takes a
// picture from our decoder, but for the Adobe RGB files it shows in false
// colours (RGB samples taken for YCbCr).
TEST(JpegAny, CorpusFilesOurDecoderShowsStayWithIt) {
    const fs::path corpus = fs::path(PEEKAR_CORPUS_DIR) / "jpeg";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << corpus;
    // Paths are relative to the corpus folder, in the form fs::relative gives below, since they
    // are looked up as plain strings.
    const std::vector<std::string> adobeRgb = {
        "jpegsuite/baseline/32x32x8_rgb_interleaved.jpg",
        "jpegsuite/extended_huffman/32x32x8_rgb_interleaved.jpg",
    };
    int shownByOurs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".jpg" && ext != ".jpeg")) continue;
        const std::string file = fs::relative(entry.path(), corpus).string();
        const Bytes bytes = ReadAll(entry.path().string());
        const ByteSpan span(bytes.data(), bytes.size());
        PackedDib own;
        // Result 0 alone does not mean a picture was made, so an empty DIB is skipped as well.
        // Only files our decoder shows are held to the rule.
        if (DecodeJpeg(span, nullptr, nullptr, nullptr, 0, nullptr, &own) != 0 || own.empty()) continue;
        const bool rgb = std::find(adobeRgb.begin(), adobeRgb.end(), file) != adobeRgb.end();
        EXPECT_EQ(ChooseJpegDecoder(span), rgb ? JpegDecoderChoice::Libjpeg : JpegDecoderChoice::Own)
            << file;
        ++shownByOurs;
    }
    // A lower bound, so a corpus that is nearly empty or not found by the walk cannot pass by
    // checking nothing.
    EXPECT_GT(shownByOurs, 150);
}

// Every JPEG of the corpus is shown: the ones libjpeg decodes with djpeg's
// pixels; only the processes neither decoder reads are refused, as such.
TEST(JpegAny, CorpusFilesAreShownOrRefusedAsUnsupported) {
    const fs::path corpus = fs::path(PEEKAR_CORPUS_DIR) / "jpeg";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << corpus;
    if (!Have("djpeg")) GTEST_SKIP() << "djpeg is not installed";
    // Each line holds the route ("own" or "libjpeg"), the expected result code and the path within
    // the corpus, separated by spaces. Lines starting with # are comments.
    std::ifstream list(std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/corpus-any-expected.txt");
    ASSERT_TRUE(list.good());
    std::string line;
    int checked = 0;
    int compared = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string route;
        // A line without a readable number cannot pass as an expected success: extraction stores 0
        // only on a failed parse, and the path is then left empty.
        int expected = -1;
        std::string file;
        fields >> route >> expected >> file;
        const fs::path path = corpus / file;
        // A listed file that is missing is passed over; the totals at the end limit how many may
        // be.
        if (!fs::exists(path)) continue;
        const Bytes bytes = ReadAll(path.string());
        const JpegDecoderChoice choice = ChooseJpegDecoder(ByteSpan(bytes.data(), bytes.size()));
        EXPECT_EQ(choice == JpegDecoderChoice::Own ? "own" : "libjpeg", route) << file;
        const Decoded d = DecodeAny(bytes);
        EXPECT_EQ(d.result, expected) << file;
        // Only libjpeg's pictures are held to djpeg's pixels. For our own decoder the route and
        // the result code are checked.
        if (choice == JpegDecoderChoice::Libjpeg && d.result == 0) {
            EXPECT_TRUE(DibPicture(d.dib) == PeerPicture(path.string())) << file << ": not djpeg's";
            ++compared;
        }
        // A refusal must not leave a partly filled picture behind.
        if (d.result != 0 && choice == JpegDecoderChoice::Libjpeg) {
            EXPECT_TRUE(d.dib.empty()) << file;
        }
        ++checked;
    }
    EXPECT_GT(checked, 450);
    EXPECT_GT(compared, 150);
}

// -------------------------------------------------- damage and limits

TEST(JpegAny, TruncatedProgressiveFilesShowWhatLibjpegDecoded) {
    if (!Have("cjpeg") || !Have("djpeg")) GTEST_SKIP() << "cjpeg or djpeg is not installed";
    TempDir dir;
    const std::string source = dir / "src.ppm";
    const std::string whole = dir / "whole.jpg";
    WriteSource(source, 61, 47);
    ASSERT_EQ(std::system(("cjpeg -progressive -outfile '" + whole + "' '" + source + "'").c_str()), 0);
    const Bytes file = ReadAll(whole);
    // Where the first scan's data begins: the byte after its header.
    std::size_t firstScanData = 0;
    // Starts after the SOI and looks for the first SOS marker, FF DA. The bound i + 3 keeps both
    // length bytes inside the file.
    for (std::size_t i = 2; i + 3 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            // The segment length counts its own two bytes but not the marker. A three-component
            // scan header has length 12, so its data begins 14 bytes after the marker.
            firstScanData = i + 2 + ((file[i + 2] << 8) | file[i + 3]);
            break;
        }
    }
    ASSERT_GT(firstScanData, 0u);
    int shown = 0;
    for (int k = 0; k < 40; ++k) {
        // Multiplying before dividing spreads the cuts evenly. k = 0 gives an empty file and k =
        // 39 one that lacks about the last fortieth.
        const std::size_t length = file.size() * k / 40;
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const Decoded d = DecodeAny(cut);
        // Cut before the first scan's data: no picture (our decoder, given
        // the files without a frame header, ends without an error code).
        if (length <= firstScanData) {
            EXPECT_TRUE(d.dib.empty()) << length;
            continue;
        }
        if (d.result == 0) {
            const std::string path = dir / "cut.jpg";
            // djpeg reads from disk, so it is given the same cut bytes and fills the missing part
            // by libjpeg's own rules, which the decode must match.
            WriteAll(path, cut);
            EXPECT_TRUE(DibPicture(d.dib) == PeerPicture(path)) << "cut at " << length;
            ++shown;
        } else {
            // Past the first scan header a refusal is allowed, but then both the DIB and the
            // bitmap must be empty.
            EXPECT_TRUE(d.dib.empty()) << length;
            EXPECT_TRUE(d.bitmap.empty()) << length;
        }
    }
    // More than 25 of the 40 cuts must give a picture; without this, refusing every truncated file
    // would pass.
    EXPECT_GT(shown, 25);
}

// A 16 x 16 progressive file made by cjpeg in `dir` (empty when cjpeg fails).
Bytes SmallProgressiveFile(const TempDir& dir) {
    // At 16 x 16 the file is small enough that adding many copies of a scan to it stays cheap.
    WriteSource(dir / "src.ppm", 16, 16);
    const std::string cmd = "cjpeg -progressive -outfile '" + (dir / "p.jpg") + "' '" + (dir / "src.ppm") + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadAll(dir / "p.jpg");
}

// A progressive file whose header declares 65500 x 65500: refused for the
// memory budget before anything that size is made.
TEST(JpegAny, PictureOverTheBudgetIsRefusedBeforeDecoding) {
    if (!Have("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    TempDir dir;
    Bytes file = SmallProgressiveFile(dir);
    ASSERT_FALSE(file.empty());
    bool patched = false;
    // Looks for the progressive frame marker FF C2. After it come two length bytes and the
    // precision, so the height is at i + 5 and the width at i + 7, high byte first.
    for (std::size_t i = 2; i + 8 < file.size() && !patched; ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC2) {
            // 0xFFDC is 65500, the largest side libjpeg accepts, so its own size limit does not
            // refuse the file first. At three bytes per pixel the picture would take about 12.9
            // billion bytes.
            file[i + 5] = 0xFF;  // height 65500
            file[i + 6] = 0xDC;
            file[i + 7] = 0xFF;  // width 65500
            file[i + 8] = 0xDC;
            patched = true;
        }
    }
    // Without the patch the file is an ordinary small picture that would decode, and the test
    // would fail for a misleading reason.
    ASSERT_TRUE(patched);
    const Decoded d = DecodeAny(file);
    // The code for memory tells this refusal apart from that of a damaged file.
    EXPECT_EQ(d.result, kJpegNoMemory);
    EXPECT_TRUE(d.dib.empty());
}

// A file that repeats its last scan over and over is refused once it has
// more scans than any encoder writes, instead of decoding for ever.
TEST(JpegAny, FileWithEndlessScansIsRefused) {
    if (!Have("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    TempDir dir;
    const Bytes file = SmallProgressiveFile(dir);
    ASSERT_FALSE(file.empty());
    std::size_t lastScan = 0;
    for (std::size_t i = 2; i + 1 < file.size(); ++i) {
        // Each later match overwrites the earlier one, so the position of the last scan's marker
        // remains.
        if (file[i] == 0xFF && file[i + 1] == 0xDA) lastScan = i;
    }
    ASSERT_GT(lastScan, 0u);
    // Runs from the marker to just before the EOI, so a copy carries both the scan header and its
    // data and can be appended as a complete scan.
    const Bytes scan(file.begin() + static_cast<std::ptrdiff_t>(lastScan), file.end() - 2);
    // Ten extra scans must still decode, which shows that repetition itself is tolerated; ten past
    // the limit must be refused.
    for (int copies : {10, kLibjpegScanLimit + 10}) {
        // The EOI is taken off first, since a decoder would stop there and not see the copies; one
        // is put back after the last copy.
        Bytes endless(file.begin(), file.end() - 2);
        for (int i = 0; i < copies; ++i) Append(endless, scan);
        Append(endless, Eoi());
        EXPECT_EQ(DecodeAny(endless).result, copies < kLibjpegScanLimit ? kJpegOk : kJpegNotJpeg)
            << copies;
    }
}

// Files libjpeg stops on give a result, never an exit of the process.
TEST(JpegAny, FilesLibjpegRefusesGiveTheirResult) {
    const Bytes dqt = jpegtest::Dqt(0, 0);
    const Bytes dc = jpegtest::DhtDc();
    struct Case {
        const char* what;
        Bytes file;
        int result;
    };
    // Coding processes that are not supported and files that are broken or incomplete have
    // different result codes, and the cases cover both groups.
    const Case cases[] = {
        {"lossless", FileOf({dqt, Grey(0xC3), dc, ScanOf(1)}), kJpegUnsupported},
        {"hierarchical", FileOf({dqt, Grey(0xC5), dc, ScanOf(1)}), kJpegUnsupported},
        {"JPEG-LS", FileOf({Grey(0xF7), ScanOf(1)}), kJpegUnsupported},
        {"12-bit progressive", FileOf({dqt, WithPrecision(Grey(0xC2), 12), dc, ScanOf(1)}),
         kJpegUnsupported},
        {"progressive without tables", FileOf({Grey(0xC2), ScanOf(1)}), kJpegNotJpeg},
        {"progressive without a scan", FileOf({dqt, Grey(0xC2)}), kJpegNotJpeg},
        {"no components", FileOf({dqt, Sof(0xC2, 8, 8, {}), dc, ScanOf(1)}), kJpegNotJpeg},
        {"only SOI and a frame", Bytes{0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0},
         kJpegNotJpeg},
    };
    for (const Case& c : cases) {
        // Stops if a case would go to our decoder, whose result codes are not what this table
        // describes.
        ASSERT_EQ(ChooseJpegDecoder(ByteSpan(c.file.data(), c.file.size())), JpegDecoderChoice::Libjpeg)
            << c.what;
        const Decoded d = DecodeAny(c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        // No picture may be left over, even where libjpeg gave up only after it had read the frame
        // header.
        EXPECT_TRUE(d.dib.empty()) << c.what;
    }
}

TEST(JpegAny, UnreadableFileCannotBeOpened) {
    // A file that cannot be opened has its own code, distinct from a bad JPEG, and the call
    // accepts null for the outputs.
    EXPECT_EQ(ReadAnyJpegFile("/nonexistent/none.jpg", nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              kJpegCannotOpen);
}

}  // namespace
}  // namespace peekar
