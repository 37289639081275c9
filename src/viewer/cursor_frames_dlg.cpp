/*
 * Shows the frames of the icon in m_path as a row of numbered boxes and saves one or all of them
 * as icon files. The first show extracts the icon, counts its frames and lays out the dialog, so
 * m_path must be set before then. The scroll bar's value is the index of the leftmost frame shown;
 * painting and double-clicks add a column number to it to find a frame. Both ways of saving get
 * their bytes from FrameFileBytes and leave the chosen path in g_lastIconPath, whose folder the
 * next save dialog is given.
 */
#include "viewer/cursor_frames_dlg.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "model/native_path.h"
#include "model/path_helpers.h"
#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "platform/file_replace.h"
#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"
#include "codecs/raster.h"
#include "viewer/dialog_provider.h"
#include "viewer/icon_save_types.h"
#include "viewer/view_wnd.h"
#include "viewer/wait_cursor.h"
#include "viewer/write_failure.h"
#include "files/icon_extract.h"

namespace {

constexpr int kCx = peekar::kIconSize;
constexpr int kCy = peekar::kIconSize;

}  // namespace

// The frame strip: paints the boxes and passes double-clicks to the dialog.
class CCursorFramesDlg::Strip : public QWidget {
public:
    explicit Strip(CCursorFramesDlg* owner) : QWidget(owner), m_owner(owner) {
        // RenderStrip fills every pixel of the strip, so Qt need not erase the background before
        // each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_owner->RenderStrip());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_owner->OnLButtonDblClk(event->position().toPoint());
    }

private:
    CCursorFramesDlg* m_owner;
};

