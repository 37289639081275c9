// Dialog units to pixels, measured on the dialog's font: across, a unit is a
// quarter of the average character width; down, an eighth of the character
// height.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace peekar {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        // The average over the 52 letters, rounded, as dialog base units are taken.
        const int letters = fm.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        m_charWidth = (letters / 26 + 1) / 2;
        m_charHeight = fm.height();
        if (m_charWidth <= 0) m_charWidth = 1;
        if (m_charHeight <= 0) m_charHeight = 1;
    }
    int X(int du) const { return (du * m_charWidth + 2) / 4; }
    int Y(int du) const { return (du * m_charHeight + 4) / 8; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
    int charWidth() const { return m_charWidth; }
    int charHeight() const { return m_charHeight; }

private:
    int m_charWidth = 1;
    int m_charHeight = 1;
};

// The dialog font: the application's font family at 9 points.
inline QFont DialogFont(const QFont& base) {
    QFont f(base);
    f.setPointSize(9);
    return f;
}

}  // namespace peekar
