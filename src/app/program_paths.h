// The program's own folder and the wallpaper file kept beside it.
#pragma once

#include <string>

#include "app/app_settings.h"

namespace peekar {

// The folder of the running executable (no trailing '/', "/" for the root).
std::string ProgramFolder();

// programFolder/WALLP.BMP when that folder can be written to; otherwise
// WALLP.BMP in fallbackFolder, which is created when missing.
std::string WallpaperPathFor(const std::string& programFolder, const std::string& fallbackFolder);

// The per-user data folder used when the program folder is read-only:
// $XDG_DATA_HOME/TOBELU Soft/peekar (~/.local/share/TOBELU Soft/peekar).
std::string UserDataFolder();

// Sets settings.programFolder and settings.wallpaperPath.
void SetProgramPaths(AppSettings& settings);

}  // namespace peekar
