// CViewWnd's icon grid: one page of the result list as icons in rows and
// columns, the selection mark, hit-testing and the mouse.
#include <QPainter>

#include "model/file_kind.h"
#include "viewer/raster_blit.h"
#include "viewer/view_wnd.h"

// PaintClient picks what to draw by ViewerModeOf but the mark by this test, so a kind drawn as a
// grid must be listed here too, or it gets no mark and no clicks.
bool CViewWnd::IsGridKind() const {
    switch (m_shownKind) {
        case peekar::FileKind::Icon:
        case peekar::FileKind::Wave:
        case peekar::FileKind::Cursor:
        case peekar::FileKind::Midi:
        case peekar::FileKind::Avi:
        case peekar::FileKind::Video: return true;
        default: return false;
    }
}

// Built anew from the current client size on each call, so drawing, marking and hit-testing share
// one layout after a resize.
peekar::GridGeometry CViewWnd::Geometry() const {
    peekar::GridGeometry g;
    g.cellWidth = m_cellWidth;
    g.cellHeight = m_cellHeight;
    g.gapX = m_gapX;
    g.gapY = m_gapY;
    const QSize client = ClientSize();
    g.clientWidth = client.width();
    g.clientHeight = client.height();
    return g;
}

void CViewWnd::GetGridSize(int& rows, int& columns) const {
    const peekar::GridGeometry g = Geometry();
    rows = g.Rows();
    columns = g.Columns();
}

QPoint CViewWnd::CellOrigin(int cell) const {
    const peekar::GridPoint p = Geometry().CellOrigin(cell);
    return {p.x, p.y};
}

int CViewWnd::CellAt(QPoint point) const { return Geometry().CellAt(point.x(), point.y()); }

// Returns how many cells were used, from which PaintClient derives the last visible index: first
// 20 with 12 used gives 31, and 0 used gives an empty range ending at 19.
int CViewWnd::DrawGrid(int first, bool fixedIcon) {
    if (!m_pResultList || !m_pIconIndexes) return 0;
    peekar::FillRect(m_backBuffer, 0, 0, m_backBuffer.width, m_backBuffer.height, m_windowColour);
    const peekar::GridGeometry g = Geometry();
    const int rows = g.Rows();
    const int columns = g.Columns();
    const int count = EntryCount();

    peekar::IconPtr typeIcon;
    if (fixedIcon) {
        switch (m_shownKind) {
            case peekar::FileKind::Wave: typeIcon = m_waveIcon; break;
            case peekar::FileKind::Midi: typeIcon = m_midiIcon; break;
            case peekar::FileKind::Avi: typeIcon = m_aviIcon; break;
            default: typeIcon = m_videoIcon; break;
        }
    }
    // The program's own icon is a Qt picture, drawn through a painter over the back buffer.
    QImage target;
    // Declared after target so that it is destroyed first, also on the early return below: a
    // painter must not outlive the image it paints on.
    QPainter painter;
    if (fixedIcon && !typeIcon && !m_backBuffer.empty()) {
        // The image wraps the back buffer's own pixels without copying them, so the buffer must
        // not be reallocated while the painter is active.
        target = QImage(reinterpret_cast<uchar*>(m_backBuffer.pixels.data()), m_backBuffer.width,
                        m_backBuffer.height, m_backBuffer.width * 4, QImage::Format_RGB32);
        painter.begin(&target);
    }

    int used = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = first + used;
            // The list may end in the middle of a page: with 50 entries, first 40 and 4 columns,
            // this returns 10 at row 2, column 2.
            if (index < 0 || index >= count) return used;
            // Equal to used at this point, so an entry's cell is its index minus first;
            // UpdateSelection and the mouse handlers rely on that.
            const int cell = row * columns + column;
            const peekar::GridPoint origin = g.CellOrigin(cell);
            if (fixedIcon) {
                if (typeIcon) {
                    peekar::DrawIcon(m_backBuffer, origin.x, origin.y, *typeIcon);
                } else if (painter.isActive()) {
                    painter.drawImage(origin.x, origin.y, m_appIcon);
                }
            } else {
                const std::string path = EntryText(index);
                peekar::IconPtr icon = peekar::ExtractIcon(path, EntryIconIndex(index));
                if (icon) peekar::DrawIcon(m_backBuffer, origin.x, origin.y, *icon);
                // Comes after the drawing because the icon is moved away here.
                if (UpperExtension(path) == "ANI") AddAnimatedCursor(std::move(icon), cell);
            }
            ++used;  // a cell whose icon could not be extracted stays empty but counts
        }
    }
    return used;
}

