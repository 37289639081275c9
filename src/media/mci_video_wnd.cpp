#include "media/mci_video_wnd.h"

#include <QCloseEvent>
#include <QPainter>

namespace peekar {

namespace {

// An owned window is of the dialog type: X11 window managers keep only
// dialog-like windows transient for their owner. It keeps the buttons of an
// ordinary window.
Qt::WindowFlags VideoWindowFlags(bool owned) {
    if (!owned) return Qt::Window | Qt::WindowDoesNotAcceptFocus;
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus;
}

}  // namespace

CMciVideoWnd::CMciVideoWnd(const QString& title, QWidget* owner)
    : QWidget(owner, VideoWindowFlags(owner != nullptr)) {
    setWindowTitle(title);
    // The video only shows pictures: the keyboard stays with the viewer (Up,
    // Down, P, S keep working while a video plays). The window is neither
    // activated when it appears nor given the focus by the window manager.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(160, 120);
}

void CMciVideoWnd::SetFrame(const QImage& frame) {
    m_frame = frame;
    ++m_framesShown;
    if (!m_sized && !frame.isNull()) {
        m_sized = true;
        resize(frame.size());
    }
    update();
}

void CMciVideoWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), m_frame);
}

void CMciVideoWnd::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closedByUser();
}

}  // namespace peekar
