// CFolderListBox: the current folder and its subfolders. The first entry is
// the folder itself, drawn as "上の階層へ戻る" with the up arrow (or as the
// drive at a root); double-clicking an entry opens it, the first one opens
// the parent and selects the folder the user came from. Enter does what a
// double click does.
#pragma once

#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>
#include <string>

namespace peekar {
class CImageList;
// A widget with this property set to true takes Enter itself; the
// application's key rules, which keep Enter from every other window part,
// let it through.
inline constexpr char kTakesEnterProperty[] = "peekarTakesEnter";
}

class CFolderListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CFolderListBox(QWidget* parent);

    void Create(const QRect& rect, int id, int itemHeight);
    void SetImageList(const peekar::CImageList* imageList, int margin);

    // Refills the list with `path` (its parent when goUp) and the folders in
    // it; true when the folder could be read at all.
    bool ShowFolder(const std::string& path, bool goUp);

    int GetCount() const { return count(); }
    int GetCurSel() const;
    std::string GetText(int index) const;
    // The image the entry is drawn with (0 folder, 1 go-up, 2..6 drive types).
    int ImageOf(int index) const;
    // The text the entry is drawn with.
    QString LabelOf(int index) const;
    void DrawSunkenFrame(QPainter& parentPainter) const;

    // Paints one entry (the delegate's work).
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;
    // The row height: the height given to Create, or a line of the list's
    // font where that is taller, so a large font is never clipped.
    int itemHeight() const { return std::max(m_itemHeight, m_textHeight); }

protected:
    void changeEvent(QEvent* event) override;
    // Enter opens the current entry, as a double click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnDoubleClick(QListWidgetItem* item);
    void AddEntry(const std::string& path);

    const peekar::CImageList* m_pImageList = nullptr;
    int m_imageHeight = 0;
    int m_imageWidth = 0;
    int m_margin = 0;
    int m_textHeight = 0;
    int m_itemHeight = 0;
    int m_firstImage = 0;  // image of the first entry, worked out when the list is filled
};
