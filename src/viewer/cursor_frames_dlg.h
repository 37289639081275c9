// CCursorFramesDlg: every frame of an animated cursor side by side, ten at a
// time, each in a raised box with its number under it, and a scroll bar over
// longer cursors. Double-clicking a frame saves it as an icon file; a button
// saves all frames as numbered icon files.
#pragma once

#include <QDialog>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/icon_extract.h"
#include "viewer/dialog_provider.h"

namespace peekar {
class CursorFrameImages;
}

class QLabel;
class QPushButton;
class QScrollBar;

class CCursorFramesDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int { IdScrollBar = 1022, IdHint = 1026, IdSaveAll = 1027 };

    explicit CCursorFramesDlg(QWidget* owner = nullptr);
    ~CCursorFramesDlg() override;

    // Counts the frames, lays the controls out and sets the caption. Called
    // when the dialog is shown; a second call does nothing.
    void OnInitDialog();

    // The scroll bar's messages (codes as the viewer's bars: 0/2 back one,
    // 1/3 on one, 4/5 to thumbPos).
    void OnHScroll(int code, int thumbPos);
    void OnLButtonDblClk(QPoint point);
    void SaveAllFrames();
    // The visible box under the point, 0 to m_columns - 1, or -1. Only the
    // top-left (cx + 3) x (cy + 3) part of a box counts.
    int FrameAt(QPoint point) const;

    int FrameCount() const { return m_frameCount; }
    QRect PictureRect() const { return m_pictureRect; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    QPushButton* SaveAllButton() const { return m_saveAll; }
    // The strip as the next paint shows it.
    QImage RenderStrip() const;

    std::string m_path;  // the cursor file, set before the dialog runs

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Strip;

    int BoxWidth() const;
    int Pitch() const;
    // The save dialog of both saves, offering the 16-colour and the
    // full-colour icon file.
    std::optional<peekar::SaveChoice> AskSaveFile();
    // The file of frame step `step` in the chosen type; false when that step
    // does not draw. A full-colour file takes the frame's images from
    // `images`, or the frame as shown when they cannot be read.
    bool FrameFileBytes(int step, int type, const peekar::CursorFrameImages* images,
                        std::vector<std::uint8_t>& out) const;

    int m_marginX = 5;
    int m_marginY = 5;
    int m_columns = 10;
    peekar::IconPtr m_icon;
    int m_frameCount = 0;
    QRect m_pictureRect;
    int m_gap = 3;
    int m_pad = 3;

    bool m_initialised = false;
    Strip* m_strip = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_saveAll = nullptr;
};
