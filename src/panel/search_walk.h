// The folder search's walk: every file of a folder tree whose extension
// matches one of a kind's patterns, depth first (a folder's own files in the
// file system's order, then each subfolder with its whole subtree before the
// next sibling). Shared by the panel's search worker and `peekar-tool search`.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace peekar {

// What a folder entry is, as far as the walk cares.
enum class DirEntryType {
    File,    // listed when its extension matches
    Folder,  // searched after the folder's own files
    Skip,    // neither (a symbolic link to a folder, a vanished entry)
};

// One folder being read, entries in the order the file system gives them.
class DirectoryReader {
public:
    virtual ~DirectoryReader() = default;
    // The next entry other than "." and ".."; false at the end. `name` stays
    // valid until the next call.
    virtual bool Next(std::string_view& name, DirEntryType& type) = 0;
};

// Opens folders for reading; null when a folder cannot be read.
class DirectorySource {
public:
    virtual ~DirectorySource() = default;
    virtual std::unique_ptr<DirectoryReader> Open(const std::string& folder) = 0;
};

// opendir/readdir. Symbolic links to folders are reported as Skip, so the
// walk never leaves the tree through one; links to files count as files.
DirectorySource& PosixDirectorySource();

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
    // Icon count of a file when listing per icon; ExtractIconCount when empty.
    std::function<int(const std::string&)> iconCounter;
    // Nonzero asks the walk to stop; checked before each folder and each entry.
    const std::atomic<int>* abortFlag = nullptr;
};

// The upper-cased extension of each pattern, in pattern order.
std::vector<std::string> PatternExtensions(const std::vector<std::string>& patterns);

// Walks the tree; returns when done or aborted.
void SearchWalk(const SearchWalkRequest& request, DirectorySource& source, SearchSink& sink);

}  // namespace peekar
