// The program's own folder, where its data files are, and the wallpaper file
// kept beside it.
#pragma once

#include <string>
#include <string_view>

#include "model/app_settings.h"

namespace peekar {

// The data files installed with the program.
inline constexpr const char* kHelpFileName = "peekar-help.html";
inline constexpr const char* kMediaTableFileName = "win.ini";

// The folder of the running executable (no trailing '/', "/" for the root).
std::string ProgramFolder();

// The folder that holds the program's data file `name` (the help page, the
// default media table): programFolder when the file lies beside the program
// (a build tree), else the installed data folder (kDataFolderFromProgram
// below programFolder, e.g. bin/../share/peekar) when it is there, else
// programFolder.
std::string DataFolderFor(const std::string& programFolder, std::string_view name);

// True when the program runs from an installed tree: its data files are in
// the installed data folder and not beside it.
bool IsInstalledTree(const std::string& programFolder);

// programFolder/WALLP.BMP when that folder can be written to; otherwise
// WALLP.BMP in fallbackFolder, which is created when missing.
std::string WallpaperPathFor(const std::string& programFolder, const std::string& fallbackFolder);

// The per-user data folder used when the program folder is read-only:
// $XDG_DATA_HOME/TOBELU Soft/peekar (~/.local/share/TOBELU Soft/peekar).
std::string UserDataFolder();

// Sets settings.programFolder and settings.wallpaperPath. An installed
// program's folder (bin/) holds programs only, so its wallpaper always goes
// to the per-user folder.
void SetProgramPaths(AppSettings& settings);

}  // namespace peekar
