/*
 * Plays the panel's selected entry and, while the host's running value is 1, moves through the
 * entries below it. PlaySelected opens and starts one file; the notice that ends its play brings
 * control to OnMciNotify, which closes the device and posts the next play or the end of the run.
 * StopPlayback closes nothing itself: it stops the device and leaves the rest to that notice.
 */
#include "media/media_playback.h"

#include <QWidget>

#include "model/file_kind.h"
#include "model/path_helpers.h"

namespace peekar {

CMediaPlayback::CMediaPlayback(MediaPlaybackHost& host) : m_host(host) {}

int CMediaPlayback::PlaySelected() {
    const int i = m_host.ResultSelection();
    if (m_host.MciDevice() != 0 || i < 0 || i >= m_host.ResultCount()) {
        m_host.UpdateButtons();
        return 0;
    }
    MciOpenParams params;
    params.elementName = m_host.ResultPath(i);
    params.deviceType = LookupMciDeviceType(MciTable(), AsciiUpper(PathExtension(params.elementName)));
    const KindRow* kind = KindRowOf(m_host.Kind());
    params.windowStyle = kind && kind->playsInOwnWindow ? MciWindowStyle::OverlappedVisible
                                                        : MciWindowStyle::DeviceDefault;
    params.parentWindow = m_host.PanelWindow();

    MciDevices& devices = TheMciDevices();
    MciDeviceId id = 0;
    MciError error = devices.Open(params, id);
    if (error == MciError::None) {
        if (devices.PlaysWithoutSound(id) && !m_notedWithoutSound) {
            m_notedWithoutSound = true;
            m_host.NoteVideoWithoutSound();
        }
        // Stored before Play, because OnMciNotify acts on the run only when the notice's id equals
        // the stored one.
        m_host.SetMciDevice(id);
        error = devices.Play(id, m_host.PanelWindow());
        if (error != MciError::None) {
            // No notice follows a play that did not start: close the device
            // now, or it would hold the file and the sound output for good.
            m_host.SetMciDevice(0);
            devices.Close(id);
        }
    }
    if (error != MciError::None) {
        m_host.ShowMediaError(MciGetErrorString(error));
        // Nothing will continue the run: end it so the buttons come back.
        if (m_host.Running() == 1) m_host.PostShowEnded();
    }
    m_host.UpdateButtons();
    return 0;
}

int CMediaPlayback::OnMciNotify(MciNotifyCode, MciDeviceId deviceId) {
    // Closed whatever the notice code and even if the id is no longer the panel's; an error is
    // shown only after the run has been moved on.
    const MciError closeError = TheMciDevices().Close(deviceId);
    if (deviceId == m_host.MciDevice()) {
        m_host.SetMciDevice(0);
        if (m_host.Running() == 1) {
            const int i = m_host.ResultSelection();
            const int n = m_host.ResultCount();
            // With n = 3, selections 0 and 1 advance; 2, the last, or -1 for no selection ends the
            // run.
            if (i >= 0 && i < n - 1) {
                m_host.SelectResult(i + 1);
                m_host.ShowSelection();
                m_host.PostPlaySelected();
            } else {
                m_host.PostShowEnded();
            }
        }
    }
    if (closeError != MciError::None) m_host.ShowMediaError(MciGetErrorString(closeError));
    m_host.UpdateButtons();
    return 0;
}

void CMediaPlayback::StopPlayback(int skip) {
    if (const MciDeviceId device = m_host.MciDevice(); device != 0) TheMciDevices().Stop(device);
    // The posted notice reads this value later: 1 goes on to the next entry, 0 leaves the
    // selection where it is.
    m_host.SetRunning(skip);
}

}  // namespace peekar
