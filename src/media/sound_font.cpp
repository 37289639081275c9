/*
 * Turns XDG_DATA_DIRS into a list of SoundFont folders, and searches such a list for the first
 * font that can be used. The list keeps the order of the variable, so an earlier folder wins over
 * a later one.
 */
#include "media/sound_font.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <string_view>

#include "model/native_path.h"

namespace peekar {

std::vector<std::string> DefaultSoundFontDirs() {
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::string_view list = (env && *env) ? env : "/usr/local/share:/usr/share";
    std::vector<std::string> dirs;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        if (!dir.empty()) {
            std::string path(dir);
            // "/usr/share" and "/usr/share/" both become "/usr/share/sounds/sf2".
            if (path.back() != '/') path += '/';
            dirs.push_back(path + "sounds/sf2");
        }
        // The last entry has no colon after it; without this stop, colon + 1 would wrap to zero
        // and the loop would not end.
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return dirs;
}

namespace {

bool IsReadableFile(const QFileInfo& info) {
    // An empty file is passed over, so the search goes on to the next candidate.
    return info.isFile() && info.isReadable() && info.size() > 0;
}

}  // namespace

std::string FindSoundFont(const std::vector<std::string>& dirs) {
    for (const std::string& dirName : dirs) {
        const QDir dir(QFile::decodeName(dirName.c_str()));
        if (!dir.exists()) continue;
        const QFileInfo preferred(dir, QStringLiteral("default-GM.sf2"));
        if (IsReadableFile(preferred)) return ToNativePath(preferred.absoluteFilePath());
        const QFileInfoList fonts = dir.entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.SF2")},
                                                      QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& font : fonts) {
            if (IsReadableFile(font)) return ToNativePath(font.absoluteFilePath());
        }
    }
    return {};
}

}  // namespace peekar
