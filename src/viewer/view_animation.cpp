// CViewWnd's animation on its single timer: animated cursors in the grid,
// GIF frames with their own delays, and the automatic scrolling of large
// still pictures during a slideshow, which reports its end through the
// panel's done flag.
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

#include "model/file_kind.h"
#include "viewer/raster_blit.h"
#include "viewer/view_wnd.h"

namespace {

// The shortest interval the viewer asks of the platform's timers.
constexpr int kShortestTimerMs = 10;

// (size - client) x pos / range, for a picture larger than the client.
int ScrollOffset(int size, int client, int pos, int min, int max) {
    if (size <= client || max == min) return 0;
    return static_cast<int>(static_cast<long long>(size - client) * pos / (max - min));
}

}  // namespace

void CViewWnd::StartViewerTimer(int ms) {
    KillViewerTimer();
    m_timerPeriod = std::max(ms, 0);
    m_timerId = startTimer(std::max(ms, kShortestTimerMs), Qt::PreciseTimer);
}

void CViewWnd::KillViewerTimer() {
    if (m_timerId != 0) killTimer(m_timerId);
    m_timerId = 0;
    m_timerPeriod = 0;
}

void CViewWnd::StoreDone(std::atomic<int>* flag) {
    if (flag) flag->store(1);
}

void CViewWnd::OnTimer(int timerId) {
    if (timerId != 0 && timerId == m_timerId) {
        switch (m_shownKind) {
            case peekar::FileKind::Cursor:
                // Minimised, the cursors pause.
                if (!isMinimized()) StepAnimatedCursors();
                break;
            case peekar::FileKind::Bitmap:
            case peekar::FileKind::Jpeg:
                SetScrollPos(Qt::Vertical, m_scrollTargetV);
                SetScrollPos(Qt::Horizontal, m_scrollTargetH);
                m_redrawPending = true;
                InvalidateAll();
                break;
            case peekar::FileKind::Gif:
                m_redrawPending = true;
                InvalidateAll();
                break;
            default: break;
        }
    }
    // A move of the speed slider takes effect at the next tick.
    if (m_shownKind == peekar::FileKind::Cursor && m_timerId != 0 && m_speed != m_timerInterval) {
        StartViewerTimer(static_cast<int>(m_speed));
        m_timerInterval = m_speed;
    }
}

void CViewWnd::AddAnimatedCursor(peekar::IconPtr icon, int cell) {
    m_aniIcons.push_back(std::move(icon));
    m_aniLastStep.push_back(0);
    m_aniStep.push_back(0);
    m_aniCell.push_back(cell);
}

void CViewWnd::FreeAnimatedCursors() {
    m_aniIcons.clear();
    m_aniLastStep.clear();
    m_aniStep.clear();
    m_aniCell.clear();
}

void CViewWnd::StepAnimatedCursors() {
    if (m_backBuffer.empty()) return;
    // Each frame is composed in a cell-sized raster and copied in one go, so
    // the cell does not flicker. It lands in the back buffer, so a paint that
    // does not rebuild shows the frame last stepped to.
    peekar::Raster cell = peekar::MakeRaster(m_cellWidth, m_cellHeight, m_windowColour);
    const peekar::GridGeometry g = Geometry();
    for (std::size_t i = 0; i < m_aniIcons.size(); ++i) {
        if (!m_aniIcons[i]) continue;
        for (;;) {
            int step = m_aniStep[i];
            const peekar::GridPoint origin = g.CellOrigin(m_aniCell[i]);
            std::fill(cell.pixels.begin(), cell.pixels.end(), m_windowColour);
            if (peekar::DrawIconEx(cell, 0, 0, *m_aniIcons[i], step)) {
                peekar::CopyRect(m_backBuffer, origin.x, origin.y, cell, 0, 0, cell.width,
                                 cell.height);
                Client()->update(origin.x, origin.y, cell.width, cell.height);
                ++step;
                if (m_aniLastStep[i] != 0 && step > m_aniLastStep[i]) step = 0;
                m_aniStep[i] = step;
                break;
            }
            if (step == 0) break;  // frame 0 did not draw: skip this cursor for this tick
            // The step past the last frame: the frame count is now known; draw frame 0.
            m_aniLastStep[i] = step - 1;
            m_aniStep[i] = 0;
        }
    }
}

