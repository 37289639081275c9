// DeleteFiles: deletes files after asking the user, into the desktop's
// trash or for good.
#pragma once

#include <string>
#include <vector>

class QString;
class QWidget;

namespace peekar {

struct RemovalResult;

// Asks "move to the trash?" (or "delete?") for the paths, then moves each to
// the freedesktop trash when useRecycleBin is 1, else removes it. The paths
// are used as the file system's bytes; only the texts shown decode them.
// On a failure the file stays where it was. Returns 1
// when every path is gone (or the list is empty), 0 when the user declined,
// a file could not be deleted (the user is told) or the first path is still
// on disk.
int DeleteFiles(QWidget* owner, const std::vector<std::string>& paths, int useRecycleBin);

// The failure shown to the user: the file's name and why, in Japanese. The
// system's own words are not in it; DeleteFiles writes them to stderr.
QString RemovalFailureText(const std::string& path, bool trash, const RemovalResult& result);

}  // namespace peekar
