/*
 * Walks a folder tree depth first and reports folders and matching files to a sink. An explicit
 * stack of frames takes the place of recursion, and the FolderStack is kept in step with it: each
 * frame stands for one entered folder and is paid back with one Leave. Files of a folder are
 * reported before its subfolders are visited, both in NameLess order. One path string is shared by
 * the whole walk, cut back and extended as the walk moves, and the abort flag is looked at between
 * steps.
 */
#include "files/search_walk.h"

#include <algorithm>
#include <cstring>

#include "codecs/icon_byte_source.h"
#include "codecs/icon_reader.h"
#include "files/file_source.h"

namespace peekar {

namespace {

// Only the ASCII letters a to z change. Bytes of multi-byte characters pass as they are, whatever
// the locale.
unsigned char UpperByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Upper-cased text after the last '.' of the last path component; empty
// when there is no such '.'. Sets hasDot when the component has a '.'.
std::string_view ExtensionOf(std::string_view name, bool& hasDot) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // In "dir.d/readme" the dot at 3 lies before the slash at 5, so the name has no extension.
    // "name." does have a dot, with an empty extension.
    hasDot = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return hasDot ? name.substr(dot + 1) : std::string_view{};
}

bool EqualsUpper(std::string_view text, const std::string& upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (UpperByte(text[i]) != static_cast<unsigned char>(upper[i])) return false;
    }
    return true;
}

// A folder on the walk's stack: its subfolders in name order and the next
// one to search.
struct Frame {
    std::vector<std::string> subfolders;
    std::size_t next = 0;
    std::size_t pathLength = 0;  // length of the folder's path in Walker::m_path
};

class Walker {
public:
    Walker(const SearchWalkRequest& request, FolderStack& folders, SearchSink& sink)
        : m_request(request),
          m_extensions(PatternExtensions(request.patterns)),
          m_folders(folders),
          m_sink(sink) {}

    void Run() {
        // An abort set before the start means that not even the first folder is reported.
        if (Aborted()) return;
        m_path = m_request.folder;
        m_sink.OnFolder(m_path);
        if (!m_folders.EnterStart(m_path)) return;  // missing or not readable: nothing
        std::vector<Frame> frames;
        frames.push_back(ReadFolder());
        while (!frames.empty() && !Aborted()) {
            Frame& top = frames.back();
            if (top.next == top.subfolders.size()) {
                frames.pop_back();
                m_folders.Leave();
                continue;
            }
            // Moved into a string of its own, because push_back below may move the frames in
            // memory and leave `top` dangling. The emptied slot is not visited again.
            const std::string name = std::move(top.subfolders[top.next++]);
            // m_path may still end in the path of a deeper folder, so it is cut back to this
            // frame's folder first.
            m_path.resize(top.pathLength);
            AppendSeparator();
            m_path.append(name);
            m_sink.OnFolder(m_path);
            // The sink has already heard of the folder, so one that cannot be entered is still
            // reported. It gets no frame, and therefore no Leave.
            if (m_folders.Enter(name)) frames.push_back(ReadFolder());
        }
        // After an abort, frames are still on the stack; each one owes a Leave.
        for (; !frames.empty(); frames.pop_back()) m_folders.Leave();
    }

private:
    struct Match {
        // An offset and not a view, since m_names may move in memory while it grows. "a.ico" and
        // "b.ico" get offsets 0 and 5.
        std::size_t offset;  // of the name in m_names
        std::size_t length;
        int patterns;        // how many pattern extensions it matches
    };

    bool Aborted() const {
        // Relaxed order is enough, as no other data is read on the strength of the flag.
        return m_request.abortFlag != nullptr &&
               m_request.abortFlag->load(std::memory_order_relaxed) != 0;
    }

    void AppendSeparator() {
        if (m_path.empty() || m_path.back() != '/') m_path.push_back('/');
    }

    int MatchingPatterns(std::string_view name) const {
        bool hasDot = false;
        const std::string_view ext = ExtensionOf(name, hasDot);
        // A name without a dot matches nothing, not even a pattern whose own extension is empty.
        if (!hasDot) return 0;
        int n = 0;
        for (const std::string& want : m_extensions) n += EqualsUpper(ext, want) ? 1 : 0;
        return n;
    }