void CViewWnd::DrawPicture() {
    peekar::FillRect(m_backBuffer, 0, 0, m_backBuffer.width, m_backBuffer.height, m_windowColour);
    KillViewerTimer();
    if (m_picture.empty()) return;
    const int w = m_picture.width;
    const int h = m_picture.height;
    const int cw = m_backBuffer.width;
    const int ch = m_backBuffer.height;
    const QScrollBar* hbar = Bar(Qt::Horizontal);
    const QScrollBar* vbar = Bar(Qt::Vertical);
    int hpos = hbar->value();
    int vpos = vbar->value();
    const int hmin = hbar->minimum(), hmax = hbar->maximum();
    const int vmin = vbar->minimum(), vmax = vbar->maximum();
    const int xoff = ScrollOffset(w, cw, hpos, hmin, hmax);
    const int yoff = ScrollOffset(h, ch, vpos, vmin, vmax);
    peekar::CopyRect(m_backBuffer, 0, 0, m_picture, xoff, yoff, w - xoff, h - yoff);

    if (!m_pDoneFlag) return;
    // A slideshow with automatic scrolling: plan the next half-second step.
    const int needs = FitScrollBars(m_shownKind, w, h, cw, ch, false);
    const bool verticalDone = (needs & 2) == 0 || vpos >= vmax;
    const bool horizontalDone = (needs & 1) == 0 || hpos >= hmax;
    if (verticalDone && horizontalDone) {
        StoreDone(m_pDoneFlag);
        m_pDoneFlag = nullptr;
        return;
    }
    StartViewerTimer(500);
    // As many steps as the picture overhangs, in fifths of the client size,
    // taking the direction with the larger overhang. An empty client (the
    // window minimised) gives one step to the end.
    int steps = 1;
    if (cw > 0 && ch > 0) {
        const double down = (h - ch) / (ch * 0.2);
        const double across = (w - cw) / (cw * 0.2);
        const double larger = std::trunc(std::max(down, across));
        steps = larger >= INT_MAX ? INT_MAX : static_cast<int>(larger);
    }
    if (steps < 1) steps = 1;
    if (needs & 2) vpos = std::min(vpos + (vmax - vmin) / steps, vmax);
    if (needs & 1) hpos = std::min(hpos + (hmax - hmin) / steps, hmax);
    m_scrollTargetV = vpos;
    m_scrollTargetH = hpos;
}

void CViewWnd::DrawGifFrame() {
    if (m_frameIndex == 0) {
        peekar::FillRect(m_backBuffer, 0, 0, m_backBuffer.width, m_backBuffer.height,
                         m_windowColour);
    }
    const int n = static_cast<int>(m_frameRects.size());
    if (n == 0) {
        StoreDone(m_pDoneFlag);
        return;
    }
    if (m_frameIndex >= n) m_frameIndex = 0;
    const int k = m_frameIndex;
    const auto at = static_cast<std::size_t>(k);
    // Frames past the bitmap limit, or over the memory budget, have none:
    // they are skipped but count, and their disposal still applies.
    const peekar::Raster* frame =
        at < m_frameBitmaps.size() && !m_frameBitmaps[at].empty() ? &m_frameBitmaps[at] : nullptr;
    const peekar::FrameRect r = m_frameRects[at];
    const peekar::GifFrameControl control =
        at < m_frameControls.size() ? m_frameControls[at] : peekar::GifFrameControl{};
    const int cw = m_backBuffer.width;
    const int ch = m_backBuffer.height;
    const QScrollBar* hbar = Bar(Qt::Horizontal);
    const QScrollBar* vbar = Bar(Qt::Vertical);
    const int w = m_extent.width();
    const int h = m_extent.height();
    const int xoff = ScrollOffset(w, cw, hbar->value(), hbar->minimum(), hbar->maximum());
    const int yoff = ScrollOffset(h, ch, vbar->value(), vbar->minimum(), vbar->maximum());
    // Every pass begins on a cleared canvas. The canvas holds the whole
    // picture, so the back buffer shows its part at the bars' positions as
    // a still picture is shown.
    if (k == 0) m_canvas.Reset(w, h, m_windowColour);
    if (m_canvas.ready()) {
        m_canvas.Draw(frame, r, control);
        m_canvas.CopyTo(m_backBuffer, 0, 0, xoff, yoff, w - xoff, h - yoff);
    } else if (frame) {
        // No memory for a canvas this large: each frame's rectangle over
        // the ones before, without disposal.
        peekar::DrawOpaquePixels(m_backBuffer, r.left, r.top, *frame, xoff, yoff,
                                 (r.right - r.left) - xoff, (r.bottom - r.top) - yoff);
    }
    if (frame && at < m_framePalettes.size()) m_pFramePalette = &m_framePalettes[at];
    KillViewerTimer();
    m_frameIndex = k + 1;
    if (m_frameIndex >= n) {
        m_frameIndex = 0;
        StoreDone(m_pDoneFlag);  // the pointer stays: the GIF stops while the flag reads 1
    }
    if (n > 1 && (!m_pDoneFlag || m_pDoneFlag->load() == 0)) {
        const std::uint32_t delay = at < m_frameDelays.size() ? m_frameDelays[at] : 0;
        StartViewerTimer(static_cast<int>(std::min<std::uint32_t>(delay, INT_MAX / 10) * 10));
    }
}

void CViewWnd::FreeGifFrames() {
    m_pFramePalette = nullptr;
    // Swapped out, not cleared: a file of many frames leaves large arrays.
    std::vector<peekar::Raster>().swap(m_frameBitmaps);
    std::vector<peekar::Palette>().swap(m_framePalettes);
    std::vector<peekar::FrameRect>().swap(m_frameRects);
    std::vector<std::uint32_t>().swap(m_frameDelays);
    std::vector<peekar::GifFrameControl>().swap(m_frameControls);
    m_canvas.Release();
}
