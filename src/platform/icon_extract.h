// The stand-in for ExtractIconA: icon counts and icons of .ico, .cur and .ani
// files and of programs and libraries (PE32, PE32+, NE resources).
#pragma once

#include <string>

namespace peekar {

// ExtractIconA(path, -1): the number of icons the file holds, as Windows
// numbers them; .ico, .cur and .ani count 1; anything unreadable counts 0.
// Reads only headers and the resource directory.
int ExtractIconCount(const std::string& path);

}  // namespace peekar
