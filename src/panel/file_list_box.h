// CFileListBox: the result list (control 1006). One entry per found file or
// icon, each the file's full path, drawn as the file name or the whole path;
// right clicks go to the parent as WM_RBUTTONUP and the selected file can be
// dragged out. The entries live in a compact store behind a list model so
// that a million of them scroll and select at once.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPoint>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/result_store.h"

class CFileListBox;

namespace peekar {

// The entries as a list model; the view draws them through CFileListBox.
class ResultListModel final : public QAbstractListModel {
public:
    explicit ResultListModel(const ResultStore& store, QObject* parent)
        : QAbstractListModel(parent), m_store(store) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Tells the views about entries the store holds beyond the announced rows.
    void Announce();
    void Reset();
    void Remove(int row);
    int announced() const { return m_rows; }

private:
    const ResultStore& m_store;
    int m_rows = 0;
};

}  // namespace peekar

class CFileListBox : public QListView {
    Q_OBJECT
public:
    explicit CFileListBox(QWidget* parent);

    // Places the list on rect (parent pixels) with control id `id`.
    void Create(const QRect& rect, int id, bool dragAllowed);
    void SetFullPath(bool fullPath);
    bool fullPath() const { return m_fullPath; }
    void DrawSunkenFrame(QPainter& parentPainter) const;

    // List box operations. GetCount and GetCurSel may be called from any
    // thread; SetCurSel from a worker is carried out on the UI thread.
    int GetCount() const { return m_count.load(); }
    int GetCurSel() const { return m_curSel.load(); }
    void SetCurSel(int index);                  // no notification, like LB_SETCURSEL
    std::string GetText(int index) const;       // UI thread; empty outside the list
    std::string_view TextView(int index) const;  // UI thread
    // What entry `index` is drawn as: the file name, or the whole path.
    QString DisplayText(int index) const;
    void ResetContent();
    void AddString(std::string_view path);      // UI thread
    void DeleteString(int index);               // UI thread
    // WM_SETREDRAW: with drawing off, added entries reach the view when it is
    // turned back on, or when ShowAdded is called; what the view has been
    // told of stays drawn all the while.
    void SetRedraw(bool on);
    // Hands the entries added since the last call to the view and redraws it.
    void ShowAdded();
    // The rows the view knows of (and draws).
    int shownCount() const { return m_model->announced(); }
    int itemHeight() const { return m_itemHeight; }
    int textHeight() const { return m_textHeight; }
    const peekar::ResultStore& store() const { return m_store; }

    // The drag-out (DragFilesOut by default); tests record it instead.
    void SetDragFunction(std::function<void(const std::string&)> drag) { m_dragFunction = std::move(drag); }
    bool dragging() const { return m_dragging; }

    // Paints one entry (the delegate's work).
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;

signals:
    void selChange();  // LBN_SELCHANGE: the user changed the selection
    void dblClk();     // LBN_DBLCLK

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnSelectionChanged();
    void StartDrag(const std::string& path);
    void MeasureText();

    peekar::ResultStore m_store;
    peekar::ResultListModel* m_model = nullptr;
    int m_itemHeight = 10;
    int m_textHeight = 0;
    bool m_dragAllowed = false;
    bool m_fullPath = false;
    bool m_dragging = false;
    QPoint m_press;
    bool m_redraw = true;
    bool m_quiet = false;  // selection set by the program: no notification
    std::atomic<int> m_count{0};
    std::atomic<int> m_curSel{-1};
    std::function<void(const std::string&)> m_dragFunction;
};
