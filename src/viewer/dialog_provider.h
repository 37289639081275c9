// The viewer's modal interactions (save dialogs, message boxes, modal
// dialogs and drags) go through one replaceable provider, so that a test can
// answer them instead of a user. The default provider uses Qt's dialogs.
#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QDialog;
class QFileDialog;
class QMimeData;
class QWidget;

namespace peekar {

class DialogProvider {
public:
    virtual ~DialogProvider() = default;

    // A save dialog: no default extension, no initial name, asks before
    // replacing a file. `filter` is in Qt's form (" (*.ico)"). The chosen
    // path, or nothing when the user cancels.
    virtual std::optional<std::string> SaveFileName(QWidget* owner, const QString& filter,
                                                     const QString& title,
                                                     const std::string& initialFolder) = 0;
    // A message box; the button pressed.
    virtual QMessageBox::StandardButton MessageBox(QWidget* owner, const QString& text,
                                                   const QString& caption,
                                                   QMessageBox::StandardButtons buttons) = 0;
    // Runs a dialog modally; its result (QDialog::Accepted or Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
    // Runs a copy-only drag of `data` (taken over) from `source`; returns when
    // the drop is done or cancelled.
    virtual void Drag(QWidget* source, QMimeData* data) = 0;
};

// The save dialog the Qt provider runs: Qt's own, accepting a new or
// existing file name, in `initialFolder`.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const QString& filter,
                                            const QString& title,
                                            const std::string& initialFolder);

// The provider in use: the Qt one unless a test set another.
DialogProvider& Dialogs();
// Replaces the provider (not owned); null restores the Qt one.
void SetDialogProvider(DialogProvider* provider);

}  // namespace peekar
