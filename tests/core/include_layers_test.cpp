// The folders of src/ are layers: a folder includes from itself and from the
// folders its row below allows, and from nothing else. The check reads every
// `#include "…"` of every source file under src/ and names the file and line
// of each include that runs the wrong way; it is also run over small trees
// made here, to show that it finds what it must.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom up. Every folder of src/ that holds sources has a row; a folder
// may include only from the folders its row names (and from itself).
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
    static const std::map<std::string, std::set<std::string>> table = {
        // operating-system services: files, folders, drives, shared libraries, the writer
        {"platform", {}},
        // formats: bytes in, pictures and result codes out; never a file
        {"codecs", {"platform"}},
        // the Read…File entry points and the writers of BMP and icon files
        {"files", {"platform", "codecs"}},
        // file kinds, settings, paths
        {"model", {"platform", "codecs", "files"}},
        // the clipboard and drag-out pieces the panel and the viewer share
        {"transfer", {"platform", "codecs", "files", "model"}},
        {"media", {"platform", "codecs", "files", "model"}},
        {"viewer", {"platform", "codecs", "files", "model", "transfer", "media"}},
        {"panel", {"platform", "codecs", "files", "model", "transfer", "media", "viewer"}},
        // the application shell and the command-line tool
        {"app", {"platform", "codecs", "files", "model", "transfer", "media", "viewer", "panel"}},
        {"tool", {"platform", "codecs", "files", "model"}},
        // data files only
        {"res", {}},
    };
    return table;
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".in";
}

// Every include under `root` that runs the wrong way, as
// "folder/file:line: text". An include without a folder names a file of
// the including folder. A file outside every row's folder is reported too.
std::vector<std::string> WrongIncludes(const fs::path& root) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    const auto& table = AllowedIncludes();
    std::vector<std::string> wrong;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || !IsSource(e.path())) continue;
        const fs::path relative = fs::relative(e.path(), root);
        const std::string name = relative.generic_string();
        const std::string folder = relative.begin()->string();
        const auto row = table.find(folder);
        std::ifstream in(e.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1].str();
            const auto slash = target.find('/');
            if (slash == std::string::npos) continue;  // the including folder's own file
            const std::string from = target.substr(0, slash);
            const std::string where = name + ":" + std::to_string(number) + ": ";
            if (row == table.end()) {
                wrong.push_back(where + "folder " + folder + " has no row in the layer table");
            } else if (from != folder && !row->second.contains(from)) {
                wrong.push_back(where + folder + "/ may not include " + target);
            }
        }
    }
    std::sort(wrong.begin(), wrong.end());
    return wrong;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream text;
    for (const std::string& l : lines) text << l << "\n";
    return text.str();
}

TEST(IncludeLayers, TheTableHasNoCycle) {
    // Each row may name only folders of rows above it in bottom-up order,
    // which the order of a topological sort gives; a cycle leaves rows over.
    const auto& table = AllowedIncludes();
    std::set<std::string> placed;
    bool progress = true;
    while (progress && placed.size() < table.size()) {
        progress = false;
        for (const auto& [folder, allowed] : table) {
            if (placed.contains(folder)) continue;
            if (std::all_of(allowed.begin(), allowed.end(), [&](const std::string& f) {
                    return placed.contains(f);
                })) {
                placed.insert(folder);
                progress = true;
            }
        }
    }
    EXPECT_EQ(placed.size(), table.size()) << "two folders may include each other";
    for (const auto& [folder, allowed] : table) {
        for (const std::string& f : allowed) EXPECT_TRUE(table.contains(f)) << folder << " names " << f;
    }
}

TEST(IncludeLayers, EveryIncludeUnderSrcRunsDownward) {
    const fs::path src = PEEKAR_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(src / "codecs")) << src;
    const std::vector<std::string> wrong = WrongIncludes(src);
    EXPECT_TRUE(wrong.empty()) << Joined(wrong);
}

// A tree of its own for each case: the check must name exactly these.
struct TreeCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path under src/, text
    std::vector<std::string> expected;
};

TEST(IncludeLayers, FindsWhatRunsTheWrongWay) {
    const std::vector<TreeCase> cases = {
        {"downward and own-folder includes pass",
         {{"codecs/a.cpp", "#include \"codecs/a.h\"\n#include \"platform/b.h\"\n#include \"a.h\"\n"},
          {"app/main.cpp", "#include \"panel/p.h\"\n#include \"viewer/v.h\"\n"}},
         {}},
        {"a decoder that includes the panel",
         {{"codecs/a.cpp", "#include <vector>\n\n#include \"panel/p.h\"\n"}},
         {"codecs/a.cpp:3: codecs/ may not include panel/p.h"}},
        {"the model including the shell, in a header, with spaces after the hash",
         {{"model/kinds.h", "// kinds\n#  include \"app/shell.h\"\n"}},
         {"model/kinds.h:2: model/ may not include app/shell.h"}},
        {"the viewer including the panel, and the platform including codecs",
         {{"viewer/v.cpp", "#include \"panel/viewer_link.h\"\n"},
          {"platform/dib.h", "#pragma once\n#include \"codecs/packed_dib.h\"\n"}},
         {"platform/dib.h:2: platform/ may not include codecs/packed_dib.h",
          "viewer/v.cpp:1: viewer/ may not include panel/viewer_link.h"}},
        {"the tool including a window",
         {{"tool/main.cpp", "#include \"files/f.h\"\n#include \"viewer/view_wnd.h\"\n"}},
         {"tool/main.cpp:2: tool/ may not include viewer/view_wnd.h"}},
        {"a folder the table does not know",
         {{"extra/x.cpp", "#include \"codecs/a.h\"\n"}},
         {"extra/x.cpp:1: folder extra has no row in the layer table"}},
        {"system includes and commented-out includes are not read",
         {{"codecs/a.cpp", "#include <panel/p.h>\n// #include \"panel/p.h\"\n"}},
         {}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pattern = (fs::temp_directory_path() / "peekar-layers.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const fs::path root = pattern;
        for (const auto& [path, text] : c.files) {
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
        EXPECT_EQ(WrongIncludes(root), c.expected);
        fs::remove_all(root);
    }
}

}  // namespace
