// Loading and saving AppSettings: an INI file per user, written atomically.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "model/app_settings.h"

namespace peekar {

// The settings file: <config>/TOBELU Soft/<program name>.ini, where <config>
// is the user's configuration folder ($XDG_CONFIG_HOME or ~/.config) and the
// program name is the executable's file name without its extension.
QString SettingsFilePath();

// LastAccessPath is stored as text when it is valid UTF-8; any other path
// as a file URI with every byte outside the unreserved URI characters
// percent-encoded ("file:///cd/%82%A0"), so that its bytes come back as
// they were and the file stays text.

// Fills the stored keys of `settings` from the file, in the table's order,
// with the default for every absent or malformed value; then empties
// LastAccessPath unless it names an existing folder. A file that cannot be
// settings (over 1 MB, not UTF-8 text, unreadable, not a regular file) is
// set aside as <file>.bad (.bad.2, .bad.3 ... when that name is taken; never
// deleted) and every key gets its default. Returns a one-line notice of
// that, for the user. A value that is a number past the 32-bit range gets
// its default too, and a notice line of its own. Empty when every value was
// read.
std::vector<std::string> LoadSettings(AppSettings& settings, const QString& file = SettingsFilePath());

// Writes every stored key, keeping keys it does not know, and replaces the
// file atomically (the previous file stays whole when the write cannot
// complete; a symbolic link there keeps pointing at the file it names).
// False only when the new file could not be written: lines of the old file
// that are no settings are dropped, not reported.
bool SaveSettings(const AppSettings& settings, const QString& file = SettingsFilePath());

// True when the path is the root "/" or an existing folder (one trailing '/'
// allowed). A path naming a file or nothing, or a relative path, is not one.
bool FolderExists(const std::string& path);

}  // namespace peekar
