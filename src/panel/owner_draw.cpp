/*
 * Paints pieces shared by the panel's lists: a text cell, a focus rectangle and a sunken frame.
 * Each function saves the painter's state first and restores it last, so a caller's pen and font
 * survive. Colours and font come from the control passed in, apart from the fixed selection, focus
 * and black frame colours.
 */
#include "panel/owner_draw.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace peekar {

void DrawListText(QPainter& painter, int x, int y, const QString& text, bool selected, const QWidget& control) {
    const QFontMetrics fm(control.font());
    const int width = fm.horizontalAdvance(text);
    const int height = TextHeightOf(fm);
    const QPalette& pal = control.palette();
    painter.save();
    painter.setFont(control.font());
    const QColor back = selected ? QColor(0, 128, 128) : pal.color(QPalette::Base);
    const QColor fore = selected ? QColor(Qt::white) : pal.color(QPalette::Text);
    painter.fillRect(x, y, width, height, back);
    painter.setPen(fore);
    painter.drawText(x, y + fm.ascent(), text);
    // Empty text has width 0, which would put the right corners at x - 1.
    if (selected && width > 0) {
        QPen dashed(QColor(128, 0, 0));
        // Width 0 makes a cosmetic pen, one pixel wide under whatever scaling the painter has.
        dashed.setWidth(0);
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        const QPoint corners[] = {{x, y},
                                  {x + width - 1, y},
                                  {x + width - 1, y + height - 1},
                                  {x, y + height - 1},
                                  {x, y}};
        painter.drawPolyline(corners, 5);
    }
    painter.restore();
}

void DrawSunkenFrameAround(QPainter& p, const QWidget& control) {
    // Window rectangle in the parent's coordinates, right and bottom exclusive.
    const QRect g = control.geometry();
    const int left = g.left(), top = g.top();
    // QRect::right() is left + width - 1, so the exclusive edge is computed: left 10 and width 50
    // give 60. The inner ring then runs from 9 to 60 and the outer from 8 to 61.
    const int right = g.left() + g.width(), bottom = g.top() + g.height();
    const QPalette& pal = control.palette();
    auto ring = [&](int l, int t, int r, int b, const QColor& shadow, const QColor& light) {
        p.setPen(QPen(shadow, 0));
        const QPoint upLeft[] = {{l, b}, {l, t}, {r, t}};
        p.drawPolyline(upLeft, 3);
        p.setPen(QPen(light, 0));
        const QPoint rightUp[] = {{l, b}, {r, b}, {r, t}};
        p.drawPolyline(rightUp, 3);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    ring(left - 2, top - 2, right + 1, bottom + 1, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    ring(left - 1, top - 1, right, bottom, QColor(Qt::black), pal.color(QPalette::Button));
    p.restore();
}

void DrawFocusMark(QPainter& painter, const QRect& rect) {
    painter.save();
    // Black dots over white gaps: seen on the selection colour and the
    // window colour alike.
    painter.setPen(QPen(Qt::white, 1));
    // A one-pixel pen paints one pixel beyond the width and height, so both shrink by 1.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace peekar
