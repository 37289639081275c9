// CImageList's part the panel needs: equal-sized images cut from one strip,
// a mask colour that becomes transparent, and a background colour painted
// under the transparent pixels.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <vector>

class QPainter;

namespace peekar {

class CImageList {
public:
    // Cuts the strip into images `width` pixels wide; false when it cannot be read.
    bool Create(const QString& resource, int width, const QColor& maskColour);
    void SetBkColor(const QColor& colour) { m_background = colour; }

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const QPixmap& image(int index) const { return m_images[static_cast<std::size_t>(index)]; }

    // ILD_NORMAL: the background colour under the masked pixels, then the image.
    void Draw(QPainter& painter, int index, int x, int y) const;

private:
    std::vector<QPixmap> m_images;
    int m_width = 0;
    int m_height = 0;
    QColor m_background = Qt::white;
};

// The panel's images (bitmap 131): folder, go-up, then one per drive type 2..6.
inline constexpr const char* kBitmap131 = ":/res/bitmap131.xpm";
inline constexpr const char* kIcon128 = ":/res/icon128.xpm";
inline constexpr const char* kIcon135 = ":/res/icon135.xpm";

}  // namespace peekar
