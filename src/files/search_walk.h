// The folder search's walk: every file of a folder tree whose extension
// matches one of a kind's patterns, depth first: a folder's own files in
// name order, then each subfolder in name order with its whole subtree
// before the next sibling. Shared by the panel's search worker and
// `peekar-tool search`.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_stack.h"

namespace peekar {

// Receives the walk's progress and results, on the walking thread.
class SearchSink {
public:
    virtual ~SearchSink() = default;
    // A folder is about to be read.
    virtual void OnFolder(const std::string& folder) = 0;
    // A matching file gives `count` (> 0) result entries; when listing per
    // icon they stand for icons 0 .. count - 1.
    virtual void OnFile(const std::string& path, int count) = 0;
};

struct SearchWalkRequest {
    std::string folder;                 // full path, no trailing '/' ("/" for the root)
    std::vector<std::string> patterns;  // "*.jpg", ...: only the extension counts
    bool perIconListing = false;        // one entry per icon instead of one per file
    // Icon count of a file (by its full path) when listing per icon; when
    // empty the file is opened relative to its folder and its icons counted
    // as ExtractIconCount counts them.
    std::function<int(const std::string&)> iconCounter;
    // Nonzero asks the walk to stop; checked before each folder and each entry.
    const std::atomic<int>* abortFlag = nullptr;
};

// The order of names within a folder: byte by byte with ASCII a-z taken as
// A-Z (a shorter name first when one is the start of the other); names equal
// that way are ordered by their raw bytes.
bool NameLess(std::string_view a, std::string_view b);

// The upper-cased extension of each pattern, in pattern order.
std::vector<std::string> PatternExtensions(const std::vector<std::string>& patterns);

// Walks the tree; returns when done or aborted.
void SearchWalk(const SearchWalkRequest& request, FolderStack& folders, SearchSink& sink);

}  // namespace peekar
