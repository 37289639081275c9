// CViewWnd: the viewer window beside the panel. It shows the panel's result
// list as an icon grid (icons, cursors, media files) or one picture at a time
// (BMP, JPEG, GIF), through one client-sized back buffer that every paint
// copies to the screen. The panel creates it, drives it by direct calls and
// destroys it; the viewer answers through posted panel messages.
#pragma once

#include <QImage>
#include <QMargins>
#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/app_settings.h"
#include "model/file_kind.h"
#include "codecs/gif_canvas.h"
#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "files/icon_extract.h"
#include "codecs/raster.h"
#include "viewer/grid_geometry.h"
#include "viewer/panel_post.h"
#include "viewer/picture_decoders.h"
#include "viewer/picture_loader.h"
#include "viewer/result_list.h"

class QAbstractScrollArea;
class QAction;
class QMenu;
class QPainter;
class QScrollBar;

// Paths of the last icon and BMP file saved; their folders open the save dialogs.
extern std::string g_lastIconPath;
extern std::string g_lastBmpPath;

class CViewWnd : public QMainWindow {
    Q_OBJECT
public:
    // Menu command ids of the viewer's menu.
    enum Command : int {
        IdCopy = 57634,
        IdExtractIcon = 32771,
        IdAllFrames = 32781,
        IdConvertBmp = 32782,
        IdWallpaper = 32783,
        IdNoWallpaper = 32784,
        IdOptions = 32775,
        IdHelp = 57670,
        IdVersion = 32773,
    };

    // Scroll codes of the window's scroll bars.
    enum ScrollCode : int {
        SbLineUp = 0,
        SbLineDown = 1,
        SbPageUp = 2,
        SbPageDown = 3,
        SbThumbPosition = 4,
        SbThumbTrack = 5,
        SbTop = 6,
        SbBottom = 7,
        SbEndScroll = 8,
    };

    explicit CViewWnd(peekar::AppSettings& settings, QWidget* parent = nullptr);
    ~CViewWnd() override;

    // Places the window on rect, its outer rectangle with the window
    // manager's frame, and shows it. The panel calls this once.
    void Create(const QRect& windowRect);
    // The outer rectangle, frame included: what the settings store.
    QRect WindowRect() const { return frameGeometry(); }

    // --- the panel's calls ---
    void Attach(peekar::ResultList* resultList, const std::vector<unsigned int>* iconIndexes,
                QWidget* panel);
    void SetPanelPoster(peekar::PanelPoster poster);
    void SetKind(int kind);
    void SetSpeed(unsigned int ms);
    void ShowFrom(int first);
    bool GetVisibleRange(int& first, int& last) const;
    void GetGridSize(int& rows, int& columns) const;
    // Moves the selection mark to the list's selection and sets the title.
    void DrawSelection();
    // The picture is decoded on the loader's worker and handed to the
    // screen when it is ready (at once when it was decoded ahead). 0 when
    // index is past the list (nothing to load), else 1; ShowResult() tells
    // the outcome once the picture or its fault line is on screen.
    int ShowBitmap(int index, int fitToPicture, std::atomic<int>* doneFlag);
    int ShowJpeg(int index, int fitToPicture, std::atomic<int>* doneFlag);
    int ShowGif(int index, std::atomic<int>* doneFlag, int fitToPicture);
    int ShowImage(int index, int fitToPicture, std::atomic<int>* doneFlag);
    // Called each time the picture asked for last (or the line that says
    // why it cannot be shown, or the empty view past the list) is on screen.
    void SetShownNotifier(std::function<void()> notify) { m_onShown = std::move(notify); }
    // The result list changed (new search, deletion): pictures decoded
    // ahead for its old entries are dropped.
    void DropNeighbours();
    // Starts decoding `path`, the first entry of a search still running,
    // ahead of its Show call. Any thread may call it (the search worker
    // does); the viewer takes the decode over on its own thread.
    void DecodeFirstAhead(const std::string& path, peekar::PictureDecoder decoder);
    // Hides both scroll bars (positions kept).
    void HideScrollBars();
    // Minimising and restoring the panel take the viewer along; the restore
    // brings back `state` (maximised or full screen) with the window.
    void MinimiseWithPanel();
    void RestoreWithPanel(Qt::WindowStates state);
    // Lets a close request through: the panel is tearing down.
    void AllowClose() { m_allowClose = true; }

