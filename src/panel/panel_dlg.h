// CPanelDlg: the browser panel, the program's main window (dialog 102). It
// holds the drive box, folder list, kind list, search button, result list,
// stepping buttons and play-speed track bar; it creates and places the
// viewer, runs the folder search on a worker thread, and answers the
// messages its controls, workers and the viewer post to it.
#pragma once

#include <QDialog>
#include <QIcon>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/app_settings.h"
#include "media/media_playback.h"
#include "panel/image_list.h"
#include "panel/manual_reset_event.h"
#include "platform/drive_types.h"

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class CDriveComboBox;
class CFolderListBox;
class CFileListBox;
class CSearchStatusDlg;

namespace peekar {
class ResultListAccess;
class SearchBatchEvent;
}

// Drive roots parallel to the drive box's entries, and the first fixed one.
extern std::vector<std::string> g_driveRoots;
extern int g_firstFixedDrive;
// Set when a shown selection is on screen; the slideshow waits on it.
extern std::unique_ptr<peekar::ManualResetEvent> g_displayDone;

class CPanelDlg;

// The drives the panel offers in its drive box: ListDrives, or what a test
// sets in its place (an empty function sets ListDrives back).
void SetDriveLister(std::function<std::vector<peekar::DriveEntry>()> lister);

// The parameter block of the slideshow worker; one, filled just before the
// worker starts.
struct SlideshowRequest {
    CPanelDlg* panel = nullptr;
    CFileListBox* resultList = nullptr;
    int kind = 0;
    const std::atomic<int>* delay = nullptr;  // milliseconds, read anew at every step
    const std::atomic<int>* stopFlag = nullptr;
    unsigned doneMessage = 0;                 // posted at the end; 0: nothing
    std::atomic<int>* viewerDone = nullptr;
    // How long the worker waits for an entry to be shown before it goes on.
    std::chrono::milliseconds displayTimeout{10000};
};
extern SlideshowRequest g_slideshowRequest;

// The slideshow thread routine: shows the entries after the selection one
// after the other until the stop flag is set or the list ends.
int SlideshowWorker(SlideshowRequest request);

class CPanelDlg : public QDialog, private peekar::MediaPlaybackHost {
    Q_OBJECT
public:
    explicit CPanelDlg(peekar::AppSettings& settings, QWidget* parent = nullptr);
    ~CPanelDlg() override;

    // --- message handlers, by the messages' names ---
    void OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    void OnDriveChanged();
    void OnSearch();
    void OnSearchDone();
    void OnSetTopMost(std::uintptr_t on);
    void OnSetFullPath(std::uintptr_t on);
    void OnMoveSelection(std::uintptr_t step);
    void OnCommand(int id, int code = 0);
    void OnSysCommand(unsigned id);
    void OnRButtonUp(unsigned flags, const QPoint& point);
    void OnDeleteFile();

    // --- operations other parts of the program call ---
    void ShowSelection() override;
    void UpdateButtons() override;
    void ShowFileCount();
    // Media playback: WM_PLAYSELECTED, the device's notice, buttons 1009/1012.
    int PlaySelected() { return m_playback.PlaySelected(); }
    int OnMciNotify(peekar::MciNotifyCode code, peekar::MciDeviceId id) { return m_playback.OnMciNotify(code, id); }
    void StopPlayback(int skip) { m_playback.StopPlayback(skip); }
    // The context menu (menu 141) with its marks and enabling set.
    std::unique_ptr<QMenu> MakeContextMenu();

    // --- state the viewer, the workers and the tests read ---
    CFileListBox* resultList() const { return m_resultList; }
    CFolderListBox* folderList() const { return m_folderList; }
    CDriveComboBox* driveBox() const { return m_driveBox; }
    QListWidget* kindList() const { return m_kindList; }
    QWidget* control(int id) const;
    const std::vector<unsigned int>& iconIndexes() const { return m_iconIndexes; }
    CSearchStatusDlg* statusDlg() const { return m_pStatusDlg; }
    bool searching() const { return m_searchThread.joinable(); }
    int kind() const { return m_kind; }
    int delay() const { return m_delay.load(); }
    peekar::AppSettings& settings() { return m_settings; }
    std::atomic<int>& viewerDone() { return m_viewerDone; }
    std::atomic<int>& stopShow() { return m_stopShow; }
    std::atomic<int>& running() { return m_running; }
    int mciDevice() const { return static_cast<int>(m_mciDevice); }
    // Whether the shown picture was handed the viewer-done flag: the
    // slideshow then waits for its animation or scroll pass.
    bool awaitsViewer() const { return m_viewerGivenDone.load() != 0; }
    void ClearViewerGivenDone() { m_viewerGivenDone.store(0); }
    // Whether a slideshow worker thread exists (running or about to end).
    bool slideshowThreadAlive() const { return m_slideshowThread.joinable(); }
    const peekar::CImageList& imageList() const { return m_imageList; }

