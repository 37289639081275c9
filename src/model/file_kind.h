// FileKind: the nine kinds of file a search can be for, their kind-list
// labels and name patterns, and the media extension table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peekar {

// The row index in the kind list.
namespace FileKind {
inline constexpr int Icon = 0;
inline constexpr int Bitmap = 1;
inline constexpr int Wave = 2;
inline constexpr int Cursor = 3;
inline constexpr int Gif = 4;
inline constexpr int Jpeg = 5;
inline constexpr int Midi = 6;
inline constexpr int Avi = 7;
inline constexpr int Video = 8;
inline constexpr int Count = 9;
}  // namespace FileKind

enum class KindGroup { IconGrid, Picture, Media, None };

// The kind-list label of a kind (UTF-8), empty outside 0..8.
std::string_view KindLabel(int kind);
KindGroup KindGroupOf(int kind);

// The extension=device lines of the media table, as the section lists them.
using MciExtensionTable = std::vector<std::string>;

// Fills the table from the bytes of a profile section as GetPrivateProfileSection
// returns them: NUL-terminated lines ending with an empty line, at most
// 1000 bytes (a longer section is cut at 1000).
void LoadMciExtensions(MciExtensionTable& table, std::string_view sectionBytes);

// Reads the "[mci extensions]" section of an INI file into the NUL-separated
// form above (at most 1000 bytes). Empty when the file or section is missing.
std::string ReadMciSection(const std::string& iniPath);

// The patterns of a kind ("*.ico", ...); returns PerIconListing. A kind
// outside 0..8 gives an empty list and false.
bool GetKindPatterns(int kind, const MciExtensionTable& table, std::vector<std::string>& patterns);

// The device type stored for an extension (no dot), as written; empty if none.
std::string LookupMciDeviceType(const MciExtensionTable& table, std::string_view extension);

// The same section read from INI text instead of a file.
std::string ExtractMciSection(std::string_view iniText);

// The per-user settings folder: $XDG_CONFIG_HOME/TOBELU Soft, else
// ~/.config/TOBELU Soft.
std::string UserConfigFolder();

// The section bytes of the program's media table: the win.ini of configFolder
// when that file exists, else the win.ini installed in programFolder.
std::string ReadProgramMciSection(const std::string& configFolder, const std::string& programFolder);

// The process-wide media table, filled once at start before any window or
// worker reads it and never changed afterwards.
const MciExtensionTable& MciTable();
void SetMciTable(MciExtensionTable table);

}  // namespace peekar
