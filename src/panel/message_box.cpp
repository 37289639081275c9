/*
 * Message boxes, modal dialogs and menus are run through one function each, which calls an
 * installed replacement if there is one and otherwise blocks in Qt's own exec. The replacement's
 * return value goes back to the caller as the user's answer.
 */
#include "panel/message_box.h"

#include <QDialog>
#include <QMenu>

#include "viewer/message_box_fit.h"

namespace peekar {

namespace {

// The static is built on first use, so a hook can be set at any point of start-up; an empty
// function means no replacement.
MessageBoxFunction& MessageBoxHook() {
    static MessageBoxFunction hook;
    return hook;
}

ModalFunction& ModalHook() {
    static ModalFunction hook;
    return hook;
}

MenuFunction& MenuHook() {
    static MenuFunction hook;
    return hook;
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    if (MessageBoxHook()) return MessageBoxHook()(owner, text, caption, buttons, icon);
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, icon, caption, text, buttons);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

int RunModal(QDialog& dialog) {
    if (ModalHook()) return ModalHook()(dialog);
    return dialog.exec();
}

QAction* RunMenu(QMenu& menu, const QPoint& screenPoint) {
    if (MenuHook()) return MenuHook()(menu, screenPoint);
    return menu.exec(screenPoint);
}

void SetMenuFunction(MenuFunction function) { MenuHook() = std::move(function); }

void SetMessageBoxFunction(MessageBoxFunction function) { MessageBoxHook() = std::move(function); }
void SetModalFunction(ModalFunction function) { ModalHook() = std::move(function); }

}  // namespace peekar
