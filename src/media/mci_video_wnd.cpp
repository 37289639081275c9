#include "media/mci_video_wnd.h"

#include <QCloseEvent>
#include <QPainter>

namespace peekar {

CMciVideoWnd::CMciVideoWnd(const QString& title) : QWidget(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus) {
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
