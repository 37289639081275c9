#include "app/key_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

#include "panel/folder_list_box.h"
#include "viewer/command_event.h"

namespace peekar {

namespace {

bool IsEnterOrEscape(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
}

bool IsCopyKey(const QKeyEvent* key) {
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::ControlModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert);
}

// The widget a key event is for: the watched widget, or for events on a
// window handle the open popup (a menu takes every key while it is open),
// else the focus widget (or the active window).
QWidget* TargetWidget(QObject* watched) {
    if (auto* w = qobject_cast<QWidget*>(watched)) return w;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

// Message boxes and file dialogs are the system's own dialogs, and menus
// (popups and the menu bar) are the system's own too: there Enter and Escape
// keep their usual meaning, so Escape closes a menu and Enter runs the
// highlighted item.
bool KeepsEnterAndEscape(const QWidget* w, const QKeyEvent* key) {
    if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w)) return true;
    // A list that opens its entry on Enter (the folder list) takes Enter.
    if (w && key->key() != Qt::Key_Escape && w->property(kTakesEnterProperty).toBool()) return true;
    const QWidget* top = w ? w->window() : nullptr;
    return qobject_cast<const QMessageBox*>(top) || qobject_cast<const QFileDialog*>(top);
}

}  // namespace

CKeyFilter::CKeyFilter(std::function<void()> onHelp, QObject* parent) : QObject(parent), m_onHelp(std::move(onHelp)) {}

bool CKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* target = TargetWidget(watched);

    if (IsEnterOrEscape(key) && !KeepsEnterAndEscape(target, key)) {
        // Accepting the override keeps Enter/Escape from firing as a shortcut;
        // the key press that follows is then dropped here too.
        if (type == QEvent::ShortcutOverride) event->accept();
        return true;
    }

    // A key press passes this filter once per widget it propagates through;
    // act only on its first stop, the focus widget (or a window without one).
    if (type != QEvent::KeyPress || !target || watched != target) return QObject::eventFilter(watched, event);
    const QWidget* focus = QApplication::focusWidget();
    if (focus ? target != focus : !target->isWindow()) return QObject::eventFilter(watched, event);

    if (IsCopyKey(key)) {
        SendCommand(target->window(), kCommandCopy);
        return false;  // the key still reaches the focused widget
    }
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && m_onHelp) {
        m_onHelp();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace peekar
