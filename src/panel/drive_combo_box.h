// CDriveComboBox: a drop-down list of the machine's drives, each drawn with
// the picture of its type; picking one posts the notify message to the parent.
#pragma once

#include <QComboBox>

#include <string>
#include <vector>

namespace peekar {
class CImageList;
}

class CDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CDriveComboBox(QWidget* parent);

    // Places the box on rect (rect's height is the drop-down's) with control
    // id `id`; `notifyMessage` is posted to the parent on a pick (0: none).
    void Create(const QRect& rect, int id, unsigned notifyMessage);
    void SetImageList(const peekar::CImageList* imageList, int margin);
    // Appends an entry; returns its index.
    int AddDrive(const std::string& text, unsigned imageNumber);

    int GetCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    void SetCurSel(int index) { setCurrentIndex(index); }
    std::string GetLBText(int index) const;
    unsigned ImageOf(int index) const;
    int controlId() const { return m_id; }

    // Paints entry `index` in an item rectangle (the delegate's and the
    // selection field's work). `controlLeft` is the control's left edge in
    // the painter's coordinates: images are placed from there.
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, int controlLeft) const;
    int itemHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const peekar::CImageList* m_pImageList = nullptr;
    int m_imageHeight = 0;
    int m_imageWidth = 0;
    int m_margin = 0;
    int m_textHeight = 0;
    std::vector<unsigned> m_imageNumbers;
    unsigned m_notifyMessage = 0;
    int m_id = 0;
};
