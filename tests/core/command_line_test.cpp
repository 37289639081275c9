// The command line of peekar: which action each argument list asks for, the
// folder it starts in (made absolute and checked), the kind it searches and
// the file it shows.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <vector>

using namespace peekar;
using Action = CommandLine::Action;

namespace {

namespace fs = std::filesystem;

// A temporary tree: root/Pictures/Holiday 2024, root/Pictures/note.txt and
// files of several kinds, a link to one and a FIFO.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("peekar-command-line-" + std::to_string(::getpid()));
        fs::create_directories(m_root / "Pictures" / "Holiday 2024");
        for (const char* name : {"note.txt", "photo.JPG", "setup.exe", "song.mid", "Holiday 2024/clip.mkv"})
            std::ofstream(m_root / "Pictures" / name) << "x";
        fs::create_symlink("photo.JPG", m_root / "Pictures" / "link.jpg");
        ::mkfifo((m_root / "Pictures" / "pipe.jpg").c_str(), 0600);
    }
    void TearDown() override { fs::remove_all(m_root); }
    std::string Root() const { return m_root.native(); }

    fs::path m_root;
};

CommandLine Parse(std::vector<std::string> args, const std::string& cwd) {
    args.insert(args.begin(), "peekar");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const MciExtensionTable media = {"mid=Sequencer", "mkv=MPEGVideo"};
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cwd, media);
}

// "@" in an argument or expectation stands for the temporary root.
std::string WithRoot(std::string text, const std::string& root) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
        text.replace(at, 1, root);
    return text;
}

struct ParseCase {
    std::vector<std::string> args;
    Action action;
    const char* folder;   // expected start folder
    int kind;             // expected start kind
    const char* error;    // a part of the error line ("" when none)
    bool usage;           // the usage line goes with the error
    const char* file = "";  // expected file to show
};

