#include "viewer/message_box_fit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace peekar {

namespace {

const QChar kEllipsis(0x2026);

// Characters a line may break at or around: spaces, and the ideographs,
// kana and full-width forms of Japanese text, which wrap anywhere.
bool Breakable(QChar c) {
    const char16_t u = c.unicode();
    return c.isSpace() || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// One line with each run that cannot wrap (a path, a name in Latin letters)
// and is wider than maxWidth elided in its middle.
QString ElideRuns(const QString& line, const QFontMetrics& metrics, int maxWidth) {
    if (metrics.horizontalAdvance(line) <= maxWidth) return line;
    QString out;
    qsizetype i = 0;
    while (i < line.size()) {
        qsizetype end = i;
        if (Breakable(line[i])) {
            while (end < line.size() && Breakable(line[end])) ++end;
            out += line.mid(i, end - i);
        } else {
            while (end < line.size() && !Breakable(line[end])) ++end;
            const QString run = line.mid(i, end - i);
            out += metrics.horizontalAdvance(run) > maxWidth ? metrics.elidedText(run, Qt::ElideMiddle, maxWidth)
                                                             : run;
        }
        i = end;
    }
    return out;
}

// How many lines `line` takes when wrapped at maxWidth.
int WrappedLines(const QString& line, const QFontMetrics& metrics, int maxWidth) {
    if (line.isEmpty()) return 1;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxWidth, 1 << 24), Qt::TextWordWrap, line);
    return std::max(1, (bounds.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
}

}  // namespace

QString FitMessageText(const QString& text, const QFontMetrics& metrics, int maxWidth, int maxLines) {
    maxWidth = std::max(maxWidth, metrics.horizontalAdvance(QStringLiteral("WWWW")));
    maxLines = std::max(maxLines, 2);
    QStringList kept;
    int used = 0;
    for (const QString& line : text.split(u'\n')) {
        const QString fitted = ElideRuns(line, metrics, maxWidth);
        const int lines = WrappedLines(fitted, metrics, maxWidth);
        if (used + lines > maxLines - 1) {
            kept.push_back(QString(kEllipsis));
            break;
        }
        kept.push_back(fitted);
        used += lines;
    }
    return kept.join(u'\n');
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, caption, QString(), buttons, owner);
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Qt's box wraps its text at half the screen's width (500 pixels at
    // most); the icon and the margins take some of that. The title bar, the
    // buttons and the margins take about 200 pixels of the height.
    const int width = std::min(available.width() / 2, 500) - 100;
    const QFontMetrics metrics(box->font());
    const int lines = (available.height() - 200) / std::max(1, metrics.lineSpacing());
    // Names are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(FitMessageText(text, metrics, width, lines));
    return box;
}

}  // namespace peekar
