/*
 * Shortens a path to the longest equal head and tail that fit around an ellipsis, measuring with
 * the same rectangle and flags that the painting uses.
 */
#include "panel/path_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

bool Fits(const QFontMetrics& fm, const QRect& area, const QString& text) {
    // The 1 << 20 height leaves the layout practically unbounded downwards, so the result tells
    // how tall the wrapped text really is.
    const QRect needed = fm.boundingRect(QRect(0, 0, area.width(), 1 << 20), CPathLabel::kFlags, text);
    return needed.height() <= area.height() && needed.width() <= area.width();
}

}  // namespace

QString CPathLabel::shownText() const {
    const QString full = text();
    const QFontMetrics fm(font());
    const QRect area = contentsRect();
    if (full.isEmpty() || Fits(fm, area, full)) return full;
    // The most characters of each end that fit around the ellipsis.
    const QChar ellipsis(0x2026);
    int low = 0;
    int high = static_cast<int>(full.size()) / 2;
    while (low < high) {
        // Rounding up makes every pass narrow the range: with low 3 and high 4, keep is 4, whereas
        // rounding down would try 3 forever.
        const int keep = (low + high + 1) / 2;
        if (Fits(fm, area, full.left(keep) + ellipsis + full.right(keep))) {
            low = keep;
        } else {
            high = keep - 1;
        }
    }
    return full.left(low) + ellipsis + full.right(low);
}

void CPathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), kFlags, shownText());
}
