/*
 * Cuts and joins paths purely as text: nothing here looks at the disk, resolves ".." or follows
 * links. PathParent builds on PathLastComponent, and both first drop one trailing '/', so "/a/b/"
 * and "/a/b" give the same answer, while a lone "/" is kept as the root.
 */
#include "model/path_helpers.h"

namespace peekar {

namespace {

constexpr char kSep = '/';

bool IsRoot(std::string_view path) { return path == "/"; }

// Drops one trailing '/', but never turns the root into an empty text.
std::string_view DropTrailingSeparator(std::string_view path) {
    if (path.size() > 1 && path.back() == kSep) path.remove_suffix(1);
    return path;
}

}  // namespace

std::string PathExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    const auto sep = path.rfind(kSep);
    // A dot before the last '/' belongs to a folder name: in "/a.d/b" the dot is at 2 and the
    // slash at 4, so there is no extension.
    if (sep != std::string_view::npos && sep > dot) return {};
    return std::string(path.substr(dot + 1));
}

std::string PathFileName(std::string_view path) {
    const auto sep = path.rfind(kSep);
    if (sep == std::string_view::npos) return std::string(path);
    return std::string(path.substr(sep + 1));
}

std::string PathFolder(std::string_view path) {
    const auto sep = path.rfind(kSep);
    if (sep == std::string_view::npos) return std::string(path);
    // A file directly under the root lives in "/", not in "".
    if (sep == 0) return "/";
    return std::string(path.substr(0, sep));
}

std::string PathLastComponent(std::string_view folder) {
    folder = DropTrailingSeparator(folder);
    if (IsRoot(folder)) return "/";
    const auto sep = folder.rfind(kSep);
    if (sep == std::string_view::npos) return std::string(folder);
    return std::string(folder.substr(sep + 1));
}

std::string PathParent(std::string_view folder) {
    folder = DropTrailingSeparator(folder);
    const std::string last = PathLastComponent(folder);
    // For "/" and for a bare name the last component is the whole text, so there is nothing to cut
    // and it comes back as it is. Otherwise "/a/b" loses "b" and then the '/', giving "/a", while
    // "/a" stops at "/".
    if (last == folder) return std::string(folder);
    folder.remove_suffix(last.size());
    return std::string(DropTrailingSeparator(folder));
}

std::string PathJoin(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string joined(folder);
    const bool folderEnds = joined.back() == kSep;
    // An empty name counts as not starting with '/', so "/a" joined with it gives "/a/".
    const bool nameStarts = !name.empty() && name.front() == kSep;
    if (folderEnds && nameStarts)
        name.remove_prefix(1);
    else if (!folderEnds && !nameStarts)
        joined.push_back(kSep);
    joined.append(name);
    return joined;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    // The bytes of multi-byte UTF-8 characters lie outside a to z and no locale is asked, so they
    // pass unchanged.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace peekar