bool CViewWnd::UpdateSelection() {
    if (!m_pResultList) return false;
    const int selected = m_pResultList->GetCurSel();
    if (selected < 0 || selected < m_firstIndex) return false;
    SetTitle("Peekar - " + EntryText(selected));
    m_markCell = selected - m_firstIndex;
    return true;
}

// Only asks for a paint: PaintClient reads the selection again and draws the mark.
void CViewWnd::DrawSelection() {
    if (UpdateSelection()) InvalidateAll();
}

// Paints on the window after the back buffer has been copied there, so moving the mark needs no
// icon extracted again.
void CViewWnd::DrawMark(QPainter& painter) const {
    const peekar::GridGeometry g = Geometry();
    if (m_markCell < 0 || g.CellsPerPage() <= 0) return;
    // A 3-pixel frame centred on the rectangle from (x - 3, y - 3) to
    // (x + width + 3, y + height + 3), right and bottom edges exclusive.
    const peekar::GridPoint p = g.CellOrigin(m_markCell);
    const int left = p.x - 3;
    const int top = p.y - 3;
    // The last pixel inside the exclusive edge: with x 10 and width 32, left is 7 and right is 44,
    // and the side bars cover 6 to 8 and 43 to 45.
    const int right = p.x + m_cellWidth + 3 - 1;
    const int bottom = p.y + m_cellHeight + 3 - 1;
    const QColor black(0, 0, 0);
    painter.fillRect(QRect(left - 1, top - 1, right - left + 3, 3), black);
    painter.fillRect(QRect(left - 1, bottom - 1, right - left + 3, 3), black);
    painter.fillRect(QRect(left - 1, top - 1, 3, bottom - top + 3), black);
    painter.fillRect(QRect(right - 1, top - 1, 3, bottom - top + 3), black);
}

void CViewWnd::OnLButtonDown(QPoint point) {
    // Kept for picture kinds too, hence before the grid test.
    m_pressPoint = point;
    if (!IsGridKind() || !m_pResultList) return;
    const int cell = CellAt(point);
    if (cell < 0) return;
    const int index = m_firstIndex + cell;
    // Cells after the last entry on a partly filled page select nothing.
    if (index >= EntryCount()) return;
    // Set directly on the list: the panel gets no notification.
    m_pResultList->SetCurSel(index);
    InvalidateAll();
}

void CViewWnd::OnLButtonDblClk(QPoint point) {
    if (!m_pResultList) return;
    // A bitmap fills the client alone, so the list's selection, not the point, names the file to
    // open.
    if (m_shownKind == peekar::FileKind::Bitmap) {
        const int selected = m_pResultList->GetCurSel();
        if (selected >= 0) ShellOpen(EntryText(selected));
        return;
    }
    if (!IsGridKind()) return;
    const int cell = CellAt(point);
    if (cell < 0) return;
    const int index = m_firstIndex + cell;
    if (index >= EntryCount()) return;
    const std::string path = EntryText(index);
    const std::string ext = UpperExtension(path);
    switch (m_shownKind) {
        case peekar::FileKind::Icon:
            if (ext == "ICO") {
                ShellOpen(path);
            } else {
                // Runs later from the event queue, where OnCommand checks the list's selection
                // rather than this path; the first press of the double click has already selected
                // the cell under it.
                PostSelfCommand(IdExtractIcon);
            }
            break;
        case peekar::FileKind::Cursor:
            if (ext == "ANI") PostSelfCommand(IdAllFrames);
            break;
        // Sound and video kinds are left to the panel, which is sent no path or index.
        default: Post(peekar::ViewerToPanel::WmPlaySelected); break;
    }
}
