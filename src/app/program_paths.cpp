/*
 * Finds the folder the program runs from and the file its wallpaper is kept in, and puts both into
 * the settings. The program folder is settled first, because the wallpaper's place depends on
 * whether that folder can be written to.
 */
#include "app/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

#include "app/native_path.h"
#include "app/path_helpers.h"

namespace peekar {


std::string ProgramFolder() { return ToNativePath(QCoreApplication::applicationDirPath()); }

std::string UserDataFolder() {
    return ToNativePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/TOBELU Soft/peekar"));
}

std::string WallpaperPathFor(const std::string& programFolder, const std::string& fallbackFolder) {
    if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0)
        return PathJoin(programFolder, "WALLP.BMP");
    // mkpath also makes missing parent folders, and succeeds when the folder is already there.
    QDir().mkpath(FromNativePath(fallbackFolder));
    return PathJoin(fallbackFolder, "WALLP.BMP");
}

void SetProgramPaths(AppSettings& settings) {
    settings.programFolder = ProgramFolder();
    settings.wallpaperPath = WallpaperPathFor(settings.programFolder, UserDataFolder());
}

}  // namespace peekar
