#include "viewer/media_type_icon.h"

// The lookup through the MIME database and the icon theme belongs to the
// application layer; a build without it draws the program's own icon.
#if __has_include("app/default_icon.h")
#include "app/default_icon.h"
#define PEEKAR_HAVE_DEFAULT_ICON 1
#endif

namespace peekar {

IconPtr LookupMediaTypeIcon(const std::string& sampleName) {
#ifdef PEEKAR_HAVE_DEFAULT_ICON
    std::string iconFile;
    int iconIndex = 0;
    if (!LookupDefaultIcon(sampleName, iconFile, iconIndex)) return nullptr;
    return ExtractIcon(iconFile, iconIndex);
#else
    (void)sampleName;
    return nullptr;
#endif
}

}  // namespace peekar
