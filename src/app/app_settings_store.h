// Loading and saving AppSettings: an INI file per user, written atomically.
#pragma once

#include <QString>
#include <string>

#include "app/app_settings.h"

namespace peekar {

// The settings file: <config>/TOBELU Soft/<program name>.ini, where <config>
// is the user's configuration folder ($XDG_CONFIG_HOME or ~/.config) and the
// program name is the executable's file name without its extension.
QString SettingsFilePath();

// Fills the stored keys of `settings` from the file, in the table's order,
// with the default for every absent or malformed value; then empties
// LastAccessPath unless it names an existing folder.
void LoadSettings(AppSettings& settings, const QString& file = SettingsFilePath());

// Writes every stored key, replacing the file atomically (the previous file
// stays whole when the write cannot complete). False when it failed.
bool SaveSettings(const AppSettings& settings, const QString& file = SettingsFilePath());

// True when the path is the root "/" or an existing folder (one trailing '/'
// allowed). A path naming a file or nothing, or a relative path, is not one.
bool FolderExists(const std::string& path);

}  // namespace peekar
