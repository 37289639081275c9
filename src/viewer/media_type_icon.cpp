/*
 * Looks up the icon file and index for a sample name's type, then loads that icon.
 */
#include "viewer/media_type_icon.h"

#include "viewer/default_icon.h"

namespace peekar {

IconPtr LookupMediaTypeIcon(const std::string& sampleName) {
    std::string iconFile;
    int iconIndex = 0;
    if (!LookupDefaultIcon(sampleName, iconFile, iconIndex)) return nullptr;
    return ExtractIcon(iconFile, iconIndex);
}

}  // namespace peekar
