// The window a media device shows its video in: a top-level window titled with
// the file name that paints the latest frame stretched over its client area.
// Given an owner, it is that window's transient: the window manager keeps it
// above its owner and minimises and restores it with the owner.
#pragma once

#include <QImage>
#include <QWidget>

namespace peekar {

class CMciVideoWnd : public QWidget {
    Q_OBJECT
public:
    explicit CMciVideoWnd(const QString& title, QWidget* owner = nullptr);

    // Shows a new frame; the first one sizes the window to the video.
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return m_frame; }
    int FramesShown() const { return m_framesShown; }

signals:
    // The user closed the window; the device stops playing.
    void closedByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage m_frame;
    int m_framesShown = 0;
    bool m_sized = false;
};

}  // namespace peekar
