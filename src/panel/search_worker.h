// The panel side of the folder search: the request block, the worker that
// runs the walk on its own thread, and the batches in which entries and
// status texts reach the UI thread (one post per ~1000 entries or ~30 ms).
#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace peekar {

struct SearchRequest {
    QObject* panel = nullptr;            // receives the batches and the completion message
    std::string folder;                  // full path, no trailing '/'
    std::vector<std::string> patterns;   // the kind's patterns
    int listingMode = 0;                 // 1: one entry per icon
    std::function<int(const std::string&)> iconCounter;  // empty: the files' own icon counts
    std::atomic<int>* abortFlag = nullptr;
    unsigned doneMessage = 0;            // posted once at the end; 0: nothing
    int showFolder = 1;                  // report each folder
    int showFile = 1;                    // report each listed file
    // Called on the worker with the first file listed, before it reaches
    // the panel (the viewer starts decoding it); empty: nothing.
    std::function<void(const std::string&)> onFirstFile;
};

// Entries found since the last batch, and the latest status texts.
class SearchBatchEvent : public QEvent {
public:
    SearchBatchEvent() : QEvent(EventType()) {}
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    std::string text;               // the paths, each followed by a zero byte
    std::vector<int> counts;        // entries per path (icons per file when listing per icon)
    std::string folderText;         // latest folder, when showFolder and one was entered
    std::string fileText;           // latest listed file, when showFile and one was listed
    bool hasFolder = false;
    bool hasFile = false;
};

// The worker routine: walks the tree and posts batches, then the completion
// message, to request.panel. Returns 0.
int SearchWorker(SearchRequest request);

}  // namespace peekar
