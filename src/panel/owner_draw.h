// Drawing shared by the panel's owner-drawn lists: the text cell with the
// selection colours and its dashed rectangle, vertical centring, and the
// two-pixel sunken frame drawn on the parent around a control.
#pragma once

#include <QFontMetrics>
#include <QString>

class QPainter;
class QRect;
class QWidget;

namespace peekar {

// y of a thing `thingHeight` high centred in an item (divisions truncate).
inline int CentreY(int itemTop, int itemHeight, int thingHeight) {
    return itemTop + (itemHeight - thingHeight) / 2;
}

// Text height of a control: the height of "W" in its font.
inline int TextHeightOf(const QFontMetrics& fm) { return fm.height(); }

// The drive box's and folder list's text: the cell the text covers is painted
// opaquely; selected, in white on red 0, green 128, blue 128 and traced with a
// dashed 1-pixel rectangle of red 128, green 0, blue 0; otherwise in the
// painter's window colours.
void DrawListText(QPainter& painter, int x, int y, const QString& text, bool selected, const QWidget& control);

// The focus mark of a list: a dotted rectangle just inside `rect` (the
// current entry, or the first row of an empty list), so the list that takes
// the keys can be told from the others.
void DrawFocusMark(QPainter& painter, const QRect& rect);

// The sunken border two pixels wide around `control`, drawn on its parent.
void DrawSunkenFrameAround(QPainter& parentPainter, const QWidget& control);

}  // namespace peekar
