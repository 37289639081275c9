// Removing one file by its path bytes: into the freedesktop trash through
// GIO, or for good. Nothing here is shown to the user; the caller tells.
#pragma once

#include <string>

namespace peekar {

// Why a file could not be removed, in the terms the user is told.
enum class RemovalFault { None, NotFound, AccessDenied, Busy, ReadOnly, NoSpace, TooLong, NotSupported, NoTrash, Other };

struct RemovalResult {
    RemovalFault fault = RemovalFault::None;
    std::string detail;  // the system's own words (English as a rule), UTF-8; empty when done
    bool done() const { return fault == RemovalFault::None; }
};

// Moves the file into the trash of its file system: the home trash (made
// when it is missing) for a file on the home folder's file system, the
// mount's .Trash-UID elsewhere. On failure the file stays where it was.
RemovalResult MoveFileToTrash(const std::string& path);

// Removes the file's name for good, at any path length.
RemovalResult RemoveFileForGood(const std::string& path);

// True while something still has this name (a link counts), at any path length.
bool NameStillThere(const std::string& path);

}  // namespace peekar