    // When the next search is done, its entry for the file at `path` (the
    // first, for a file of several icons) is selected and shown instead of
    // the first entry, as a click on it in the result list shows it: the
    // picture, the grid page with the entry marked, the media entry
    // selected but not played. A path the search does not list changes
    // nothing. Used once.
    void ShowFileAfterSearch(std::string path) { m_fileAfterSearch = std::move(path); }

    // The search's icon counter (ExtractIconCount when empty).
    void SetIconCounter(std::function<int(const std::string&)> counter) { m_iconCounter = std::move(counter); }
    // Stops a running search and waits for its worker.
    void StopSearch();
    // Ends the dialog: the panel's window-destruction steps, then the base.
    void done(int result) override;

signals:
    // A message arrived and was handled (tests and other windows watch it).
    void messageHandled(unsigned msg, quintptr wParam, qintptr lParam);

protected:
    void customEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The Menu key and Shift+F10 open the context menu at the selected entry.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void FillDriveBox();
    void PlacePanel();
    void CreateViewer();
    void OnDestroy();
    void OnSearchBatch(peekar::SearchBatchEvent& batch);
    // Shows entry 0 of the list, or clears the viewer when the list is empty.
    void ShowFirstEntry();
    // The entry of m_fileAfterSearch in the result list, or -1; forgets it.
    int TakeEntryOfFileAfterSearch();
    // Shows entry `index` with the viewer call of the kind's decoder.
    void ShowPicture(int index, std::atomic<int>* done);
    void OnResultDblClk();
    void OnNext();
    void OnPrevious();
    void OnSpeedMoved(int position);
    void StartSlideshow();
    void StopSlideshow();
    void CloseMedia();

    // What media playback reads and changes of the panel.
    int Kind() const override { return m_kind; }
    peekar::MciDeviceId MciDevice() const override { return m_mciDevice; }
    void SetMciDevice(peekar::MciDeviceId id) override { m_mciDevice = id; }
    int Running() const override { return m_running.load(); }
    void SetRunning(int running) override { m_running.store(running); }
    int ResultSelection() const override;
    int ResultCount() const override;
    std::string ResultPath(int index) const override;
    void SelectResult(int index) override;
    void PostPlaySelected() override;
    void PostShowEnded() override;
    void ShowMediaError(const std::string& text) override;
    void NoteVideoWithoutSound() override;
    QWidget* PanelWindow() override { return this; }

    peekar::AppSettings& m_settings;

    // members in the dialog's order
    CDriveComboBox* m_driveBox = nullptr;
    CFolderListBox* m_folderList = nullptr;
    peekar::CImageList m_imageList;
    CFileListBox* m_resultList = nullptr;
    CSearchStatusDlg* m_pStatusDlg = nullptr;
    std::atomic<int> m_abortSearch{0};
    std::vector<unsigned int> m_iconIndexes;
    int m_kind = 0;
    std::string m_fileAfterSearch;  // see ShowFileAfterSearch
    std::atomic<int> m_delay{200};
    std::atomic<int> m_stopShow{0};
    int m_delayMax = 1000;
    std::atomic<int> m_running{0};
    std::atomic<int> m_viewerDone{0};
    std::atomic<int> m_viewerGivenDone{0};
    int m_fullPath = 0;
    peekar::MciDeviceId m_mciDevice = 0;
    QIcon m_hIcon;

    // the dialog's other controls
    QPushButton* m_searchButton = nullptr;
    QLabel* m_fileCount = nullptr;
    QListWidget* m_kindList = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_prevButton = nullptr;
    QPushButton* m_skipButton = nullptr;
    QSlider* m_speed = nullptr;
    // While a search runs: shows the entries found so far, at most every 100 ms.
    QTimer* m_listRefresh = nullptr;

    std::unique_ptr<peekar::ResultListAccess> m_resultAccess;
    std::thread m_searchThread;
    std::thread m_slideshowThread;
    peekar::CMediaPlayback m_playback{*this};
    int m_listingMode = 0;
    std::function<int(const std::string&)> m_iconCounter;
    bool m_destroyed = false;
    // The viewer's maximised or full-screen state when the panel was minimised.
    Qt::WindowStates m_viewerState;
};
