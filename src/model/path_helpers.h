// Path helpers on native POSIX paths ('/' separator, '/' as the root).
#pragma once

#include <string>
#include <string_view>

namespace peekar {

std::string PathExtension(std::string_view path);      // after the last '.' of the last component
std::string PathFileName(std::string_view path);       // after the last '/'
std::string PathFolder(std::string_view path);         // before the last '/'
std::string PathLastComponent(std::string_view folder);
std::string PathParent(std::string_view folder);
std::string PathJoin(std::string_view folder, std::string_view name);  // never doubles '/'
std::string AsciiUpper(std::string_view text);          // upper-cases ASCII letters only

}  // namespace peekar
