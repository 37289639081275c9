// Icon counts and numbering of programs, libraries, icon, cursor and PNG
// files, and counting of damaged or hostile files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "files/icon_extract.h"
#include "codecs/icon_image.h"
#include "codecs/icon_reader.h"

namespace fs = std::filesystem;
using namespace peekar;

namespace {

// Files are counted by path with ExtractIconCount and bytes in memory with CountIconsInBytes, and
// several tests then extract every counted index to see that numbering and count agree. The
// fixtures under kData cover exact counts, and damage is made in memory from them or by hand. The
// tests on kCorpus compare against a listing or the file extensions, and are skipped when it is
// absent.
const std::string kData = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/";
const std::string kCorpus = PEEKAR_CORPUS_DIR;

// An unreadable path gives an empty vector, so a caller that goes on to index the bytes has to
// check the size first.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The grey start value matters: an icon that leaves its centre undrawn returns 0x808080, which is
// none of the colours expected here. The mask drops the alpha byte. The icon must not be null, as
// it is dereferenced without a check.
std::uint32_t CentreColour(const IconPtr& icon) {
    Raster r{kIconSize, kIconSize, RasterPixels(kIconSize * kIconSize, 0xFF808080u)};
    EXPECT_TRUE(DrawIcon(r, 0, 0, *icon));
    return r.at(16, 16) & 0xFFFFFFu;
}

TEST(IconCount, FixtureProgramsCountTheirGroupIcons) {
    struct Case { const char* file; int count; std::vector<std::uint32_t> colours; };
    // Named groups first, sorted, then ids ascending; NE in table order.
    const Case cases[] = {
        {"groups-pe32.exe", 4, {0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF0000}},
        {"groups-pe64.dll", 4, {0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF0000}},
        {"groups-ne16.exe", 2, {0x0000FF, 0xFF0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kData + c.file;
        EXPECT_EQ(ExtractIconCount(path), c.count);
        for (int i = 0; i < c.count; ++i) {
            const IconPtr icon = ExtractIcon(path, i);
            ASSERT_NE(icon, nullptr) << "icon " << i;
            EXPECT_EQ(CentreColour(icon), c.colours[static_cast<std::size_t>(i)]) << "icon " << i;
        }
        // Valid indexes run from 0 to count - 1. The first one past the end and a negative one
        // must both give null.
        EXPECT_EQ(ExtractIcon(path, c.count), nullptr);
        EXPECT_EQ(ExtractIcon(path, -1), nullptr);
    }
}

// An animated cursor counts as one icon, not one for each frame.
TEST(IconCount, SingleIconFilesCountOne) {
    const char* files[] = {"invert.ico", "seq.ani", "noseq.ani"};
    for (const char* f : files) EXPECT_EQ(ExtractIconCount(kData + f), 1) << f;
}

TEST(IconCount, KindIsToldByContentNotByName) {
    const fs::path dir = fs::temp_directory_path() / ("peekar_icon_count_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case { const char* from; const char* as; int count; };
    // Each fixture is copied under a name that misleads: a program called .txt still counts 4, and
    // a script called .exe counts 0.
    const Case cases[] = {
        {"groups-pe32.exe", "renamed.txt", 4},
        {"groups-ne16.exe", "program", 2},
        {"seq.ani", "cursor.ico", 1},
        {"make_fixtures.py", "script.exe", 0},
    };
    for (const Case& c : cases) {
        const fs::path to = dir / c.as;
        fs::copy_file(kData + c.from, to, fs::copy_options::overwrite_existing);
        EXPECT_EQ(ExtractIconCount(to.string()), c.count) << c.as;
    }
    // A missing file and a folder are reported as 0 icons, the same answer as for a file that
    // holds none.
    EXPECT_EQ(ExtractIconCount((dir / "missing.exe").string()), 0);
    EXPECT_EQ(ExtractIconCount(dir.string()), 0);  // a folder
    fs::remove_all(dir);
}

TEST(IconCount, CorpusProgramsAgreeWithTheWrestoolListing) {
    const std::string listing = kCorpus + "/pe/wrestool-listing.txt";
    if (!fs::exists(listing)) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    // "== pe/NAME" starts a file; each "--type=14" line is one group icon.
    std::map<std::string, int> groups;
    std::ifstream in(listing);
    std::string line, current;
    // rfind with position 0 is a prefix test. A "== " line enters its file with 0, so a program
    // without icons is still checked. The space after "--type=14" keeps longer type numbers out,
    // and other lines are ignored.
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) groups[current = line.substr(3)] = 0;
        else if (line.rfind("--type=14 ", 0) == 0) ++groups[current];
    }
    // Without this floor, an empty or wrongly parsed listing would pass, because the loop below
    // would have nothing to check.
    ASSERT_GE(groups.size(), 9u);
    for (const auto& [file, count] : groups) {
        EXPECT_EQ(ExtractIconCount(kCorpus + "/" + file), count) << file;
        for (int i = 0; i < count; ++i)
            EXPECT_NE(ExtractIcon(kCorpus + "/" + file, i), nullptr) << file << " icon " << i;
    }
}

TEST(IconCount, CorpusIconAndCursorFilesCountOne) {
    const std::string root = kCorpus + "/ico";
    if (!fs::exists(root)) GTEST_SKIP() << PEEKAR_CORPUS_ABSENT " " << kCorpus;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".ico" && ext != ".cur" && ext != ".ani") continue;
        ++files;
        // A cursor file with no entries holds no icon.
        const int expected = e.path().filename() == "no_cursors.cur" ? 0 : 1;
        EXPECT_EQ(ExtractIconCount(e.path().string()), expected) << e.path();
    }
    // Guards against a corpus folder that exists but is nearly empty, where the loop would prove
    // little.
    EXPECT_GT(files, 40);
}