    // --- handlers (the window's messages) ---
    void OnScroll(Qt::Orientation bar, int code, int thumbPos);
    void OnTimer(int timerId);
    void OnLButtonDown(QPoint point);
    void OnLButtonDblClk(QPoint point);
    void OnKeyDown(int key);
    // Drags the entry out once the pointer has moved 5 pixels with the left button held.
    void OnMouseMove(QPoint point, bool leftHeld);
    void OnCommand(int id);
    bool IsCommandEnabled(int id) const;

    // --- geometry and state the panel and the tests read ---
    QSize ClientSize() const;
    // The client area widget (the scroll area's viewport).
    QWidget* Client() const;
    // Resizes the window so that its client area is width x height.
    void ResizeClient(int width, int height);
    int CellAt(QPoint point) const;
    QPoint CellOrigin(int cell) const;
    int ShownKind() const { return m_shownKind; }
    int MarkCell() const { return m_markCell; }
    QRect Extent() const { return m_extent; }
    // Why the last picture loaded cannot be shown (None when it is shown).
    peekar::PictureFault ShownFault() const { return m_pictureFault; }
    int ScrollNeeds() const { return m_scrollNeeds; }
    int ScrollPos(Qt::Orientation bar) const;
    bool ScrollBarShown(Qt::Orientation bar) const;
    int TimerId() const { return m_timerId; }
    int TimerPeriod() const { return m_timerPeriod; }
    int FrameIndex() const { return m_frameIndex; }
    std::size_t AnimatedCursorCount() const { return m_aniIcons.size(); }
    // The last frame step of animated cursor i, learnt when a step past it
    // failed to draw; 0 while it is not yet known.
    int AnimatedCursorLastStep(std::size_t i) const {
        return i < m_aniLastStep.size() ? m_aniLastStep[i] : 0;
    }
    // The packed DIB of the shown picture (the first frame of a GIF), made
    // when asked for where the decoder gave none; empty when none is shown.
    peekar::PackedDib StoredDib() const;
    // The outcome of the last Show call (1 shown, 0 not: the Show calls'
    // results), once PictureLoading() is false.
    int ShowResult() const { return m_showResult; }
    // A picture asked for is being decoded or waits for its paint.
    bool PictureLoading() const { return m_pending.active || m_presentPending; }
    // A picture asked for is being decoded (not yet handed to the screen).
    bool PictureDecoding() const { return m_pending.active; }
    // The entries next to the shown one that are held decoded (and, with
    // onTheWay, those still being decoded ahead), ascending.
    std::vector<int> NeighbourIndexes(bool onTheWay = false) const;
    // Decodes started for pictures to show (not for neighbours), in order.
    const std::vector<int>& ShowDecodes() const { return m_showDecodes; }
    QImage BackBufferImage() const;
    QAction* CommandAction(int id) const;
    std::uint32_t WindowColour() const { return m_windowColour; }

    // --- hooks for tests and for platforms that differ ---
    void SetPaletteScreen(bool on) { m_dc.paletteScreen = on; }
    void SetPictureDecoders(const peekar::PictureDecoders& decoders) { m_decoders = decoders; }
    // Bytes of memory the system can still give (MemAvailable by default).
    void SetMemoryProbe(std::function<std::uint64_t()> probe) { m_memoryProbe = std::move(probe); }
    void SetShellOpen(std::function<void(const std::string&)> open) { m_shellOpen = std::move(open); }
    void SetCommandHandler(int id, std::function<void()> handler);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    class ClientArea;
    friend class ClientArea;

