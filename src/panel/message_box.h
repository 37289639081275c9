// The panel's message boxes and modal dialogs, run through replaceable
// functions so that a test can answer them instead of a user.
#pragma once

#include <QMessageBox>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace peekar {

using MessageBoxFunction = std::function<QMessageBox::StandardButton(
    QWidget* owner, const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
    QMessageBox::Icon icon)>;
using ModalFunction = std::function<int(QDialog& dialog)>;
using MenuFunction = std::function<QAction*(QMenu& menu, const QPoint& screenPoint)>;

// Shows a message box owned by `owner` and returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon = QMessageBox::NoIcon);
// Runs a dialog modally and returns its result.
int RunModal(QDialog& dialog);

// Tracks a popup menu at a screen point; the chosen action or null.
QAction* RunMenu(QMenu& menu, const QPoint& screenPoint);

// Replace them; an empty function restores the real ones.
void SetMessageBoxFunction(MessageBoxFunction function);
void SetModalFunction(ModalFunction function);
void SetMenuFunction(MenuFunction function);

}  // namespace peekar
