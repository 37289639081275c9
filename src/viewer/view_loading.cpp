// CViewWnd's loading of pictures: each picture asked for is decoded on the
// loader's worker while the window goes on answering; the finished picture
// is handed to the screen, and the title and the panel's "shown" notice
// follow the paint that puts it there. The entries next to the shown one
// are decoded ahead, within the picture budget, so that a step onto them
// shows them at once.
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codecs/size_budget.h"
#include "model/file_kind.h"
#include "viewer/view_wnd.h"

namespace {

// Memory the system keeps free besides the pictures: below it, nothing is
// decoded ahead and what was is dropped.
constexpr std::uint64_t kMemoryReserveBytes = 256ull << 20;

// MemAvailable of /proc/meminfo in bytes; the most a 64-bit count holds
// when the system does not say.
std::uint64_t AvailableMemory() {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return UINT64_MAX;
    char line[256];
    std::uint64_t kib = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long value = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
            kib = value;
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found ? kib * 1024 : UINT64_MAX;
}

// The share of the picture budget that the shown picture and the ones
// decoded ahead may hold together.
std::uint64_t NeighbourBudget() { return peekar::PictureBudgetBytes() / 2; }

}  // namespace

void CViewWnd::ShowNoEntry() {
    CancelPending();
    m_presentPending = false;
    ReleaseShown();
    m_pictureFault = peekar::PictureFault::None;
    m_extent = QRect();
    setWindowTitle(QStringLiteral("Peekar"));
    m_redrawPending = true;
    InvalidateAll();
    m_showResult = 0;
    if (m_onShown) m_onShown();
}

int CViewWnd::ShowBitmap(int index, int fitToPicture, std::atomic<int>* doneFlag) {
    return ShowPicture(peekar::PictureDecoder::Bmp, index, fitToPicture, doneFlag);
}

int CViewWnd::ShowJpeg(int index, int fitToPicture, std::atomic<int>* doneFlag) {
    return ShowPicture(peekar::PictureDecoder::Jpeg, index, fitToPicture, doneFlag);
}

int CViewWnd::ShowImage(int index, int fitToPicture, std::atomic<int>* doneFlag) {
    return ShowPicture(peekar::PictureDecoder::Image, index, fitToPicture, doneFlag);
}

int CViewWnd::ShowGif(int index, std::atomic<int>* doneFlag, int fitToPicture) {
    return ShowPicture(peekar::PictureDecoder::Gif, index, fitToPicture, doneFlag);
}

peekar::LoadJob CViewWnd::MakeJob(int index, const std::string& path,
                                  peekar::PictureDecoder decoder) const {
    peekar::LoadJob job;
    job.index = index;
    job.path = path;
    job.decoder = decoder;
    job.dc = m_dc;
    job.reduce = (m_dc.paletteScreen && m_settings.ReduceColor == 1) ? 1 : 0;
    job.orient = m_settings.ExifOrientation == 1;
    job.decoders = m_decoders;
    return job;
}

int CViewWnd::ShowPicture(peekar::PictureDecoder decoder, int index, int fitToPicture,
                          std::atomic<int>* doneFlag) {
    // The shown picture's animation or scroll pass ends here; its done flag
    // belongs to the step being left.
    KillViewerTimer();
    m_pDoneFlag = nullptr;
    if (index < 0 || index >= EntryCount()) {
        ShowNoEntry();
        return 0;
    }
    const std::string path = EntryText(index);
    if (m_pending.active && m_pending.index == index && m_pending.path == path &&
        m_pending.decoder == decoder) {
        // Already on its way: the latest call's flag and fit count.
        m_pending.fit = fitToPicture;
        m_pending.done = doneFlag;
        return 1;
    }
    CancelPending();
    // A picture handed over but not yet painted never reaches the screen.
    m_presentPending = false;

    AdoptEarly();
    // The picture decoded ahead for this entry, if any.
    std::shared_ptr<peekar::DecodedPicture> ready;
    peekar::PictureLoader::Ticket onItsWay = 0;
    for (auto it = m_neighbours.begin(); it != m_neighbours.end(); ++it) {
        if (it->index == index && it->path == path && it->decoder == decoder) {
            ready = std::move(it->picture);
            onItsWay = it->ticket;
            m_neighbours.erase(it);
            break;
        }
    }
    // The shown picture stays as the new entry's neighbour when it is one;
    // otherwise it goes before anything new is decoded.
    if (m_shownIndex >= 0 && std::abs(m_shownIndex - index) == 1 &&
        m_pictureFault == peekar::PictureFault::None && m_shownPath == EntryText(m_shownIndex) &&
        ShownBytes() <= NeighbourBudget() / 3) {
        Neighbour kept;
        kept.index = m_shownIndex;
        kept.path = m_shownPath;
        kept.decoder = m_shownDecoder;
        kept.picture = std::make_shared<peekar::DecodedPicture>(TakeShown());
        m_neighbours.push_back(std::move(kept));
    }
    ReleaseShown();
    // Only the new entry's next and previous stay.
    for (auto it = m_neighbours.begin(); it != m_neighbours.end();) {
        const bool next = std::abs(it->index - index) == 1 && it->index < EntryCount() &&
                          EntryText(it->index) == it->path;
        if (next) {
            ++it;
        } else {
            if (m_loader) m_loader->Cancel(it->ticket);
            it = m_neighbours.erase(it);
        }
    }

    m_pending.active = true;
    m_pending.index = index;
    m_pending.path = path;
    m_pending.decoder = decoder;
    m_pending.fit = fitToPicture;
    m_pending.done = doneFlag;
    if (ready) {
        Present(std::move(*ready));
        return 1;
    }
    if (onItsWay != 0 && m_loader->Hurry(onItsWay)) {
        m_pending.ticket = onItsWay;
    } else if (onItsWay != 0 && m_loader->Pending(onItsWay)) {
        m_pending.ticket = onItsWay;  // being decoded now
    } else {
        m_pending.ticket = m_loader->Start(MakeJob(index, path, decoder), true);
        // The latest few, for the tests: a long session keeps no history.
        if (m_showDecodes.size() >= 64) m_showDecodes.erase(m_showDecodes.begin());
        m_showDecodes.push_back(index);
    }
    return 1;
}

