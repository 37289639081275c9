/*
 * Walks a folder tree depth first with an explicit stack instead of recursion, and reports the
 * files whose extension matches a pattern. SearchWalk takes a folder off the stack, announces it
 * to the sink, reads its entries through a DirectorySource, reports matching files at once and
 * holds subfolders back until the folder is read through. The POSIX source types entries from the
 * directory record where it can and calls lstat or stat only for links and entries of unknown
 * type.
 */
#include "panel/search_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/icon_extract.h"

namespace peekar {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of
// multi-byte characters pass through unchanged.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cased text after the last '.' of the last path component; empty
// when there is no such '.'. Sets hasDot when the component has a '.'.
std::string_view ExtensionOf(std::string_view name, bool& hasDot) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder name: in "a.b/c" the dot is at 1 and the
    // slash at 3, so there is no extension. "x.tar.gz" gives "gz", still in its own case; callers
    // fold it.
    hasDot = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return hasDot ? name.substr(dot + 1) : std::string_view{};
}

// Folds only `text`; `upper` must be upper-cased beforehand, as PatternExtensions does, or its
// lower-case letters can never match.
bool EqualsUpper(std::string_view text, const std::string& upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upper[i]) return false;
    }
    return true;
}

bool Aborted(const std::atomic<int>* flag) {
    // Relaxed order is enough because the flag carries only the request to stop; no other data is
    // read on the strength of it.
    return flag != nullptr && flag->load(std::memory_order_relaxed) != 0;
}

// Owns the open DIR, which must not be null, and keeps the folder's path because entries come as
// bare names.
class PosixReader final : public DirectoryReader {
public:
    PosixReader(DIR* dir, std::string folder) : m_dir(dir), m_folder(std::move(folder)) {}
    ~PosixReader() override { closedir(m_dir); }

    bool Next(std::string_view& name, DirEntryType& type) override {
        for (;;) {
            const dirent* e = readdir(m_dir);
            // A read error ends the folder just as its real end does.
            if (e == nullptr) return false;
            const char* n = e->d_name;
            // Returning these two as folders would send the walk back into the same folder or up
            // to its parent without end.
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            name = n;
            switch (e->d_type) {
            case DT_DIR: type = DirEntryType::Folder; break;
            case DT_LNK: type = Resolve(name, true); break;
            case DT_UNKNOWN: type = Resolve(name, false); break;
            default: type = DirEntryType::File; break;
            }
            return true;
        }
    }

private:
    // Links are followed only to learn whether they lead to a folder (then
    // skipped); an entry of unknown type is looked at without following.
    DirEntryType Resolve(std::string_view name, bool isLink) {
        m_path.assign(m_folder);
        if (m_path.empty() || m_path.back() != '/') m_path.push_back('/');
        m_path.append(name);
        struct stat st {};
        if (lstat(m_path.c_str(), &st) != 0) return DirEntryType::Skip;
        if (S_ISLNK(st.st_mode)) {
            isLink = true;
            if (stat(m_path.c_str(), &st) != 0) return DirEntryType::File;  // dangling link
        }
        // An entry listed as a link stays one here even if a real folder has replaced it since, so
        // it is skipped rather than entered.
        if (S_ISDIR(st.st_mode)) return isLink ? DirEntryType::Skip : DirEntryType::Folder;
        return DirEntryType::File;
    }

    DIR* m_dir;
    std::string m_folder;
    std::string m_path;
};

class PosixSource final : public DirectorySource {
public:
    std::unique_ptr<DirectoryReader> Open(const std::string& folder) override {
        // An empty path stands for the root here; Resolve and SearchWalk agree by putting a '/'
        // before the entry's name.
        DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
        if (dir == nullptr) return nullptr;
        return std::make_unique<PosixReader>(dir, folder);
    }
};

}  // namespace

DirectorySource& PosixDirectorySource() {
    static PosixSource source;
    return source;
}

std::vector<std::string> PatternExtensions(const std::vector<std::string>& patterns) {
    std::vector<std::string> result;
    result.reserve(patterns.size());
    for (const std::string& p : patterns) {
        bool hasDot = false;
        std::string ext(ExtensionOf(p, hasDot));
        for (char& c : ext) c = UpperAscii(c);
        result.push_back(std::move(ext));
    }
    return result;
}

void SearchWalk(const SearchWalkRequest& request, DirectorySource& source, SearchSink& sink) {
    const std::vector<std::string> extensions = PatternExtensions(request.patterns);
    const std::function<int(const std::string&)> countIcons =
        request.iconCounter ? request.iconCounter
                            : std::function<int(const std::string&)>(ExtractIconCount);

    // Folders still to visit, the next one at the back; a folder's
    // subfolders go on in reverse so that the first one comes out first.
    std::vector<std::string> pending;
    pending.push_back(request.folder);
    std::vector<std::string> children;
    std::string path;

    while (!pending.empty() && !Aborted(request.abortFlag)) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        sink.OnFolder(current);

        std::unique_ptr<DirectoryReader> reader = source.Open(current);
        if (!reader) continue;  // missing or not readable: contributes nothing
        // Length of the folder's path with its closing slash: "/a" gives 3, while "/" and the
        // empty path give 1. Cutting `path` back to this length and appending a name builds each
        // full path in the same buffer.
        const std::size_t baseLength =
            current.empty() || current.back() != '/' ? current.size() + 1 : current.size();
        path.assign(current);
        path.resize(baseLength, '/');

        children.clear();
        std::string_view name;
        DirEntryType type = DirEntryType::Skip;
        while (!Aborted(request.abortFlag) && reader->Next(name, type)) {
            if (type == DirEntryType::Folder) {
                path.resize(baseLength);
                path.append(name);
                children.push_back(path);
                continue;
            }
            if (type != DirEntryType::File) continue;
            bool hasDot = false;
            const std::string_view ext = ExtensionOf(name, hasDot);
            // A name without a dot matches no pattern, not even one whose extension is empty;
            // "name." has a dot and does match that one.
            if (!hasDot) continue;
            int iconCount = -1;  // counted once, at the first match
            // There is no break after a match: a file is reported once for each pattern that fits
            // it, so a repeated pattern repeats its entries.
            for (const std::string& want : extensions) {
                if (!EqualsUpper(ext, want)) continue;
                path.resize(baseLength);
                path.append(name);
                int count = 1;
                if (request.perIconListing) {
                    if (iconCount < 0) iconCount = countIcons(path);
                    count = iconCount;
                }
                if (count > 0) sink.OnFile(path, count);
            }
        }
        // Closes the folder before its subfolders are visited, so the depth of the tree does not
        // add up open directories.
        reader.reset();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(std::move(*it));
    }
}

}  // namespace peekar
