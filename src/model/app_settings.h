// AppSettings: the settings record, read once at start and written once at
// exit, plus the two derived paths that are never stored.
#pragma once

#include <string>

namespace peekar {

struct AppSettings {
    // section "WinPos"
    int VTop = 0;
    int VBottom = 0;
    int VLeft = 0;
    int VRight = 0;
    int CTop = -1;
    int CLeft = -1;
    int TopMost = 1;
    // section "Option"
    int MainListFullPath = 1;
    int FitToPicture = 0;
    int AutoScroll = 1;
    int UseDustBox = 1;
    int ReduceColor = 1;
    int ExifOrientation = 1;  // photos shown upright as their EXIF Orientation tag says
    std::string LastAccessPath;

    // derived, never stored
    std::string programFolder;
    std::string wallpaperPath;
};

}  // namespace peekar