void CViewWnd::CancelPending() {
    if (m_pending.active && m_loader) m_loader->Cancel(m_pending.ticket);
    m_pending = PendingShow{};
}

void CViewWnd::DropNeighbours() {
    AdoptEarly();
    for (const Neighbour& n : m_neighbours)
        if (m_loader) m_loader->Cancel(n.ticket);
    m_neighbours.clear();
}

std::vector<int> CViewWnd::NeighbourIndexes(bool onTheWay) const {
    std::vector<int> indexes;
    for (const Neighbour& n : m_neighbours)
        if (n.picture || onTheWay) indexes.push_back(n.index);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void CViewWnd::OnDecoded(peekar::PictureLoader::Ticket ticket,
                         std::shared_ptr<peekar::DecodedPicture> picture) {
    if (m_pending.active && ticket == m_pending.ticket) {
        Present(std::move(*picture));
        return;
    }
    AdoptEarly();
    for (auto it = m_neighbours.begin(); it != m_neighbours.end(); ++it) {
        if (it->ticket != ticket) continue;
        it->ticket = 0;
        const std::uint64_t bytes = picture->Bytes();
        if (ShownBytes() + HeldBytes() + bytes > NeighbourBudget() || MemoryShort(0)) {
            m_neighbours.erase(it);  // memory is short: not kept
        } else {
            it->picture = std::move(picture);
        }
        return;
    }
    // A picture nobody waits for any more is dropped here.
}

peekar::DecodedPicture CViewWnd::TakeShown() {
    peekar::DecodedPicture shown;
    shown.index = m_shownIndex;
    shown.path = m_shownPath;
    shown.decoder = m_shownDecoder;
    shown.fault = m_pictureFault;
    shown.still.picture = std::move(m_picture);
    shown.still.palette = std::move(m_palette);
    shown.still.dib = std::move(m_storedDib);
    shown.gifFrames.bitmaps = std::move(m_frameBitmaps);
    shown.gifFrames.palettes = std::move(m_framePalettes);
    shown.gifFrames.rects = std::move(m_frameRects);
    shown.gifFrames.delays = std::move(m_frameDelays);
    shown.gifFrames.controls = std::move(m_frameControls);
    if (m_shownDecoder == peekar::PictureDecoder::Gif) shown.firstFrameDib = std::move(shown.still.dib);
    return shown;
}

void CViewWnd::ReleaseShown() {
    m_picture = peekar::Raster{};
    m_palette = peekar::Palette{};
    peekar::PackedDib().bytes.swap(m_storedDib.bytes);
    FreeGifFrames();
    m_shownIndex = -1;
    m_shownPath.clear();
    m_shownDecoder = peekar::PictureDecoder::None;
}

void CViewWnd::Present(peekar::DecodedPicture&& picture) {
    const PendingShow asked = m_pending;
    m_pending = PendingShow{};
    ReleaseShown();
    m_shownIndex = picture.index;
    m_shownPath = picture.path;
    m_shownDecoder = picture.decoder;
    m_pictureFault = picture.fault;
    FitScrollBars(-1, 0, 0, 0, 0, true);
    m_pDoneFlag = asked.done;
    int width = 0;
    int height = 0;
    if (picture.decoder == peekar::PictureDecoder::Gif) {
        m_frameBitmaps = std::move(picture.gifFrames.bitmaps);
        m_framePalettes = std::move(picture.gifFrames.palettes);
        m_frameRects = std::move(picture.gifFrames.rects);
        m_frameDelays = std::move(picture.gifFrames.delays);
        m_frameControls = std::move(picture.gifFrames.controls);
        m_storedDib = std::move(picture.firstFrameDib);
        m_frameIndex = 0;
        // The empty rectangle at the origin, widened to hold every frame.
        for (const peekar::FrameRect& r : m_frameRects) {
            width = std::max(width, r.right);
            height = std::max(height, r.bottom);
        }
        // A GIF counts as loaded also when no frame could be made.
        m_showResult = 1;
    } else {
        m_picture = std::move(picture.still.picture);
        m_palette = std::move(picture.still.palette);
        m_storedDib = std::move(picture.still.dib);
        width = m_picture.width;
        height = m_picture.height;
        m_showResult = m_pictureFault == peekar::PictureFault::None ? 1 : 0;
    }
    if (m_pictureFault != peekar::PictureFault::None) {
        // Nothing to show or animate: the line that says why, and a
        // slideshow waiting for this picture goes on at once.
        ReleaseShown();
        m_shownIndex = picture.index;
        m_shownPath = picture.path;
        m_shownDecoder = picture.decoder;
        m_extent = QRect();
        m_redrawPending = true;
        InvalidateAll();
        StoreDone(m_pDoneFlag);
    } else {
        m_extent = QRect(0, 0, width, height);
        m_scrollSetupPending = true;
        GrowToPicture(width, height, asked.fit);
    }
    m_presentTitle = picture.path;
    m_presentPending = true;
    // A window that is not painted (hidden, minimised) shows it as well as
    // it can at once.
    if (!isVisible() || isMinimized()) FinishPresent();
}

void CViewWnd::FinishPresent() {
    if (!m_presentPending) return;
    m_presentPending = false;
    SetTitle(m_presentTitle);
    if (m_onShown) m_onShown();
    StartNeighbours();
}

std::uint64_t CViewWnd::ShownBytes() const {
    std::uint64_t total = static_cast<std::uint64_t>(m_picture.pixels.capacity()) * 4 +
                          m_storedDib.bytes.capacity();
    for (const peekar::Raster& frame : m_frameBitmaps)
        total += static_cast<std::uint64_t>(frame.pixels.capacity()) * 4;
    return total;
}

std::uint64_t CViewWnd::HeldBytes() const {
    std::uint64_t total = 0;
    for (const Neighbour& n : m_neighbours)
        if (n.picture) total += n.picture->Bytes();
    return total;
}

bool CViewWnd::MemoryShort(std::uint64_t need) const {
    const std::uint64_t available = m_memoryProbe ? m_memoryProbe() : AvailableMemory();
    return available < kMemoryReserveBytes + need;
}

void CViewWnd::DecodeFirstAhead(const std::string& path, peekar::PictureDecoder decoder) {
    if (!m_loader || decoder == peekar::PictureDecoder::None) return;
    peekar::LoadJob job;
    {
        std::lock_guard lock(m_earlyMutex);
        if (m_early.ticket != 0) return;
        job = MakeJob(0, path, decoder);
        m_early.index = 0;
        m_early.path = path;
        m_early.decoder = decoder;
        m_early.ticket = m_loader->Start(std::move(job), false);
    }
}

void CViewWnd::AdoptEarly() {
    Neighbour early;
    {
        std::lock_guard lock(m_earlyMutex);
        if (m_early.ticket == 0) return;
        early = std::move(m_early);
        m_early = Neighbour{};
    }
    m_neighbours.push_back(std::move(early));
}

void CViewWnd::StartNeighbours() {
    if (m_shownIndex < 0 || !m_loader || !m_decodeAhead) return;
    // Three pictures of the shown one's size must fit the share, and the
    // system must have room for one more.
    const std::uint64_t shown = ShownBytes();
    if (shown > NeighbourBudget() / 3 || MemoryShort(shown)) return;
    for (const int index : {m_shownIndex + 1, m_shownIndex - 1}) {
        if (index < 0 || index >= EntryCount()) continue;
        const std::string path = EntryText(index);
        const bool held = std::any_of(m_neighbours.begin(), m_neighbours.end(), [&](const Neighbour& n) {
            return n.index == index && n.path == path && n.decoder == m_shownDecoder;
        });
        if (held) continue;
        Neighbour next;
        next.index = index;
        next.path = path;
        next.decoder = m_shownDecoder;
        next.ticket = m_loader->Start(MakeJob(index, path, m_shownDecoder), false);
        m_neighbours.push_back(std::move(next));
    }
}

peekar::PackedDib CViewWnd::StoredDib() const {
    if (!m_storedDib.empty() || m_picture.empty()) return m_storedDib;
    return peekar::StillPictureDib(m_shownDecoder, m_shownPath, m_picture);
}