CCursorFramesDlg::CCursorFramesDlg(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("ﾀﾞｲｱﾛｸﾞ"));
    m_strip = new Strip(this);
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("1022"));
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    m_hint = new QLabel(QStringLiteral("絵をﾀﾞﾌﾞﾙｸﾘｯｸするとｱｲｺﾝとして保存します。"), this);
    m_hint->setObjectName(QStringLiteral("1026"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_saveAll = new QPushButton(QStringLiteral("全ｺﾏをｱｲｺﾝとして保存"), this);
    m_saveAll->setObjectName(QStringLiteral("1027"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then start
    // a save.
    m_saveAll->setAutoDefault(false);
    connect(m_saveAll, &QPushButton::clicked, this, &CCursorFramesDlg::SaveAllFrames);
    connect(m_scrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Actions without a case below keep this code, which OnHScroll does not handle, so the
        // position stays put.
        int code = CViewWnd::SbEndScroll;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = CViewWnd::SbLineUp; break;
            case QAbstractSlider::SliderSingleStepAdd: code = CViewWnd::SbLineDown; break;
            case QAbstractSlider::SliderPageStepSub: code = CViewWnd::SbPageUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = CViewWnd::SbPageDown; break;
            case QAbstractSlider::SliderMove: code = CViewWnd::SbThumbTrack; break;
            default: break;
        }
        // Qt emits actionTriggered after moving the slider position but before changing the value,
        // so this is the position being asked for.
        const int thumb = m_scrollBar->sliderPosition();
        // The dialog decides the position; undo the bar's own move first.
        m_scrollBar->setSliderPosition(m_scrollBar->value());
        OnHScroll(code, thumb);
        // Qt copies the slider position into the value once this handler returns, so the two must
        // agree here or the dialog's choice would be overwritten.
        m_scrollBar->setSliderPosition(m_scrollBar->value());
    });
}

// The icon is released with the dialog.
CCursorFramesDlg::~CCursorFramesDlg() = default;

// The 3 is for the border lines: one pixel at the left, two at the right. With an icon of 32 and a
// pad of 2 this gives 39.
int CCursorFramesDlg::BoxWidth() const { return kCx + 2 * m_pad + 3; }

// Distance between the left edges of neighbouring boxes, which is BoxWidth() plus the gap.
// Painting and FrameAt both step by it, so boxes and click areas stay aligned.
int CCursorFramesDlg::Pitch() const { return kCx + 2 * m_pad + m_gap + 3; }

void CCursorFramesDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void CCursorFramesDlg::OnInitDialog() {
    // showEvent runs on every show; the guard keeps a later one from extracting the icon again and
    // resetting the layout.
    if (m_initialised) return;
    m_initialised = true;

    const int textHeight = QFontMetrics(font()).size(0, QStringLiteral("1234567890")).height();
    // There is one gap fewer than there are columns, since gaps lie only between boxes.
    const int stripWidth = m_columns * BoxWidth() + (m_columns - 1) * m_gap + 2 * m_marginX;
    const int stripHeight = kCy + 2 * m_pad + 3 + m_marginY + textHeight;
    m_pictureRect = QRect(0, 0, stripWidth, stripHeight);

    const int sbH = m_scrollBar->sizeHint().height();
    const int tH = m_hint->sizeHint().height();
    const int bH = m_saveAll->sizeHint().height();

    if (!m_path.empty()) {
        m_icon = peekar::ExtractIcon(m_path, 0);
        if (m_icon) {
            // The frames are counted by drawing them: steps go into a throwaway raster until
            // DrawIconEx reports failure, and the number that succeeded is the count.
            peekar::Raster scratch;
            scratch.width = kCx;
            scratch.height = kCy;
            scratch.pixels.assign(static_cast<std::size_t>(kCx) * kCy, 0xFFFFFFFFu);
            m_frameCount = 0;
            while (peekar::DrawIconEx(scratch, 0, 0, *m_icon, m_frameCount, kCx, kCy)) ++m_frameCount;
            if (m_frameCount > m_columns) {
                m_scrollBar->setValue(0);
                // The last position still fills every column: 10 frames in 4 columns give a range
                // of 0 to 6, and position 6 shows frames 6 to 9.
                m_scrollBar->setRange(0, m_frameCount - m_columns);
            }
        }
    }

    setFixedSize(stripWidth, stripHeight + sbH + tH + bH);
    m_strip->setGeometry(0, 0, stripWidth, stripHeight);
    m_scrollBar->setGeometry(0, stripHeight, stripWidth, sbH);
    m_hint->setGeometry(0, stripHeight + sbH, stripWidth, tH);
    m_saveAll->setGeometry(0, stripHeight + sbH + tH, stripWidth, bH);
    if (m_frameCount <= m_columns) m_scrollBar->setEnabled(false);

    setWindowTitle(peekar::FromNativePath(peekar::PathFileName(m_path)));
}

QImage CCursorFramesDlg::RenderStrip() const {
    // At least one pixel each way keeps the image valid even while m_pictureRect is empty.
    const int width = std::max(m_pictureRect.width(), 1);
    const int height = std::max(m_pictureRect.height(), 1);
    const QPalette& colours = palette();
    const QColor face = colours.color(QPalette::Button);
    peekar::Raster strip;
    strip.width = width;
    strip.height = height;
    strip.pixels.assign(static_cast<std::size_t>(width) * height, face.rgb() | 0xFF000000u);

    const int first = m_scrollBar->value();
    const int box = BoxWidth();
    // Icons go into the raster first because DrawIconEx draws on a Raster; borders and numbers
    // follow with QPainter once it has become a QImage. Both loops stop at the last column or the
    // last frame, whichever comes first.
    for (int i = 0; i < m_columns && first + i < m_frameCount && m_icon; ++i) {
        const int u = m_marginX + i * Pitch();
        const int v = m_marginY;
        peekar::DrawIconEx(strip, u + m_pad + 1, v + m_pad + 1, *m_icon, first + i, kCx, kCy);
    }

    QImage image(reinterpret_cast<const uchar*>(strip.pixels.data()), width, height, width * 4,
                 QImage::Format_RGB32);
    // The QImage above only borrows the pixels of the local raster; the copy gives the returned
    // image its own.
    image = image.copy();
    QPainter painter(&image);
    painter.setFont(font());
    const QPen shadow(colours.color(QPalette::Dark), 1);
    const QPen highlight(colours.color(QPalette::Light), 1);
    const QPen black(Qt::black, 1);
    const QFontMetrics metrics(font());
    for (int i = 0; i < m_columns && first + i < m_frameCount && m_icon; ++i) {
        const int u = m_marginX + i * Pitch();
        const int v = m_marginY;
        const int r = u + kCx + 2 * m_pad + 3;
        const int b = v + kCy + 2 * m_pad + 3;
        painter.setPen(shadow);
        painter.drawLine(r - 1, v + 1, r - 1, b - 1);
        painter.drawLine(r - 1, b - 1, u + 1, b - 1);
        painter.setPen(black);
        painter.drawLine(r, v, r, b);
        painter.drawLine(r, b, u, b);
        // Light top and left edges against dark right and bottom ones make the box look raised.
        // Drawn last, the light lines also take the two corners they share with the black ones.
        painter.setPen(highlight);
        painter.drawLine(r, v, u, v);
        painter.drawLine(u, v, u, b);
        // Labels count from 1 while frames count from 0: with first at 2, the leftmost box reads
        // 3.
        const QString number = QString::number(first + i + 1);
        const int w = metrics.horizontalAdvance(number);
        painter.setPen(colours.color(QPalette::ButtonText));
        // drawText takes the baseline, so adding the ascent to the box's bottom edge puts the
        // digits below it.
        painter.drawText(u + box / 2 - w / 2, b + metrics.ascent(), number);
    }
    return image;
}

// Line and page codes both move by a single frame. The new value is set before the repaint is
// requested because RenderStrip reads it from the scroll bar.
void CCursorFramesDlg::OnHScroll(int code, int thumbPos) {
    const int pos = m_scrollBar->value();
    const int min = m_scrollBar->minimum();
    const int max = m_scrollBar->maximum();
    int target = pos;
    switch (code) {
        case CViewWnd::SbLineUp:
        case CViewWnd::SbPageUp: target = pos - 1; break;
        case CViewWnd::SbLineDown:
        case CViewWnd::SbPageDown: target = pos + 1; break;
        case CViewWnd::SbThumbPosition:
        case CViewWnd::SbThumbTrack: target = thumbPos; break;
        default: break;
    }
    // At either end a further step clamps back to the current position, so nothing is repainted.
    target = std::clamp(target, min, max);
    if (target != pos) {
        m_scrollBar->setValue(target);
        m_strip->update(m_pictureRect);
    }
}

// Returns the column, not the frame, so the caller must add the scroll position. The hit rectangle
// moves right one pitch at a time until it holds the point or has passed it; a point in a gap or
// beyond the last column gives -1.
int CCursorFramesDlg::FrameAt(QPoint point) const {
    QRect hit(QPoint(m_marginX, m_marginY), QSize(kCx + 3, kCy + 3));
    int box = 0;
    while (hit.left() < point.x() && box < m_columns) {
        if (hit.contains(point)) return box;
        hit.translate(Pitch(), 0);
        ++box;
    }
    return -1;
}

// An empty result makes both callers give up before anything is changed or written.
std::optional<peekar::SaveChoice> CCursorFramesDlg::AskSaveFile() {
    return peekar::Dialogs().SaveFileOfType(this, peekar::IconSaveTypes(),
                                            QStringLiteral("保存するアイコンファイルの指定"),
                                            peekar::PathFolder(g_lastIconPath));
}

// Makes the complete bytes of one icon file. A false result means there is nothing to write for
// this step, and SaveAllFrames relies on it to end its loop. `images` matters only for a
// full-colour save, where null stands for an empty list of images.
bool CCursorFramesDlg::FrameFileBytes(int step, int type, const peekar::CursorFrameImages* images,
                                      std::vector<std::uint8_t>& out) const {
    if (!m_icon) return false;
    if (type != peekar::kFullColourIcon) return peekar::IconFrameFileBytes(*m_icon, step, out);
    if (!m_icon->FrameAtStep(step)) return false;
    out = peekar::FullColourIconFileBytes(
        peekar::ImagesToSave(images ? images->Step(step) : std::vector<peekar::IconBitmap>{},
                             *m_icon, step));
    return !out.empty();
}

void CCursorFramesDlg::OnLButtonDblClk(QPoint point) {
    const int box = FrameAt(point);
    if (box < 0) return;
    const int frame = box + m_scrollBar->value();
    // With fewer frames than columns, a click can land where no box is drawn: with 2 frames in 4
    // columns, column 3 gives frame 3 and is ignored.
    if (frame >= m_frameCount || !m_icon) return;
    const std::optional<peekar::SaveChoice> chosen = AskSaveFile();
    if (!chosen) return;
    g_lastIconPath = chosen->path;
    if (peekar::PathExtension(g_lastIconPath).empty()) g_lastIconPath += ".ico";
    std::vector<std::uint8_t> bytes;
    {
        // The inner scope ends the wait cursor before the file is replaced and a failure message
        // can appear.
        WaitCursor wait;
        const peekar::CursorFrameImages images = peekar::ReadCursorFrameImages(m_path);
        if (!FrameFileBytes(frame, chosen->type, &images, bytes)) return;
    }
    if (!peekar::ReplaceFile(g_lastIconPath, {peekar::ByteSpan(bytes.data(), bytes.size())}))
        peekar::ReportWriteFailure(this, g_lastIconPath, errno);
}

void CCursorFramesDlg::SaveAllFrames() {
    const std::optional<peekar::SaveChoice> chosen = AskSaveFile();
    if (!chosen) return;
    std::string firstName;
    std::string lastName;
    std::string failedName;
    int error = 0;
    {
        WaitCursor wait;
        g_lastIconPath = chosen->path;
        // The extension is cut off with its dot to leave a stem for the numbered names:
        // "/a/cat.ico" has 10 characters, 10 - 3 - 1 leaves "/a/cat", and the files become
        // "/a/cat0.ICO", "/a/cat1.ICO" and so on.
        const std::string extension = peekar::PathExtension(g_lastIconPath);
        if (!extension.empty())
            g_lastIconPath.resize(g_lastIconPath.size() - extension.size() - 1);
        // The file is read once for all frames of a full-colour save.
        std::optional<peekar::CursorFrameImages> images;
        if (chosen->type == peekar::kFullColourIcon) images.emplace(peekar::ReadCursorFrameImages(m_path));
        // Frames are written until the first step that does not draw, or
        // until a write fails; the files written so far stay.
        std::vector<std::uint8_t> bytes;
        for (int i = 0; FrameFileBytes(i, chosen->type, images ? &*images : nullptr, bytes); ++i) {
            const std::string name = g_lastIconPath + std::to_string(i) + ".ICO";
            if (!peekar::ReplaceFile(name, {peekar::ByteSpan(bytes.data(), bytes.size())})) {
                failedName = name;
                // errno is saved at once because later calls may change it before the failure is
                // reported below, outside the wait cursor's scope.
                error = errno;
                break;
            }
            if (firstName.empty()) firstName = peekar::PathFileName(name);
            lastName = peekar::PathFileName(name);
        }
    }
    if (!failedName.empty()) {
        peekar::ReportWriteFailure(this, failedName, error);
        // If some files were written before the failure, the message naming the first and last of
        // them still follows the error.
        if (firstName.empty()) return;
    }
    peekar::Dialogs().MessageBox(this,
                                 peekar::FromNativePath(firstName) + QStringLiteral("～") + peekar::FromNativePath(lastName) +
                                     QStringLiteral("として保存されました。"),
                                 QStringLiteral("保存ファイル名情報"), QMessageBox::Ok);
}