    // Called by the client area.
    void PaintClient(QPainter& painter);
    void ClientResized();
    // The window manager's frame around the window; empty until it is known.
    QMargins FrameMargins() const;
    // Fits the outer rectangle to m_placement with the frame known so far.
    void ApplyPlacement();

    // window
    void CreateMenu();
    void LoadTypeIcons();
    void UpdateCommandStates();
    void Post(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    void PostSelfCommand(int id);
    void ShellOpen(const std::string& path);
    void SetTitle(const std::string& text);
    static std::string UpperExtension(const std::string& path);
    QScrollBar* Bar(Qt::Orientation bar) const;
    void SetScrollPos(Qt::Orientation bar, int pos);
    void ShowBar(Qt::Orientation bar, bool show);
    void BarMoved(Qt::Orientation bar);
    int ScrollTarget(Qt::Orientation bar, int code, int thumbPos) const;
    void InvalidateAll();
    int EntryCount() const;
    std::string EntryText(int index) const;
    int EntryIconIndex(int index) const;
    // loading (view_loading.cpp)
    int ShowPicture(peekar::PictureDecoder decoder, int index, int fitToPicture,
                    std::atomic<int>* doneFlag);
    // No entry to show: no picture, no title but the program's name.
    void ShowNoEntry();
    peekar::LoadJob MakeJob(int index, const std::string& path, peekar::PictureDecoder decoder) const;
    void OnDecoded(peekar::PictureLoader::Ticket ticket, std::shared_ptr<peekar::DecodedPicture> picture);
    // Hands a decoded picture to the screen; the paint that shows it
    // finishes the step (FinishPresent).
    void Present(peekar::DecodedPicture&& picture);
    void FinishPresent();
    // The shown picture, taken out of the window's members.
    peekar::DecodedPicture TakeShown();
    void ReleaseShown();
    void CancelPending();
    void StartNeighbours();
    std::uint64_t ShownBytes() const;
    std::uint64_t HeldBytes() const;
    bool MemoryShort(std::uint64_t need) const;
    void DrawFaultLine();
    void GrowToPicture(int width, int height, int fit);
    int FitScrollBars(int kind, int width, int height, int clientWidth, int clientHeight,
                      bool apply);
    bool EnsureBackBuffer();
    void ReleaseBackBuffer();
    void ApplyScrollSetup();

    // commands (viewer_commands.cpp)
    bool RunCommand(int id);
    int SelectedIndex() const;
    void OnCopy();
    void OnExtractIcon();
    void OnAllFrames();
    void OnConvertBmp();
    void OnWallpaper();
    void OnOptions();

    // grid
    peekar::GridGeometry Geometry() const;
    int DrawGrid(int first, bool fixedIcon);
    bool UpdateSelection();
    void DrawMark(QPainter& painter) const;
    bool IsGridKind() const;

    // animation
    void StartViewerTimer(int ms);
    void KillViewerTimer();
    void AddAnimatedCursor(peekar::IconPtr icon, int cell);
    void FreeAnimatedCursors();
    void StepAnimatedCursors();
    void DrawPicture();
    void DrawGifFrame();
    void FreeGifFrames();
    void StoreDone(std::atomic<int>* flag);

    peekar::AppSettings& m_settings;
    QAbstractScrollArea* m_area = nullptr;
    QMenu* m_menu = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_commandHandlers;

    int m_markCell = -1;
    int m_cellWidth = peekar::kIconSize;
    int m_cellHeight = peekar::kIconSize;
    int m_gapX = 10;
    int m_gapY = 10;
    int m_shownKind = -1;
    int m_firstIndex = 0;
    int m_lastIndex = 0;
    bool m_redrawPending = false;
    unsigned int m_speed = 100;
    unsigned int m_timerInterval = 100;
    peekar::Raster m_backBuffer;
    peekar::ResultList* m_pResultList = nullptr;
    const std::vector<unsigned int>* m_pIconIndexes = nullptr;
    QWidget* m_pPanel = nullptr;
    peekar::Raster m_picture;
    peekar::Palette m_palette;
    bool m_scrollSetupPending = true;
    QRect m_extent;  // (0, 0, width, height); empty when nothing is loaded
    // Set when the picture last loaded cannot be shown: the client then
    // shows only the line that says why.
    peekar::PictureFault m_pictureFault = peekar::PictureFault::None;
    int m_scrollNeeds = 0;
    int m_scrollTargetV = 0;
    int m_scrollTargetH = 0;
    peekar::PackedDib m_storedDib;
    int m_timerId = 0;
    int m_timerPeriod = 0;
    std::vector<peekar::IconPtr> m_aniIcons;
    std::vector<int> m_aniLastStep;
    std::vector<int> m_aniStep;
    std::vector<int> m_aniCell;
    std::vector<peekar::Raster> m_frameBitmaps;
    std::vector<peekar::Palette> m_framePalettes;
    std::vector<peekar::FrameRect> m_frameRects;
    std::vector<std::uint32_t> m_frameDelays;
    std::vector<peekar::GifFrameControl> m_frameControls;
    // The animation composed so far, the size of m_extent; the back buffer
    // shows its visible part.
    peekar::GifCanvas m_canvas;
    std::atomic<int>* m_pDoneFlag = nullptr;
    int m_frameIndex = 0;
    const peekar::Palette* m_pFramePalette = nullptr;
    QPoint m_pressPoint;

    // The program's own icon picture, drawn for media types without an icon,
    // and the media types' shell icons.
    QImage m_appIcon;
    // The file type's icon of each media kind, by kind (null: none).
    std::vector<peekar::IconPtr> m_typeIcons;

    std::uint32_t m_windowColour = 0xFFFFFFFFu;
    peekar::DeviceContext m_dc;
    peekar::PictureDecoders m_decoders;
    std::function<std::uint64_t()> m_memoryProbe;
    std::unique_ptr<peekar::PictureLoader> m_loader;
    // The picture asked for and not yet handed to the screen.
    struct PendingShow {
        bool active = false;
        peekar::PictureLoader::Ticket ticket = 0;
        int index = -1;
        std::string path;
        peekar::PictureDecoder decoder = peekar::PictureDecoder::None;
        int fit = 0;
        std::atomic<int>* done = nullptr;
    };
    PendingShow m_pending;
    // The entry whose picture (or fault line) the window holds.
    int m_shownIndex = -1;
    std::string m_shownPath;
    peekar::PictureDecoder m_shownDecoder = peekar::PictureDecoder::None;
    // Entries next to the shown one, decoded ahead or on the way.
    struct Neighbour {
        peekar::PictureLoader::Ticket ticket = 0;
        int index = -1;
        std::string path;
        peekar::PictureDecoder decoder = peekar::PictureDecoder::None;
        std::shared_ptr<peekar::DecodedPicture> picture;
    };
    std::vector<Neighbour> m_neighbours;
    // DecodeFirstAhead's decode until the viewer's thread takes it into
    // m_neighbours (as entry 0); guarded by m_earlyMutex.
    std::mutex m_earlyMutex;
    Neighbour m_early;
    void AdoptEarly();
    bool m_decodeAhead = true;
    // Set from a hand-over until the paint that shows it.
    bool m_presentPending = false;
    std::string m_presentTitle;
    std::function<void()> m_onShown;
    int m_showResult = 0;
    std::vector<int> m_showDecodes;
    peekar::PanelPoster m_post;
    std::function<void(const std::string&)> m_shellOpen;
    bool m_allowClose = false;
    // Minimised along with the panel, until the window manager confirms it.
    bool m_followingPanel = false;
    // The outer rectangle asked for at creation, kept until the window
    // manager's frame is known and the window has been fitted to it.
    QRect m_placement;
    QMargins m_placedMargins;
    bool m_scrollSetupQueued = false;
    bool m_settingScroll = false;
};
