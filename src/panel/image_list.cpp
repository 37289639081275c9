/*
 * A strip is cut from left to right into pixmaps of equal width, with mask-coloured pixels made
 * transparent, and Draw paints one of them over the background colour.
 */
#include "panel/image_list.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace peekar {

bool CImageList::Create(const QString& resource, int width, const QColor& maskColour) {
    m_images.clear();
    const QImage strip(resource);
    if (strip.isNull() || width <= 0) return false;
    m_width = width;
    m_height = strip.height();
    // Only full pieces are cut: a strip 50 pixels wide with width 16 gives three images, and the
    // last 2 columns are left out.
    for (int x = 0; x + width <= strip.width(); x += width) {
        QImage piece = strip.copy(x, 0, width, m_height).convertToFormat(QImage::Format_ARGB32);
        const QRgb mask = maskColour.rgb();
        for (int y = 0; y < piece.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
            for (int i = 0; i < piece.width(); ++i) {
                if ((row[i] & 0xFFFFFF) == (mask & 0xFFFFFF)) row[i] = 0;
            }
        }
        m_images.push_back(QPixmap::fromImage(piece));
    }
    return !m_images.empty();
}

void CImageList::Draw(QPainter& painter, int index, int x, int y) const {
    if (index < 0 || index >= GetImageCount()) return;
    painter.fillRect(x, y, m_width, m_height, m_background);
    painter.drawPixmap(x, y, image(index));
}

}  // namespace peekar
