#include "model/file_kind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace peekar;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

TEST(MciExtensions, LoadFromSectionBytes) {
    struct {
        const char* what;
        std::string bytes;
        MciExtensionTable table;
    } rows[] = {
        {"two lines", "wav=WaveAudio\0mid=Sequencer\0\0"s, {"wav=WaveAudio", "mid=Sequencer"}},
        {"case kept", "WaV=waveAUDIO\0\0"s, {"WaV=waveAUDIO"}},
        {"lines without '=' dropped", "junk\0avi=AVIVideo\0; note\0\0"s, {"avi=AVIVideo"}},
        {"duplicates kept", "wav=WaveAudio\0wav=WaveAudio\0\0"s, {"wav=WaveAudio", "wav=WaveAudio"}},
        {"empty section", "\0\0"s, {}},
        {"no bytes", ""s, {}},
        {"an empty line alone does not end it", "a=b\0\0c=d\0\0"s, {"a=b", "c=d"}},
        {"two empty lines end it", "a=b\0\0\0c=d\0\0"s, {"a=b"}},
        {"no final NUL", "a=b\0c=d"s, {"a=b", "c=d"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        MciExtensionTable table = {"stale=Line"};
        LoadMciExtensions(table, r.bytes);
        EXPECT_EQ(table, r.table);
    }
}

TEST(MciExtensions, LoadReadsNoMoreThanTheBuffer) {
    // 1200 bytes of lines; only what lies in the first 1000 counts, and the
    // line crossing byte 1000 is cut there.
    std::string bytes;
    for (int i = 0; bytes.size() < 1200; ++i) bytes += "e" + std::to_string(100 + i) + "=Device\0"s;
    bytes += '\0';
    MciExtensionTable table;
    LoadMciExtensions(table, bytes);
    ASSERT_FALSE(table.empty());
    std::size_t used = 0;
    for (const std::string& line : table) used += line.size() + 1;
    EXPECT_LE(used, 1001u);
    EXPECT_EQ(table.front(), "e100=Device");
    EXPECT_GT(table.size(), 80u);
}

class MciIniFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(::testing::TempDir()) / ("mci_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = m_dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path m_dir;
};

TEST_F(MciIniFile, SectionOfAnIniFile) {
    struct {
        const char* what;
        std::string ini;
        std::string section;
    } rows[] = {
        {"plain", "[fonts]\nx=1\n[mci extensions]\nwav=WaveAudio\nmid=Sequencer\n[other]\ny=2\n",
         "wav=WaveAudio\0mid=Sequencer\0\0"s},
        {"CRLF, blanks, spaces, comments", "[MCI Extensions]\r\n; comment\r\n\r\n  avi = AVIVideo \r\nbare line\r\n",
         "avi=AVIVideo\0bare line\0\0"s},
        {"duplicates and case kept", "[mci extensions]\nWAV=waveaudio\nwav=WaveAudio\n",
         "WAV=waveaudio\0wav=WaveAudio\0\0"s},
        {"section missing", "[fonts]\na=b\n", ""s},
        {"section empty", "[mci extensions]\n[fonts]\na=b\n", ""s},
        {"empty file", "", ""s},
        // An editor's UTF-8 byte-order mark before the header is not part of it.
        {"byte-order mark before the section", "\xEF\xBB\xBF[mci extensions]\r\nwav=WaveAudio\r\n",
         "wav=WaveAudio\0\0"s},
        {"byte-order mark before a comment", "\xEF\xBB\xBF; media\n[mci extensions]\nmid=Sequencer\n",
         "mid=Sequencer\0\0"s},
        {"byte-order mark alone", "\xEF\xBB\xBF", ""s},
        // Only the first bytes of the file can be a byte-order mark.
        {"mark inside the file is text", "[x]\n\xEF\xBB\xBF[mci extensions]\nwav=WaveAudio\n", ""s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ReadMciSection(Write("win.ini", r.ini)), r.section);
        EXPECT_EQ(ExtractMciSection(r.ini), r.section);
    }
    EXPECT_EQ(ReadMciSection((m_dir / "missing.ini").string()), "");
}

TEST_F(MciIniFile, LongSectionIsCutAtTheBufferSize) {
    std::string ini = "[mci extensions]\n";
    std::string full;
    for (int i = 0; full.size() < 1100; ++i) {
        const std::string line = "x" + std::to_string(1000 + i) + "=SomeMediaDevice";
        ini += line + "\n";
        full += line + '\0';
    }
    const std::string section = ReadMciSection(Write("win.ini", ini));
    ASSERT_EQ(section.size(), 1000u);
    // 998 bytes of the lines, the last one cut, then two NULs.
    EXPECT_EQ(section.substr(0, 998), full.substr(0, 998));
    EXPECT_EQ(section.substr(998), "\0\0"s);

    MciExtensionTable table;
    LoadMciExtensions(table, section);
    EXPECT_EQ(table.front(), "x1000=SomeMediaDevice");
    // Whatever was cut off is not in the table.
    for (const std::string& line : table) EXPECT_NE(line, "x1062=SomeMediaDevice");
}

TEST_F(MciIniFile, SectionThatFitsExactlyIsWhole) {
    // 999 bytes of lines plus the final NUL fill the buffer exactly.
    std::string ini = "[mci extensions]\n";
    std::string full;
    while (full.size() + 11 <= 999 - 11) {
        ini += "abc=Device\n";
        full += "abc=Device\0"s;
    }
    const std::string last(999 - full.size() - 1 - 4, 'D');
    ini += "xyz=" + last + "\n";
    full += "xyz=" + last + '\0';
    ASSERT_EQ(full.size(), 999u);
    EXPECT_EQ(ReadMciSection(Write("win.ini", ini)), full + '\0');
}

TEST_F(MciIniFile, UserTableWinsOverTheShippedOne) {
    const std::string config = (m_dir / "config").string();
    const std::string program = (m_dir / "bin").string();
    Write("bin/win.ini", "[mci extensions]\nwav=WaveAudio\n");
    EXPECT_EQ(ReadProgramMciSection(config, program), "wav=WaveAudio\0\0"s);
    // A user file without the section gives an empty table, not the shipped one.
    Write("config/win.ini", "[fonts]\n");
    EXPECT_EQ(ReadProgramMciSection(config, program), "");
    Write("config/win.ini", "[mci extensions]\nogg=WaveAudio\n");
    EXPECT_EQ(ReadProgramMciSection(config, program), "ogg=WaveAudio\0\0"s);
}

TEST(MciExtensions, UserConfigFolderFollowsXdg) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
    EXPECT_EQ(UserConfigFolder(), "/tmp/xdg-config/TOBELU Soft");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(UserConfigFolder(), "/home/tester/.config/TOBELU Soft");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(MciExtensions, ShippedTableCoversEveryMediaKind) {
    const fs::path shipped = fs::path(PEEKAR_TEST_DATA_DIR).parent_path().parent_path() / "src/res/win.ini";
    MciExtensionTable table;
    LoadMciExtensions(table, ReadMciSection(shipped.string()));
    const MciExtensionTable expected = {
        "wav=WaveAudio", "mid=Sequencer", "midi=Sequencer", "rmi=Sequencer", "avi=AVIVideo",
        "mpg=MPEGVideo", "mpeg=MPEGVideo", "mov=MPEGVideo", "mp4=MPEGVideo",  "m4v=MPEGVideo",
        "mkv=MPEGVideo", "webm=MPEGVideo", "ogv=MPEGVideo", "wmv=MPEGVideo",  "flv=MPEGVideo",
        "3gp=MPEGVideo", "ts=MPEGVideo",   "m2ts=MPEGVideo",
    };
    EXPECT_EQ(table, expected);
}

}  // namespace