const ParseCase kCases[] = {
    // Nothing: the last folder used.
    {{}, Action::Run, "", -1, "", false},
    // A folder, absolute or relative to the working folder, tidied.
    {{"@/Pictures"}, Action::Run, "@/Pictures", -1, "", false},
    {{"@/Pictures/"}, Action::Run, "@/Pictures", -1, "", false},
    {{"Pictures"}, Action::Run, "@/Pictures", -1, "", false},
    {{"./Pictures/Holiday 2024/.."}, Action::Run, "@/Pictures", -1, "", false},
    {{"@//Pictures///Holiday 2024"}, Action::Run, "@/Pictures/Holiday 2024", -1, "", false},
    {{"/"}, Action::Run, "/", -1, "", false},
    {{"--", "-"}, Action::Error, "", -1, "-: no such file or folder", false},
    // A kind by row or by name, before or after the folder.
    {{"--kind", "5", "Pictures"}, Action::Run, "@/Pictures", 5, "", false},
    {{"--kind", "jpeg", "Pictures"}, Action::Run, "@/Pictures", 5, "", false},
    {{"Pictures", "--kind", "icon"}, Action::Run, "@/Pictures", 0, "", false},
    {{"--kind=VIDEO", "Pictures"}, Action::Run, "@/Pictures", 8, "", false},
    {{"--kind", "image", "Pictures"}, Action::Run, "@/Pictures", 9, "", false},
    {{"--kind", "9", "Pictures"}, Action::Run, "@/Pictures", 9, "", false},
    {{"--kind", "0", "--kind", "cursor", "Pictures"}, Action::Run, "@/Pictures", 3, "", false},
    // Print and exit.
    {{"--help"}, Action::Help, "", -1, "", false},
    {{"-h", "--bogus"}, Action::Help, "", -1, "", false},
    {{"--version"}, Action::Version, "", -1, "", false},
    {{"--paths"}, Action::Paths, "", -1, "", false},
    // Bad arguments: one line each, the usage line where the form is wrong.
    {{"--bogus"}, Action::Error, "", -1, "unknown option '--bogus'", true},
    {{"-x", "Pictures"}, Action::Error, "", -1, "unknown option '-x'", true},
    {{"--kind"}, Action::Error, "", -1, "--kind needs a KIND", true},
    {{"--kind", "jpeg"}, Action::Error, "", -1, "--kind needs a FOLDER", true},
    {{"--kind", "10", "Pictures"}, Action::Error, "", -1, "unknown kind '10'", false},
    {{"--kind", "-1", "Pictures"}, Action::Error, "", -1, "unknown kind '-1'", false},
    {{"--kind", "jpg", "Pictures"}, Action::Error, "", -1, "unknown kind 'jpg'", false},
    {{"--kind=", "Pictures"}, Action::Error, "", -1, "unknown kind ''", false},
    {{"Missing"}, Action::Error, "", -1, "Missing: no such file or folder", false},
    {{"Pictures/note.txt"}, Action::Error, "", -1, "Pictures/note.txt: not a kind of file Peekar searches for", true},
    {{"Pictures/note.txt/x"}, Action::Error, "", -1, "Pictures/note.txt/x: no such file or folder", false},
    {{"Pictures/pipe.jpg"}, Action::Error, "", -1, "Pictures/pipe.jpg: not a folder or a regular file", false},
    {{"Pictures/note.txt", "Pictures/photo.JPG"}, Action::Error, "", -1, "note.txt: not a kind", true},
    // A file: its folder, searched for its kind (by extension, media kinds
    // by the media table), and the file to show; the first of several decides.
    {{"Pictures/photo.JPG"}, Action::Run, "@/Pictures", 5, "", false, "@/Pictures/photo.JPG"},
    {{"./Pictures/../Pictures/setup.exe"}, Action::Run, "@/Pictures", 0, "", false, "@/Pictures/setup.exe"},
    {{"@/Pictures/Holiday 2024/clip.mkv"}, Action::Run, "@/Pictures/Holiday 2024", 8, "", false,
     "@/Pictures/Holiday 2024/clip.mkv"},
    {{"Pictures/song.mid"}, Action::Run, "@/Pictures", 6, "", false, "@/Pictures/song.mid"},
    {{"Pictures/link.jpg"}, Action::Run, "@/Pictures", 5, "", false, "@/Pictures/link.jpg"},
    {{"Pictures/setup.exe", "Pictures/photo.JPG", "Missing"}, Action::Run, "@/Pictures", 0, "", false,
     "@/Pictures/setup.exe"},
    {{"--kind", "bitmap", "Pictures/photo.JPG"}, Action::Run, "@/Pictures", 1, "", false, "@/Pictures/photo.JPG"},
    {{"--kind", "wav", "Pictures/note.txt"}, Action::Run, "@/Pictures", 2, "", false, "@/Pictures/note.txt"},
    {{"Pictures", "Pictures/photo.JPG"}, Action::Error, "", -1, "only one FOLDER", true},
    {{""}, Action::Error, "", -1, "the FOLDER is empty", false},
    {{"Pictures", "Pictures"}, Action::Error, "", -1, "only one FOLDER", true},
};

TEST_F(CommandLineTest, ActionFolderKindAndError) {
    for (const ParseCase& c : kCases) {
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(WithRoot(a, Root()));
        const CommandLine got = Parse(args, Root());
        EXPECT_EQ(got.action, c.action);
        EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
        EXPECT_EQ(got.error.empty(), std::string(c.error).empty()) << got.error;
        EXPECT_EQ(got.error.find('\n'), std::string::npos);
        EXPECT_EQ(got.showUsage, c.usage);
        if (c.action == Action::Run) {
            EXPECT_EQ(got.start.folder, WithRoot(c.folder, Root()));
            EXPECT_EQ(got.start.kind, c.kind);
            EXPECT_EQ(got.start.file, WithRoot(c.file, Root()));
        }
    }
}

TEST(CommandLine, KindNamesAndRowsAgree) {
    const char* names[] = {"icon", "bitmap", "wav", "cursor", "gif", "jpeg", "midi", "avi", "video"};
    for (int row = 0; row < 9; ++row) {
        SCOPED_TRACE(names[row]);
        EXPECT_EQ(KindFromArgument(names[row]), row);
        EXPECT_EQ(KindFromArgument(std::to_string(row)), row);
    }
    for (const char* bad : {"", "10", "01", " 1", "icons", "jpg", "Picture"}) EXPECT_EQ(KindFromArgument(bad), -1) << bad;
}

TEST(CommandLine, HelpStartsWithTheUsageLine) {
    EXPECT_EQ(HelpText().substr(0, UsageText().size()), UsageText());
    for (const char* name : {"--kind", "--paths", "--help", "--version", "icon", "video"})
        EXPECT_NE(HelpText().find(name), std::string_view::npos) << name;
}

}  // namespace
