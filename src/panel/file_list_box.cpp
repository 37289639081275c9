/*
 * Search results are appended to a compact store, and the list model behind the view keeps its own
 * row count, which may trail the store. AddString grows the store and Announce turns the gap into
 * one row insertion; with redraw off, that waits for ShowAdded, SetRedraw(true) or an operation
 * that needs the rows. Count and selection are mirrored in atomics, so other threads can read them
 * without touching the view. Programmatic changes raise m_quiet, which keeps selChange for the
 * user's own selections. Mouse input is narrowed to the left button, with right releases passed to
 * the parent and long enough drags handed to m_dragFunction.
 */
#include "panel/file_list_box.h"

#include <QFile>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include "model/native_path.h"
#include "model/path_helpers.h"
#include "transfer/clipboard_drag.h"
#include "panel/list_item_delegate.h"
#include "panel/owner_draw.h"
#include "panel/panel_messages.h"

namespace peekar {

int ResultListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) return {};
    return FromNativePath(m_store.at(static_cast<std::size_t>(index.row())));
}

// The missing rows go in as one block: with 100 announced and 250 stored, Qt is told of rows 100
// to 249. m_rows must change between the begin and end calls, because views read rowCount again
// once the insertion ends.
void ResultListModel::Announce() {
    const int total = static_cast<int>(m_store.size());
    if (total <= m_rows) return;
    beginInsertRows(QModelIndex(), m_rows, total - 1);
    m_rows = total;
    endInsertRows();
}

void ResultListModel::Reset() {
    beginResetModel();
    m_rows = static_cast<int>(m_store.size());
    endResetModel();
}

// Expects the entry to be out of the store already and the row to be an announced one, since only
// the row count is lowered here.
void ResultListModel::Remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