// Damaged headers: every case must count without reading out of bounds.
TEST(IconCount, DamagedFilesCountZero) {
    auto bytes = [](std::initializer_list<int> v) {
        std::vector<std::uint8_t> b;
        for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
        return b;
    };
    // The four bytes at 0x3C give the offset of the new header, lowest byte first. FF 00 00 7F is
    // 0x7F0000FF, far beyond these 64 bytes.
    std::vector<std::uint8_t> mzOut(64, 0);
    mzOut[0] = 'M'; mzOut[1] = 'Z'; mzOut[0x3C] = 0xFF; mzOut[0x3F] = 0x7F;  // header far away
    std::vector<std::uint8_t> mzNoPe(128, 0);
    // Here the offset 64 lies inside the 128 bytes, but only zeros are found there and no PE or NE
    // signature.
    mzNoPe[0] = 'M'; mzNoPe[1] = 'Z'; mzNoPe[0x3C] = 64;
    struct Case { const char* what; std::vector<std::uint8_t> data; int count; };
    // The accepted cases show that counting looks at headers alone. The PNG that counts 1 ends
    // after its width and height, at 24 bytes, and the RIFF ACON has no chunks at all. The icon
    // directory past the end states two entries, which need 6 + 2 * 16 = 38 bytes, but has 8.
    const Case cases[] = {
        {"empty", {}, 0},
        {"MZ only", bytes({'M', 'Z'}), 0},
        {"new header past the end", mzOut, 0},
        {"DOS program without a new header", mzNoPe, 0},
        {"icon with no entries", bytes({0, 0, 1, 0, 0, 0}), 0},
        {"icon directory past the end", bytes({0, 0, 1, 0, 2, 0, 32, 32}), 0},
        {"icon of unknown type", bytes({0, 0, 3, 0, 1, 0}), 0},
        {"PNG signature alone", bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10}), 0},
        {"PNG image header", bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D',
                                    'R', 0, 0, 0, 48, 0, 0, 0, 48}), 1},
        {"PNG image header of no size", bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I',
                                               'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 48}), 0},
        {"RIFF ACON", bytes({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'}), 1},
        {"RIFF WAVE", bytes({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CountIconsInBytes(c.data), c.count) << c.what;
}

TEST(IconCount, TruncatedProgramsNeverCountMore) {
    for (const char* f : {"groups-pe32.exe", "groups-pe64.dll", "groups-ne16.exe"}) {
        const std::vector<std::uint8_t> whole = ReadFile(kData + f);
        const int full = CountIconsInBytes(whole);
        // A step of 7 is odd, so the cuts fall at changing places within 2-byte and 4-byte fields,
        // not just on their borders.
        for (std::size_t n = 0; n < whole.size(); n += 7) {
            const ByteSpan part(whole.data(), n);
            const int count = CountIconsInBytes(part);
            EXPECT_LE(count, full) << f << " cut at " << n;
            // The results are ignored, since a counted icon may have lost its data to the cut. The
            // calls are made to run the extraction on partial files.
            for (int i = 0; i < count; ++i) (void)ExtractIconFromBytes(part, i);
        }
    }
}

// A resource directory whose group-icon entry points back at the root must
// neither hang nor be followed deeper than the three levels of the format.
TEST(IconCount, ResourceDirectoryLoopsEnd) {
    std::vector<std::uint8_t> pe = ReadFile(kData + "groups-pe32.exe");
    ASSERT_GT(pe.size(), 0x400u);
    const std::size_t root = 0x200;  // the resource section of the fixture
    // Root entry 1 is the group-icon type: aim its subdirectory at the root.
    const std::size_t entry = root + 16 + 8;
    // 14 is the resource type of group icons. The check stops the test if the fixture's layout
    // changes, before the wrong bytes are patched.
    ASSERT_EQ(pe[entry], 14);
    // Writes 0x80000000, lowest byte first, into the entry's offset field. The high bit marks a
    // subdirectory and the other bits are its offset from the start of the resource section, so 0
    // is the root itself.
    pe[entry + 4] = 0; pe[entry + 5] = 0; pe[entry + 6] = 0; pe[entry + 7] = 0x80;
    const int count = CountIconsInBytes(pe);
    EXPECT_EQ(count, 2);  // the root's two entries now read as names
    // Counting stops at the level of names, while extraction has to go on to actual icon data.
    // Neither index leads to any, so both must give null.
    for (int i = 0; i < count; ++i) EXPECT_EQ(ExtractIconFromBytes(pe, i), nullptr);
}

}  // namespace
