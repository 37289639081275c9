/*
 * Runs the folder walk for the panel and carries its results to the panel's thread as posted
 * events. BatchingSink gathers paths, counts and status texts into one event and posts it when
 * enough entries have come or enough time has passed. SearchWorker posts what is left after the
 * walk and then the completion message.
 */
#include "panel/search_worker.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>

#include "panel/panel_messages.h"
#include "files/search_walk.h"

namespace peekar {

namespace {

constexpr std::size_t kBatchEntries = 1000;
constexpr auto kBatchInterval = std::chrono::milliseconds(30);

// Keeps a reference to the request, which must outlive the sink. A batch is always allocated
// between calls, so the callbacks can write to it without a check.
class BatchingSink final : public SearchSink {
public:
    explicit BatchingSink(const SearchRequest& request) : m_request(request) { Start(); }

    void OnFolder(const std::string& folder) override {
        if (m_request.showFolder == 1) {
            m_batch->folderText = folder;
            m_batch->hasFolder = true;
        }
        FlushIfDue();
    }

    void OnFile(const std::string& path, int count) override {
        if (!m_firstListed && count > 0) {
            m_firstListed = true;
            if (m_request.onFirstFile) m_request.onFirstFile(path);
        }
        m_batch->text.append(path);
        m_batch->text.push_back('\0');
        m_batch->counts.push_back(count);
        // Counts entries, not files. The limit is tested after adding, so 990 entries followed by
        // a file with 40 icons go out as one batch of 1030.
        m_entries += static_cast<std::size_t>(count);
        if (m_request.showFile == 1) {
            m_batch->fileText = path;
            m_batch->hasFile = true;
        }
        if (m_entries >= kBatchEntries)
            Flush();
        else
            FlushIfDue();
    }

    void Flush() {
        if (!m_batch->counts.empty() || m_batch->hasFolder || m_batch->hasFile)
            QCoreApplication::postEvent(m_request.panel, m_batch.release());
        Start();
    }

private:
    void Start() {
        m_batch = std::make_unique<SearchBatchEvent>();
        m_entries = 0;
        m_last = std::chrono::steady_clock::now();
    }

    void FlushIfDue() {
        // The clock is looked at only when the walk reports something; no timer posts a waiting
        // batch.
        if (std::chrono::steady_clock::now() - m_last >= kBatchInterval) Flush();
    }

    const SearchRequest& m_request;
    std::unique_ptr<SearchBatchEvent> m_batch;
    std::size_t m_entries = 0;
    bool m_firstListed = false;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace

int SearchWorker(SearchRequest request) {
    SearchWalkRequest walk;
    walk.folder = request.folder;
    walk.patterns = request.patterns;
    walk.perIconListing = request.listingMode == 1;
    walk.iconCounter = request.iconCounter;
    walk.abortFlag = request.abortFlag;
    if (request.panel != nullptr) {
        BatchingSink sink(request);
        DescriptorFolderStack folders;
        SearchWalk(walk, folders, sink);
        // Posts the remainder ahead of the completion message. An aborted walk returns here too,
        // so both steps still happen.
        sink.Flush();
        if (request.doneMessage != 0) PostMessageTo(request.panel, request.doneMessage, 0, 0);
    }
    return 0;
}

}  // namespace peekar
