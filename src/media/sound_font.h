// Finding the SoundFont that MIDI files are synthesised with.
#pragma once

#include <string>
#include <vector>

namespace peekar {

// The folders searched for SoundFonts by default: "sounds/sf2" under every
// folder of XDG_DATA_DIRS (default /usr/local/share and /usr/share).
std::vector<std::string> DefaultSoundFontDirs();

// The first readable SoundFont in the folders, in order: in each folder
// "default-GM.sf2" first (the system's chosen General MIDI set), then the other
// *.sf2 files by name. Empty when there is none.
std::string FindSoundFont(const std::vector<std::string>& dirs);

}  // namespace peekar
