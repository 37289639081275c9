/*
 * Draws a combo box whose open list and closed field share one painting routine, DrawItem: the
 * delegate calls it for each row and paintEvent for the current entry. The Qt items hold the shown
 * text and the original bytes, while the picture numbers sit in a separate vector under the same
 * index. AddDrive keeps the two in step, so entries have to be added through it.
 */
#include "panel/drive_combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "model/native_path.h"
#include "panel/image_list.h"
#include "panel/owner_draw.h"
#include "panel/panel_messages.h"

using namespace peekar;

namespace {

class DriveDelegate final : public QStyledItemDelegate {
public:
    explicit DriveDelegate(CDriveComboBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A row under the mouse is drawn like the selected one.
        const bool selected = option.state.testFlag(QStyle::State_Selected) ||
                              option.state.testFlag(QStyle::State_MouseOver);
        m_box->DrawItem(*painter, option.rect, index.row(), selected, option.rect.left());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Only the height matters here; DrawItem works from the rectangle it is given, not from
        // this width.
        return QSize(1, m_box->itemHeight());
    }

private:
    CDriveComboBox* m_box;
};

}  // namespace

CDriveComboBox::CDriveComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new DriveDelegate(this));
    // activated comes from a pick by the user, not from SetCurSel, so setting the entry in code
    // posts nothing. The message carries the control id.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_notifyMessage != 0 && parentWidget() != nullptr)
            PostMessageTo(parentWidget(), m_notifyMessage, static_cast<std::uintptr_t>(m_id), 0);
    });
}

void CDriveComboBox::Create(const QRect& rect, int id, unsigned notifyMessage) {
    m_notifyMessage = notifyMessage;
    m_id = id;
    setProperty("controlId", id);
    // The rectangle's height is the drop-down's; the box itself is one line.
    setGeometry(rect.x(), rect.y(), rect.width(), sizeHint().height());
    // Whole rows that fit the given height, at least one: 100 pixels with 16-pixel rows show 6.
    // The row height includes the picture height, so an image list counts here only if it was set
    // before Create.
    setMaxVisibleItems(std::max(1, rect.height() / std::max(1, itemHeight())));
    m_textHeight = TextHeightOf(QFontMetrics(font()));
    show();
}

void CDriveComboBox::SetImageList(const CImageList* imageList, int margin) {
    // The list is kept by pointer and used at each paint, so it must outlive the box or be
    // replaced first. Null leaves no room for pictures.
    m_pImageList = imageList;
    m_imageWidth = imageList ? imageList->width() : 0;
    m_imageHeight = imageList ? imageList->height() : 0;
    m_margin = margin;
}

int CDriveComboBox::AddDrive(const std::string& text, unsigned imageNumber) {
    // The number goes in before the item, because adding the first item makes it current and
    // signals that at once; ImageOf can then already answer for it.
    m_imageNumbers.push_back(imageNumber);
    // The shown text may have been decoded with losses, so the path's own bytes travel along as
    // item data and GetLBText returns those.
    addItem(peekar::FromNativePath(text), QByteArray::fromStdString(text));
    return count() - 1;
}

std::string CDriveComboBox::GetLBText(int index) const {
    if (index < 0 || index >= count()) return {};
    return itemData(index).toByteArray().toStdString();
}

unsigned CDriveComboBox::ImageOf(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_imageNumbers.size()
               ? m_imageNumbers[static_cast<std::size_t>(index)]
               : 0;
}

int CDriveComboBox::itemHeight() const {
    const int text = TextHeightOf(QFontMetrics(font())) + 2;
    return std::max(text, m_imageHeight);
}

void CDriveComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                              int controlLeft) const {
    // Index -1, when nothing is selected, draws nothing.
    if (index < 0 || index >= count()) return;
    const int textHeight = m_textHeight > 0 ? m_textHeight : TextHeightOf(QFontMetrics(font()));
    // The text starts after the picture with a margin on both sides of it: a 16-pixel picture and
    // margin 2 put it 20 pixels into the rectangle.
    DrawListText(painter, rect.left() + m_imageWidth + 2 * m_margin, CentreY(rect.top(), rect.height(), textHeight),
                 itemText(index), selected, *this);
    if (m_pImageList != nullptr)
        m_pImageList->Draw(painter, static_cast<int>(ImageOf(index)), controlLeft + m_margin,
                           CentreY(rect.top(), rect.height(), m_imageHeight));
}

void CDriveComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and the arrow; text and icon are emptied because DrawItem paints
    // the entry itself, over a freshly filled field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.fillRect(field, palette().color(QPalette::Base));
    DrawItem(painter, field, currentIndex(), hasFocus(), 0);
}
