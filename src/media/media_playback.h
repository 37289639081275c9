// Playing the panel's media entries one after the other: the handlers behind
// WM_PLAYSELECTED, the device's completion notice and the stop and skip
// buttons. The panel owns the state (m_mciDevice, m_running), so its button
// logic sees the same values; this object reads and writes it, and reaches the
// panel's window, through MediaPlaybackHost.
#pragma once

#include <string>

#include "media/mci_device.h"

class QWidget;

namespace peekar {

// What playback needs of the panel.
class MediaPlaybackHost {
public:
    virtual ~MediaPlaybackHost() = default;
    virtual int Kind() const = 0;                          // m_kind
    virtual MciDeviceId MciDevice() const = 0;             // m_mciDevice
    virtual void SetMciDevice(MciDeviceId id) = 0;
    virtual int Running() const = 0;                       // m_running
    virtual void SetRunning(int running) = 0;
    virtual int ResultSelection() const = 0;               // -1 when nothing is selected
    virtual int ResultCount() const = 0;
    virtual std::string ResultPath(int index) const = 0;   // the entry's full path
    virtual void SelectResult(int index) = 0;              // selection only, no notification
    virtual void ShowSelection() = 0;
    virtual void UpdateButtons() = 0;
    virtual void PostPlaySelected() = 0;                   // posts WM_PLAYSELECTED to the panel
    virtual void PostShowEnded() = 0;                      // posts WM_SHOWENDED to the panel
    virtual void ShowMediaError(const std::string& text) = 0;  // message box, OK button only
    // A video plays without its sound, there being no sound output; called
    // once per run of the program, at the first such video.
    virtual void NoteVideoWithoutSound() = 0;
    // The panel's window: it receives the completion notices (MciNotifyEvent)
    // and a video file's window stays above it.
    virtual QWidget* PanelWindow() = 0;
};

class CMediaPlayback {
public:
    explicit CMediaPlayback(MediaPlaybackHost& host);

    // WM_PLAYSELECTED: opens and plays the selected entry unless a file plays.
    int PlaySelected();
    // The device's completion notice: closes the device and, during continuous
    // play, goes on with the next entry or ends the run.
    int OnMciNotify(MciNotifyCode code, MciDeviceId deviceId);
    // Button 1009 (skip 0) and 1012 (skip 1).
    void StopPlayback(int skip);

private:
    MediaPlaybackHost& m_host;
    bool m_notedWithoutSound = false;
};

}  // namespace peekar
