// The media extension table: the "mci extensions" lines that say which
// media device plays which file extension, read from a win.ini file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peekar {

// The extension=device lines of the media table, as the section lists them.
using MciExtensionTable = std::vector<std::string>;

// Fills the table from the bytes of a profile section as GetPrivateProfileSection
// returns them: NUL-terminated lines ending with an empty line, at most
// 1000 bytes (a longer section is cut at 1000).
void LoadMciExtensions(MciExtensionTable& table, std::string_view sectionBytes);

// Reads the "[mci extensions]" section of an INI file into the NUL-separated
// form above (at most 1000 bytes). Empty when the file or section is missing.
std::string ReadMciSection(const std::string& iniPath);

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
