#include "model/file_kind.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include <sys/stat.h>

#include "model/path_helpers.h"

namespace peekar {

namespace {

// The buffer a section is read into; a longer section is cut to fit.
constexpr std::size_t kSectionBufferSize = 1000;

struct KindRow {
    std::string_view label;
    std::array<std::string_view, 5> patterns;  // built-in kinds only
    bool perIconListing;
    KindGroup group;
};

// Labels are UTF-8 with half-width katakana.
constexpr std::array<KindRow, FileKind::Count> kKinds = {{
    {"ｱｲｺﾝ", {"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"}, true, KindGroup::IconGrid},
    {"ﾋﾞｯﾄﾏｯﾌﾟ", {"*.bmp"}, false, KindGroup::Picture},
    {"WAVﾌｧｲﾙ", {}, false, KindGroup::Media},
    {"ｶｰｿﾙ", {"*.cur", "*.ani"}, true, KindGroup::IconGrid},
    {"GIFﾌｧｲﾙ", {"*.gif"}, false, KindGroup::Picture},
    {"JPEGﾌｧｲﾙ", {"*.jpg", "*.jpeg"}, false, KindGroup::Picture},
    {"MIDIﾌｧｲﾙ", {}, false, KindGroup::Media},
    {"AVIﾌｧｲﾙ", {}, false, KindGroup::Media},
    {"動画ﾌｧｲﾙ", {}, false, KindGroup::Media},
}};

bool ValidKind(int kind) { return kind >= 0 && kind < FileKind::Count; }

// Splits a table line at its first '='.
void SplitLine(std::string_view line, std::string_view& key, std::string_view& device) {
    const auto eq = line.find('=');
    key = line.substr(0, eq);
    device = eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
}

bool KeepsMediaLine(int kind, const std::string& key, const std::string& device) {
    switch (kind) {
    case FileKind::Wave: return device == "WAVEAUDIO";
    case FileKind::Midi: return device == "SEQUENCER";
    case FileKind::Avi: return device == "AVIVIDEO";
    case FileKind::Video: return key == "MPEG" || key == "MOV" || key == "MPG";
    default: return false;
    }
}

std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

MciExtensionTable& MutableMciTable() {
    static MciExtensionTable table;
    return table;
}

}  // namespace

std::string_view KindLabel(int kind) { return ValidKind(kind) ? kKinds[kind].label : std::string_view{}; }

KindGroup KindGroupOf(int kind) { return ValidKind(kind) ? kKinds[kind].group : KindGroup::None; }

void LoadMciExtensions(MciExtensionTable& table, std::string_view sectionBytes) {
    table.clear();
    const std::size_t n = std::min(sectionBytes.size(), kSectionBufferSize);
    const auto byteAt = [&](std::size_t i) { return i < n ? sectionBytes[i] : '\0'; };
    std::size_t offset = 0;
    while (offset < n) {
        std::size_t end = offset;
        while (end < n && sectionBytes[end] != '\0') ++end;
        const std::string_view line = sectionBytes.substr(offset, end - offset);
        if (line.find('=') != std::string_view::npos) table.emplace_back(line);
        offset = end + 1;
        if (byteAt(offset) == '\0' && byteAt(offset + 1) == '\0') break;
    }
}

std::string ExtractMciSection(std::string_view iniText) {
    // Lines of the first [mci extensions] section (name compared without
    // case), trimmed, blank lines and ';' or '#' comments left out. A UTF-8
    // byte-order mark that an editor put at the start is not text.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (iniText.substr(0, kUtf8Bom.size()) == kUtf8Bom) iniText.remove_prefix(kUtf8Bom.size());
    std::string full;
    bool inSection = false;
    bool seen = false;
    while (!iniText.empty()) {
        const auto nl = iniText.find('\n');
        std::string_view line = Trim(iniText.substr(0, nl));
        iniText = nl == std::string_view::npos ? std::string_view{} : iniText.substr(nl + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            const std::string name = AsciiUpper(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            if (inSection) break;
            inSection = !seen && name == "MCI EXTENSIONS";
            seen = seen || inSection;
            continue;
        }
        if (!inSection) continue;
        const auto eq = line.find('=');
        if (eq != std::string_view::npos) {
            full.append(Trim(line.substr(0, eq)));
            full.push_back('=');
            full.append(Trim(line.substr(eq + 1)));
        } else {
            full.append(line);
        }
        full.push_back('\0');
    }
    if (full.empty()) return {};
    full.push_back('\0');
    if (full.size() > kSectionBufferSize) {
        // As the profile reader does with a short buffer: the last line is
        // cut and followed by two NULs, 998 bytes of text in all.
        full.resize(kSectionBufferSize - 2);
        full.push_back('\0');
        full.push_back('\0');
    }
    return full;
}

std::string ReadMciSection(const std::string& iniPath) {
    std::ifstream in(iniPath, std::ios::binary);
    if (!in) return {};
    // A media table is a few hundred bytes; refuse to slurp anything huge.
    constexpr std::size_t kMaxIniBytes = 1 << 20;
    std::string text;
    text.resize(kMaxIniBytes);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ExtractMciSection(text);
}

bool GetKindPatterns(int kind, const MciExtensionTable& table, std::vector<std::string>& patterns) {
    patterns.clear();
    if (!ValidKind(kind)) return false;
    const KindRow& row = kKinds[kind];
    if (row.group != KindGroup::Media) {
        for (std::string_view p : row.patterns)
            if (!p.empty()) patterns.emplace_back(p);
        return row.perIconListing;
    }
    for (const std::string& line : table) {
        std::string_view key, device;
        SplitLine(line, key, device);
        const std::string upperKey = AsciiUpper(key);
        if (KeepsMediaLine(kind, upperKey, AsciiUpper(device))) patterns.push_back("*." + upperKey);
    }
    return row.perIconListing;
}

std::string LookupMciDeviceType(const MciExtensionTable& table, std::string_view extension) {
    const std::string wanted = AsciiUpper(extension);
    for (const std::string& line : table) {
        std::string_view key, device;
        SplitLine(line, key, device);
        if (AsciiUpper(key) == wanted) return std::string(device);
    }
    return {};
}

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = PathJoin(home && home[0] ? home : "/", ".config");
    }
    return PathJoin(base, "TOBELU Soft");
}

std::string ReadProgramMciSection(const std::string& configFolder, const std::string& programFolder) {
    const std::string userIni = PathJoin(configFolder, "win.ini");
    if (FileExists(userIni)) return ReadMciSection(userIni);
    return ReadMciSection(PathJoin(programFolder, "win.ini"));
}

const MciExtensionTable& MciTable() { return MutableMciTable(); }

void SetMciTable(MciExtensionTable table) { MutableMciTable() = std::move(table); }

}  // namespace peekar
