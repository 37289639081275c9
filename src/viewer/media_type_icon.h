// The icons of the media file types, drawn for every entry of a media grid.
#pragma once

#include <string>

#include "files/icon_extract.h"

namespace peekar {

// The desktop's icon for a type of file, looked up by a sample file name of
// which only the extension counts; null when the type has no icon of its
// own (or shows each file's own icon).
IconPtr LookupMediaTypeIcon(const std::string& sampleName);

}  // namespace peekar
