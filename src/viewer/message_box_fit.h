// Message boxes that fit the screen whatever their text: a long path or file
// name loses its middle, and a text too tall for the screen its end, so that
// the box and its buttons always stay on the screen.
#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class QFontMetrics;
class QWidget;

namespace peekar {

// The text with every run that has no place to break and is wider than
// maxWidth pixels shortened in its middle ("/home/user/…/file.jpg"), and with
// at most maxLines lines once wrapped at maxWidth (a last line "…" says that
// more was cut). Lines are kept apart as they were.
QString FitMessageText(const QString& text, const QFontMetrics& metrics, int maxWidth, int maxLines);

// A message box owned by `owner` whose text is fitted to the screen the box
// will show on.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QMessageBox::StandardButtons buttons);

}  // namespace peekar