    int CountIcons(std::string_view name) {
        // The counter is given m_path, so the caller must have put the file's full path there
        // first.
        if (m_request.iconCounter) return m_request.iconCounter(m_path);
        const auto source = FileSource::Adopt(m_folders.OpenFile(name));
        // The qualifier is needed: the member of the same name hides the free function.
        return source ? peekar::CountIcons(*source) : 0;
    }

    // Reads the current folder: lists its matching files in name order and
    // returns its subfolders in name order.
    Frame ReadFolder() {
        Frame frame;
        frame.pathLength = m_path.size();
        // These buffers are shared by all folders. That works because a folder's matches are fully
        // reported before a subfolder is read.
        m_names.clear();
        m_matches.clear();
        std::string_view name;
        DirEntryType type = DirEntryType::Skip;
        while (!Aborted() && m_folders.Next(name, type)) {
            if (type == DirEntryType::Folder) {
                frame.subfolders.emplace_back(name);
            } else if (type == DirEntryType::File) {
                if (const int patterns = MatchingPatterns(name); patterns > 0) {
                    m_matches.push_back({m_names.size(), name.size(), patterns});
                    m_names.append(name);
                }
            }
        }
        std::sort(frame.subfolders.begin(), frame.subfolders.end(),
                  [](const std::string& a, const std::string& b) { return NameLess(a, b); });
        const auto nameOf = [this](const Match& m) {
            return std::string_view(m_names).substr(m.offset, m.length);
        };
        std::sort(m_matches.begin(), m_matches.end(),
                  [&](const Match& a, const Match& b) { return NameLess(nameOf(a), nameOf(b)); });

        AppendSeparator();
        const std::size_t base = m_path.size();
        for (const Match& m : m_matches) {
            if (Aborted()) break;
            // The view points into m_names, which must not change during this loop.
            const std::string_view file = nameOf(m);
            m_path.resize(base);
            m_path.append(file);
            const int count = m_request.perIconListing ? CountIcons(file) : 1;
            // In a per-icon listing, files without icons are left out.
            if (count <= 0) continue;
            // A file is reported once per matching pattern: "a.ico" comes twice for "*.ico" and
            // "*.ICO".
            for (int i = 0; i < m.patterns; ++i) m_sink.OnFile(m_path, count);
        }
        // Takes off the separator and file name, leaving the folder's own path as before the call.
        m_path.resize(frame.pathLength);
        return frame;
    }

    const SearchWalkRequest& m_request;
    const std::vector<std::string> m_extensions;
    FolderStack& m_folders;
    SearchSink& m_sink;
    std::string m_path;               // the folder or file being looked at
    std::string m_names;              // the matching file names of the current folder
    std::vector<Match> m_matches;
};

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ua = UpperByte(a[i]);
        const unsigned char ub = UpperByte(b[i]);
        if (ua != ub) return ua < ub;
    }
    // Names equal but for case come here. The shorter goes first; at equal length the raw bytes
    // decide, so "A.BMP" stands before "a.bmp". Without this step their order after std::sort
    // would not be fixed.
    if (a.size() != b.size()) return a.size() < b.size();
    return n != 0 && std::memcmp(a.data(), b.data(), n) < 0;
}

std::vector<std::string> PatternExtensions(const std::vector<std::string>& patterns) {
    std::vector<std::string> result;
    result.reserve(patterns.size());
    for (const std::string& p : patterns) {
        bool hasDot = false;
        std::string ext(ExtensionOf(p, hasDot));
        for (char& c : ext) c = static_cast<char>(UpperByte(c));
        // Each pattern gives one entry, duplicates and empty extensions included, as the match
        // count relies on it.
        result.push_back(std::move(ext));
    }
    return result;
}

void SearchWalk(const SearchWalkRequest& request, FolderStack& folders, SearchSink& sink) {
    Walker(request, folders, sink).Run();
}

}  // namespace peekar