namespace {

// Qt leaves the button being released out of buttons(), so a right release with Shift held gives
// MK_SHIFT alone.
unsigned KeyFlags(const QMouseEvent& e) {
    unsigned flags = 0;
    if (e.buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
    if (e.buttons() & Qt::RightButton) flags |= MK_RBUTTON;
    if (e.buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (e.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (e.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

}  // namespace

}  // namespace peekar

using namespace peekar;

CFileListBox::CFileListBox(QWidget* parent) : QListView(parent) {
    m_model = new ResultListModel(m_store, this);
    setModel(m_model);
    setItemDelegate(new ListItemDelegate<CFileListBox>(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows are laid out 2000 at a time with the event loop running in between, so a huge list does
    // not block the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFileListBox::OnSelectionChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit dblClk(); });
    m_dragFunction = [this](const std::string& path) { DragFilesOut(this, {path}); };
}

void CFileListBox::Create(const QRect& rect, int id, bool dragAllowed) {
    m_dragAllowed = dragAllowed;
    m_itemHeight = 10;
    setObjectName(QStringLiteral("ctl%1").arg(id));
    setProperty("controlId", id);
    setGeometry(rect);
    MeasureText();
    show();
}

void CFileListBox::MeasureText() {
    const QFontMetrics fm(font());
    m_textHeight = TextHeightOf(fm);
    // The height set by Create is a floor: a text height of 8 leaves 10, while 16 raises the row
    // to 16.
    m_itemHeight = std::max(m_itemHeight, m_textHeight);
}

void CFileListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        MeasureText();
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}

void CFileListBox::SetFullPath(bool fullPath) {
    m_fullPath = fullPath;
    viewport()->update();
}

void CFileListBox::DrawSunkenFrame(QPainter& parentPainter) const { DrawSunkenFrameAround(parentPainter, *this); }

void CFileListBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
    if (m_store.empty() || index < 0 || static_cast<std::size_t>(index) >= m_store.size()) return;
    const QFontMetrics fm(font());
    painter.save();
    painter.fillRect(rect, selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    painter.setPen(selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    painter.setFont(font());
    const int y = CentreY(rect.top(), rect.height(), m_textHeight);
    // drawText takes the baseline, not the top edge, hence the added ascent.
    painter.drawText(rect.left(), y + fm.ascent(), DisplayText(index));
    painter.restore();
}

std::string_view CFileListBox::TextView(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_store.size()) return {};
    return m_store.at(static_cast<std::size_t>(index));
}

QString CFileListBox::DisplayText(int index) const {
    std::string_view text = TextView(index);
    if (!m_fullPath) {
        // For "/home/a/b.ico" the last slash is at 7, so 8 bytes are dropped and "b.ico" remains.
        // A text without a slash is shown whole.
        const std::size_t slash = text.rfind('/');
        if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
    }
    return FromNativePath(text);
}

std::string CFileListBox::GetText(int index) const { return std::string(TextView(index)); }

void CFileListBox::SetCurSel(int index) {
    if (QThread::currentThread() != thread()) {
        // The value is stored before the queued call runs, so a worker that asks GetCurSel
        // straight away gets its own choice. An index past the end is stored as -1.
        if (index >= -1) m_curSel.store(index < GetCount() ? index : -1);
        QMetaObject::invokeMethod(this, [this, index] { SetCurSel(index); }, Qt::QueuedConnection);
        return;
    }
    // With redraw off the wanted entry may exist only in the store; the model must know the row
    // before it can be selected.
    m_model->Announce();
    m_quiet = true;
    if (index >= 0 && index < m_model->announced()) {
        const QModelIndex mi = m_model->index(index);
        selectionModel()->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
        scrollTo(mi);
    } else {
        selectionModel()->clearSelection();
        // If nothing was selected, clearSelection emits no signal, so OnSelectionChanged would not
        // replace a value stored earlier by a worker.
        m_curSel.store(-1);
    }
    m_quiet = false;
}

void CFileListBox::OnSelectionChanged() {
    const QModelIndexList rows = selectionModel()->selectedRows();
    m_curSel.store(rows.isEmpty() ? -1 : rows.first().row());
    if (!m_quiet) emit selChange();
}

void CFileListBox::ResetContent() {
    m_quiet = true;
    m_store.clear();
    m_model->Reset();
    m_count.store(0);
    // A model reset empties the selection without emitting selectionChanged, so the mirror has to
    // be set by hand.
    m_curSel.store(-1);
    m_quiet = false;
}

void CFileListBox::AddString(std::string_view path) {
    m_store.push_back(path);
    // The count follows the store even while redraw is off, so GetCount can run ahead of
    // shownCount.
    m_count.store(static_cast<int>(m_store.size()));
    if (m_redraw) m_model->Announce();
}

void CFileListBox::DeleteString(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_store.size()) return;
    // With 5 entries stored and 3 announced, deleting index 4 would otherwise remove a row that
    // the model never reported.
    m_model->Announce();
    m_quiet = true;
    m_store.erase(static_cast<std::size_t>(index));
    m_model->Remove(index);
    m_count.store(static_cast<int>(m_store.size()));
    // Deleting row 3 moves a selection on row 7 to row 6 without a selectionChanged signal, so the
    // row is read afresh.
    const QModelIndexList rows = selectionModel()->selectedRows();
    m_curSel.store(rows.isEmpty() ? -1 : rows.first().row());
    m_quiet = false;
}

void CFileListBox::SetRedraw(bool on) {
    // Drawing stays on: the view keeps showing the rows it was told of, so
    // the list never turns into an empty rectangle while a search fills it.
    m_redraw = on;
    if (on) ShowAdded();
}

void CFileListBox::ShowAdded() {
    m_model->Announce();
    viewport()->update();
}

void CFileListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // An empty list has no entry to carry the focus mark: its first row does.
    if (hasFocus() && m_model->announced() == 0) {
        QPainter painter(viewport());
        DrawFocusMark(painter, QRect(0, 0, viewport()->width(), std::max(m_itemHeight, m_textHeight)));
    }
}

void CFileListBox::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects: a right click opens the panel's menu for
    // the entry that is selected (and shown) already.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_press = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void CFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click of another button neither selects nor copies.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void CFileListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int dx = p.x() - m_press.x(), dy = p.y() - m_press.y();
    // The squared distance avoids a root: the drag starts 10 pixels from the press, so a move of
    // (6, 8) gives 100 and starts it, while (7, 7) gives 98 and does not.
    if (!m_dragging && m_dragAllowed && (event->buttons() & Qt::LeftButton) && dx * dx + dy * dy >= 100) {
        const int sel = GetCurSel();
        if (sel >= 0) {
            // A drag may process events before it returns; the flag stops a nested move from
            // starting a second one.
            m_dragging = true;
            const std::string path = GetText(sel);
            if (m_dragFunction) m_dragFunction(path);
            m_dragging = false;
            return;  // the drag took the button; nothing else to do with this move
        }
    }
    QListView::mouseMoveEvent(event);
}

void CFileListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && parentWidget() != nullptr) {
        // The event's position is relative to the viewport, but the parent expects its own
        // coordinates.
        const QPoint p = viewport()->mapTo(parentWidget(), event->position().toPoint());
        PostMessageTo(parentWidget(), WM_RBUTTONUP, KeyFlags(*event), MakePointParam(p.x(), p.y()));
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}
