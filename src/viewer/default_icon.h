// The icon the desktop shows for a type of file, as an icon file and index
// that ExtractIcon can load.
#pragma once

#include <string>
#include <string_view>

namespace peekar {

// Reads a registered icon value of the form "path,index". "%1" (the file is
// its own icon) and a value without ',' give no icon; the index is the
// signed decimal number after the first ',' (0 when there is none).
bool ParseDefaultIconValue(std::string_view value, std::string& iconFile, int& iconIndex);

// Looks up the icon for the type of `fileName` (only its extension counts):
// extension -> MIME type -> icon name (then the generic icon name) -> icon
// of the current theme. The icon is rendered at 32 x 32 into a PNG kept in
// the user's cache and reused; that file with index 0 is the answer. False
// when the extension has no known type or the theme has no icon for it.
// UI thread only.
bool LookupDefaultIcon(const std::string& fileName, std::string& iconFile, int& iconIndex);

}  // namespace peekar
