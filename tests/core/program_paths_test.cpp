// Where the program finds its data files: beside itself in a build tree,
// in the installed data folder (bin/../share/peekar) in an installed tree.
#include "model/program_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/build_info.h"

using namespace peekar;

namespace {

namespace fs = std::filesystem;

// Each row of kLayouts creates its files in a fresh tree and then checks the folder chosen for
// each data file and the answer of IsInstalledTree. The choice is made file by file: with the help
// page beside the program and the table installed, help comes from the program's folder and the
// table from the data folder. A file found in neither place gives the program's folder.
struct LayoutCase {
    const char* name;
    bool helpBeside, iniBeside;      // files in the program's folder
    bool helpInstalled, iniInstalled;  // files in the installed data folder
    bool helpFromInstalled, iniFromInstalled;
    bool installedTree;
};

const LayoutCase kLayouts[] = {
    {"build tree", true, true, false, false, false, false, false},
    {"installed tree", false, false, true, true, true, true, true},
    {"both: the copies beside win", true, true, true, true, false, false, false},
    {"only the help page installed", false, false, true, false, true, false, true},
    {"help beside, table installed", true, false, false, true, false, true, false},
    {"nothing anywhere", false, false, false, false, false, false, false},
};

class ProgramPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_root = fs::temp_directory_path() / ("peekar-program-paths-" + std::to_string(::getpid()));
        m_program = m_root / "prefix" / "bin";
        // Normalising removes the ".." parts as text, without touching the disk, so the result can
        // be compared as a string with what DataFolderFor returns.
        m_data = (m_program / kDataFolderFromProgram).lexically_normal();
        fs::create_directories(m_program);
    }
    void TearDown() override { fs::remove_all(m_root); }
    static void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    fs::path m_root, m_program, m_data;
};

TEST_F(ProgramPathsTest, DataFilesBesideTheProgramElseInTheInstalledFolder) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // Files of the previous row would otherwise still be found. The data folder stays absent
        // unless Touch makes it.
        fs::remove_all(m_root / "prefix");
        fs::create_directories(m_program);
        if (c.helpBeside) Touch(m_program / kHelpFileName);
        if (c.iniBeside) Touch(m_program / kMediaTableFileName);
        if (c.helpInstalled) Touch(m_data / kHelpFileName);
        if (c.iniInstalled) Touch(m_data / kMediaTableFileName);
        const std::string program = m_program.native();
        const std::string data = m_data.native();
        EXPECT_EQ(DataFolderFor(program, kHelpFileName), c.helpFromInstalled ? data : program);
        EXPECT_EQ(DataFolderFor(program, kMediaTableFileName), c.iniFromInstalled ? data : program);
        EXPECT_EQ(IsInstalledTree(program), c.installedTree);
    }
}

TEST_F(ProgramPathsTest, AFolderNamedLikeADataFileIsNotOne) {
    // A check for mere existence would accept this folder and answer with the program's folder.
    // The real file in the data folder must win.
    fs::create_directories(m_program / kMediaTableFileName);
    Touch(m_data / kMediaTableFileName);
    EXPECT_EQ(DataFolderFor(m_program.native(), kMediaTableFileName), m_data.native());
}

TEST(ProgramPaths, TheInstalledDataFolderIsInTheSharedDataTree) {
    // Installed with GNU directory names: bin/ and share/peekar/ side by side.
    EXPECT_EQ(fs::path("/usr/bin").append(kDataFolderFromProgram).lexically_normal(), fs::path("/usr/share/peekar"));
}

TEST(ProgramPaths, ProgramFolderIsThisExecutablesFolder) {
    EXPECT_EQ(ProgramFolder(), fs::canonical("/proc/self/exe").parent_path().native());
}

}  // namespace
