#include "viewer/dialog_provider.h"

#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QMimeData>
#include <QPixmap>

#include <memory>

#include "model/native_path.h"
#include "transfer/clipboard_drag.h"
#include "viewer/message_box_fit.h"

namespace peekar {

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const QString& filter,
                                            const QString& title,
                                            const std::string& initialFolder) {
    auto dialog = std::make_unique<QFileDialog>(owner, title, FromNativePath(initialFolder), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, in Japanese like the rest of the program: a desktop's
    // native dialog would speak the user's locale.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

namespace {

class QtDialogProvider final : public DialogProvider {
public:
    std::optional<std::string> SaveFileName(QWidget* owner, const QString& filter,
                                            const QString& title,
                                            const std::string& initialFolder) override {
        const std::optional<SaveChoice> choice =
            SaveFileOfType(owner, QStringList{filter}, title, initialFolder);
        if (!choice) return std::nullopt;
        return choice->path;
    }

    std::optional<SaveChoice> SaveFileOfType(QWidget* owner, const QStringList& types,
                                             const QString& title,
                                             const std::string& initialFolder) override {
        const std::unique_ptr<QFileDialog> dialog =
            MakeSaveDialog(owner, types.value(0), title, initialFolder);
        dialog->setNameFilters(types);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
        // Two types may share one pattern: the selected filter's text tells
        // them apart (the dialog keeps the texts without outer spaces).
        const QString selected = dialog->selectedNameFilter().simplified();
        int type = 0;
        for (int i = 0; i < types.size(); ++i)
            if (types[i].simplified() == selected) type = i;
        return SaveChoice{ToNativePath(dialog->selectedFiles().front()), type};
    }

    QMessageBox::StandardButton MessageBox(QWidget* owner, const QString& text,
                                           const QString& caption,
                                           QMessageBox::StandardButtons buttons) override {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, QMessageBox::NoIcon, caption, text, buttons);
        return static_cast<QMessageBox::StandardButton>(box->exec());
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }

    void Drag(QWidget* source, QMimeData* data) override {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        const QPixmap cursor(QString::fromLatin1(kDragCursor));
        if (!cursor.isNull()) drag->setDragCursor(cursor, Qt::CopyAction);
        // The platform deletes the drag object once the receiver is done
        // with the data, which may be after the drop.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
};

QtDialogProvider g_qtDialogs;
DialogProvider* g_dialogs = nullptr;

}  // namespace

DialogProvider& Dialogs() { return g_dialogs ? *g_dialogs : g_qtDialogs; }

void SetDialogProvider(DialogProvider* provider) { g_dialogs = provider; }

}  // namespace peekar
