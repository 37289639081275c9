// GIF files made at test time by ImageMagick and gifsicle decode to exactly
// the colour indexes, colour tables, rectangles and delays that giflib's
// gifbuild -d dumps for them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "gif_test_support.h"
#include "peer_tools.h"

namespace peekar {
namespace {

namespace fs = std::filesystem;

using peertools::Have;
using peertools::Run;

// An image read from the dump, held in the form the test compares. The table starts as the
// screen's map and is replaced if the image has its own.
struct PeerImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::uint32_t delay = 0;
    std::vector<std::uint32_t> table;  // 0xRRGGBB, the active colour table
    std::vector<int> indexes;          // reading order
};

// Consumes the stream through the line containing "end", so the caller resumes just after the map.
// Lines without all four numbers are skipped, and colours are stored in the order they appear:
// "rgb 255 128 0 is 3" becomes 0xFF8000, with the 3 parsed but not stored.
std::vector<std::uint32_t> ReadMap(std::istringstream& in) {
    std::vector<std::uint32_t> map;
    std::string line;
    while (std::getline(in, line) && line.find("end") == std::string::npos) {
        unsigned r, g, b, i;
        if (std::sscanf(line.c_str(), " rgb %u %u %u is %u", &r, &g, &b, &i) == 4)
            map.push_back((r << 16) | (g << 8) | b);
    }
    return map;
}

// A pixel's value is its character's position in the key string: '0' is 0, 'a' is 10, 'A' is 36
// and 'Z' is 61. An unknown character gives -1, which cannot pass for a colour index.
int KeyValue(char c) {
    static const std::string kKeys =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const auto at = kKeys.find(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The images of gifbuild -d's dump.
std::vector<PeerImage> PeerDump(const std::string& path) {
    std::istringstream in(Run("gifbuild -d '" + path + "'"));
    std::vector<PeerImage> images;
    std::vector<std::uint32_t> screenMap;
    std::uint32_t delay = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "screen map") {
            screenMap = ReadMap(in);
        } else if (line.rfind("\tdelay ", 0) == 0) {
            // The delay line is read before the image it applies to has been opened, so the value
            // waits in a local until "image # " copies it.
            delay = static_cast<std::uint32_t>(std::stoul(line.substr(7)));
        } else if (line.rfind("image # ", 0) == 0) {
            images.emplace_back();
            images.back().delay = delay;
            images.back().table = screenMap;
        } else if (images.empty()) {
            continue;
        } else if (line.rfind("image left ", 0) == 0) {
            images.back().left = std::stoi(line.substr(11));
        } else if (line.rfind("image top ", 0) == 0) {
            images.back().top = std::stoi(line.substr(10));
        } else if (line == "image map") {
            images.back().table = ReadMap(in);
        } else if (line.rfind("image bits ", 0) == 0) {
            PeerImage& im = images.back();
            std::sscanf(line.c_str(), "image bits %d by %d", &im.width, &im.height);
            // A hex dump spends two digits on each pixel, so "0a1f" is the indexes 10 and 31;
            // otherwise one key character stands for one pixel.
            const bool hex = line.find("hex") != std::string::npos;
            // Rows are taken by count from the same stream, so the outer loop does not try to
            // match pixel text against its keywords.
            for (int y = 0; y < im.height && std::getline(in, line); ++y) {
                if (hex) {
                    for (std::size_t x = 0; x + 1 < line.size(); x += 2)
                        im.indexes.push_back(std::stoi(line.substr(x, 2), nullptr, 16));
                } else {
                    for (char c : line) im.indexes.push_back(KeyValue(c));
                }
            }
        }
    }
    return images;
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened yields an
// empty buffer.
gif_test::Bytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return gif_test::Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class GifPeers : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so a missing tool leaves m_dir empty and no directory
        // made.
        for (const char* tool : {"convert", "gifsicle", "gifbuild"})
            if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
        // The process id keeps test processes running at the same time out of each other's files.
        m_dir = fs::path(::testing::TempDir()) / ("peekar-gif-peers-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // An empty path means SetUp skipped before choosing a directory, so there is nothing to
        // remove.
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    void Make(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }
    fs::path m_dir;
};

TEST_F(GifPeers, FramesMatchGiflib) {
    const std::string d = m_dir.string() + "/";
    // Stills: 2, 4, 16 and 256 colours, odd sizes, one 87a, one interlaced.
    Make("convert -seed 1 -size 13x7 plasma:fractal -colors 2 " + d + "c2.gif");
    Make("convert -seed 2 -size 17x9 plasma:fractal -colors 4 gif87:" + d + "c4.gif");
    Make("convert -seed 3 -size 31x21 plasma:fractal -colors 16 " + d + "c16.gif");
    Make("convert -seed 4 -size 301x203 plasma:fractal -colors 256 -interlace GIF " + d + "c256i.gif");
    // An animation with local colour tables (the frames' palettes differ),
    // frames placed inside the screen, delays and an interlaced frame.
    Make("gifsicle --no-warnings -d 7 " + d + "c2.gif -d 12 --position 3,2 " + d + "c4.gif -d 30 -i " +
         d + "c16.gif -d 12 --position 0,0 --no-interlace " + d + "c256i.gif > " + d + "anim-local.gif");
    // The same frames optimised by gifsicle: cropped frames and transparency.
    Make("gifsicle --no-warnings -O2 --colors 256 " + d + "anim-local.gif > " + d + "anim-opt.gif");

    for (const char* name : {"c2.gif", "c4.gif", "c16.gif", "c256i.gif", "anim-local.gif", "anim-opt.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<PeerImage> peer = PeerDump(Path(name));
        ASSERT_FALSE(peer.empty());
        const gif_test::Decoded ours = gif_test::DecodeAll(ReadFile(Path(name)));
        EXPECT_EQ(ours.result, 0);
        // Equal counts are required before the loop, which uses the peer's size to index the
        // decoder's results.
        ASSERT_EQ(ours.count, static_cast<int>(peer.size()));
        for (std::size_t i = 0; i < peer.size(); ++i) {
            SCOPED_TRACE(i);
            const PeerImage& p = peer[i];
            // Right and bottom are exclusive edges: a 17x9 frame at 3,2 gives the rectangle
            // 3,2,20,11.
            EXPECT_EQ(ours.rects[i], (FrameRect{p.left, p.top, p.left + p.width, p.top + p.height}));
            EXPECT_EQ(ours.delays[i], p.delay);
            // Checked first because at() throws when the key is absent.
            ASSERT_EQ(ours.frames.count(static_cast<int>(i)), 1u);
            const gif_test::Frame& f = ours.frames.at(static_cast<int>(i));
            EXPECT_EQ(f.Indexes(), p.indexes);
            ASSERT_LE(p.table.size(), 256u);
            for (std::size_t k = 0; k < p.table.size(); ++k) {
                // The colour table follows the 40-byte bitmap header, four bytes an entry in blue,
                // green, red order. Entry 2 therefore starts at byte 48, and its bytes are
                // reassembled as 0xRRGGBB to match the peer's table.
                const std::uint8_t* q = f.dib.data() + 40 + 4 * k;
                EXPECT_EQ(static_cast<std::uint32_t>((q[2] << 16) | (q[1] << 8) | q[0]), p.table[k])
                    << "entry " << k;
                EXPECT_EQ(ours.palettes[i].entries[k].red, p.table[k] >> 16);
            }
        }
    }
}

}  // namespace
}  // namespace peekar
