#include "app/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

#include "app/path_helpers.h"

namespace peekar {

namespace {

std::string ToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

std::string ProgramFolder() { return ToNative(QCoreApplication::applicationDirPath()); }

std::string UserDataFolder() {
    return ToNative(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/TOBELU Soft/peekar"));
}

std::string WallpaperPathFor(const std::string& programFolder, const std::string& fallbackFolder) {
    if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0)
        return PathJoin(programFolder, "WALLP.BMP");
    QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(fallbackFolder)));
    return PathJoin(fallbackFolder, "WALLP.BMP");
}

void SetProgramPaths(AppSettings& settings) {
    settings.programFolder = ProgramFolder();
    settings.wallpaperPath = WallpaperPathFor(settings.programFolder, UserDataFolder());
}

}  // namespace peekar
