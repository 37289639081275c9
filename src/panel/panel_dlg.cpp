/*
 * Runs the main window: the user picks a drive, a folder and a file kind, a search thread fills
 * the result list, and the selected entry is shown in a separate viewer window. Worker threads and
 * the panel's own handlers post messages, which customEvent unpacks and OnMessage hands to the
 * handlers on the user-interface thread. The slideshow thread moves the selection, posts a request
 * to show it, then waits on an event and flags shared through globals and atomics. A search goes
 * from OnSearch through batches to OnSearchDone. OnDestroy joins both threads before it deletes
 * the viewer they may use.
 */
#include "panel/panel_dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "model/file_kind.h"
#include "panel/kind_list.h"
#include "panel/list_item_delegate.h"
#include "model/native_path.h"
#include "model/path_helpers.h"
#include "media/mci_device.h"
#include "panel/about_dlg.h"
#include "transfer/clipboard_drag.h"
#include "panel/dialog_units.h"
#include "panel/drive_combo_box.h"
#include "panel/file_delete.h"
#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/message_box.h"
#include "panel/panel_messages.h"
#include "panel/search_status_dlg.h"
#include "panel/search_worker.h"
#include "panel/viewer_link.h"
#include "panel/window_placement.h"
#include "platform/drive_types.h"

using namespace peekar;

// Created by CreateViewer, deleted and nulled by OnDestroy. Handlers test it because messages can
// still be delivered after the viewer is gone.
CViewWnd* g_viewWnd = nullptr;
// FillDriveBox appends one root for each drive it adds to the box, so OnDriveChanged can use the
// box's selection as an index here. The two must be filled together.
std::vector<std::string> g_driveRoots;
int g_firstFixedDrive = -1;
// The slideshow worker resets this before it asks for an entry and then waits on it; the viewer's
// shown notifier, ShowSelection or StopSlideshow sets it. It exists from the end of OnInitDialog
// until OnDestroy, hence the null tests around its uses.
std::unique_ptr<ManualResetEvent> g_displayDone;
// There is one request, refilled by StartSlideshow after the previous thread is joined. The worker
// runs on its own copy.
SlideshowRequest g_slideshowRequest;

namespace {

std::atomic<CPanelDlg*> g_panel{nullptr};

// A static inside the function is built at first use, so it can be set before any other
// initialisation has run. While it is empty, FillDriveBox falls back to ListDrives.
std::function<std::vector<DriveEntry>()>& DriveLister() {
    static std::function<std::vector<DriveEntry>()> lister;
    return lister;
}

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The name is what control() searches for: id 1001 becomes "ctl1001".
void Name(QWidget* w, int id) {
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    w->setProperty("controlId", id);
}

// The mount point holding `path` (longest match by whole components); -1 if none.
int DriveHolding(const std::string& path) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < g_driveRoots.size(); ++i) {
        const std::string& root = g_driveRoots[i];
        // The character after the root must be a slash: "/media/usb" holds "/media/usb/a" but not
        // "/media/usb2/a". The root "/" is tested apart, because its own slash is the separator
        // and the next character is already a name.
        const bool holds = path == root || root == "/" ||
                           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
        // With roots "/" and "/media/usb", the path "/media/usb/a" matches both, and length 10
        // beats length 1. Of two equal roots the earlier one stays.
        if (holds && (best < 0 || root.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = root.size();
        }
    }
    return best;
}

}  // namespace

namespace peekar {
void PostPanelMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    PostMessageTo(g_panel.load(), msg, wParam, lParam);
}
}  // namespace peekar

// OnInitDialog reads the drives from the panel's constructor, so a replacement must be set before
// the panel is made.
void SetDriveLister(std::function<std::vector<DriveEntry>()> lister) { DriveLister() = std::move(lister); }

// The resources live in a static library: register them before use.
static void InitPanelResources() { Q_INIT_RESOURCE(resources); }

// The order counts. The resources are registered before a picture is loaded, and g_panel is stored
// before the controls are built, so that PostPanelMessage finds the panel during initialisation.
// OnInitDialog then fills the controls that BuildControls made.
CPanelDlg::CPanelDlg(AppSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings) {
    InitPanelResources();
    m_hIcon = QIcon(QPixmap(QString::fromLatin1(kIcon128)));
    setWindowTitle(QStringLiteral("Peekar"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The panel is shown while it initialises, before the application runs
    // it: it is modal from the start, so that running it finds it modal, and
    // window-modal without a parent, so that the viewer stays usable.
    setWindowModality(Qt::WindowModal);
    g_panel.store(this);
    BuildControls();
    OnInitDialog();
}

// Cleans up a panel destroyed without passing through done(). After done() the m_destroyed flag
// makes this second OnDestroy return at once.
CPanelDlg::~CPanelDlg() {
    OnDestroy();
    CPanelDlg* self = this;
    // Clears the pointer only if it still names this panel, so a panel created later keeps its
    // registration.
    g_panel.compare_exchange_strong(self, nullptr);
}

QWidget* CPanelDlg::control(int id) const {
    return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id), Qt::FindDirectChildrenOnly);
}

void CPanelDlg::BuildControls() {
    // The font comes first because the dialog units, and with them the positions and sizes below,
    // are computed from it.
    setFont(DialogFont(font()));
    const DialogUnits du(font());
    setFixedSize(du.X(157), du.Y(200));

    m_searchButton = new QPushButton(QStringLiteral("検索開始"), this);
    Name(m_searchButton, PanelId::Search);
    m_searchButton->setGeometry(du.Rect(7, 66, 69, 12));
    // In a QDialog an auto-default button can be pressed by Enter in another control; turning it
    // off keeps Enter from starting a search.
    m_searchButton->setAutoDefault(false);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { OnCommand(PanelId::Search); });

    m_fileCount = new QLabel(this);
    Name(m_fileCount, PanelId::FileCount);
    m_fileCount->setGeometry(du.Rect(89, 67, 61, 9));

    auto* kindLabel = new QLabel(QStringLiteral("ファイルの種類"), this);
    kindLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    kindLabel->setGeometry(du.Rect(91, 7, 59, 9));

    m_kindList = new QListWidget(this);
    Name(m_kindList, PanelId::KindList);
    m_kindList->setGeometry(du.Rect(91, 20, 59, 46));
    m_kindList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_kindList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_kindList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_kindList->setItemDelegate(new FocusMarkDelegate(m_kindList));

    // Buttons made here start disabled, since the list is still empty; UpdateButtons enables them
    // later. The click handler copies the id, because it outlives this call, and sends it to
    // OnCommand.
    auto button = [&](const QString& text, int id, QRect r) {
        auto* b = new QPushButton(text, this);
        Name(b, id);
        b->setGeometry(r);
        b->setEnabled(false);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        return b;
    };
    m_nextButton = button(QStringLiteral("次へ"), PanelId::Next, du.Rect(5, 150, 45, 11));
    m_prevButton = button(QStringLiteral("前へ"), PanelId::Previous, du.Rect(55, 150, 45, 11));
    m_skipButton = button(QStringLiteral("スキップ"), PanelId::Skip, du.Rect(105, 150, 45, 11));

    auto label = [&](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setGeometry(r);
        return l;
    };
    label(QStringLiteral("再生速度"), du.Rect(5, 165, 56, 9));
    m_speed = new QSlider(Qt::Horizontal, this);
    Name(m_speed, PanelId::Speed);
    m_speed->setGeometry(du.Rect(5, 174, 143, 10));
    m_speed->setTickPosition(QSlider::NoTicks);
    label(QStringLiteral("遅い"), du.Rect(5, 188, 24, 9));
    label(QStringLiteral("速い"), du.Rect(127, 189, 21, 8));

    m_listRefresh = new QTimer(this);
    // A single-shot timer that OnSearchBatch starts when it is idle. Batches arriving within the
    // same 100 ms share one redraw and one count update.
    m_listRefresh->setSingleShot(true);
    m_listRefresh->setInterval(100);
    connect(m_listRefresh, &QTimer::timeout, this, [this] {
        m_resultList->ShowAdded();
        ShowFileCount();
    });

    // The three owner-drawn lists take the places of the hidden placeholders
    // 1001, 1000 and 1020.
    m_driveBox = new CDriveComboBox(this);
    m_folderList = new CFolderListBox(this);
    m_resultList = new CFileListBox(this);
}

void CPanelDlg::OnInitDialog() {
    const DialogUnits du(font());
    // 2-3: the about item lives in the context menu; the window icon.
    setWindowIcon(m_hIcon);
    // 4
    if (m_settings.TopMost == 1) OnSetTopMost(1);
    // 5
    m_imageList.Create(QString::fromLatin1(kBitmap131), 16, QColor(255, 0, 255));
    m_imageList.SetBkColor(palette().color(QPalette::Base));
    // 6
    m_driveBox->Create(du.Rect(7, 7, 77, 68), PanelId::DriveBox, WM_DRIVECHANGED);
    Name(m_driveBox, PanelId::DriveBox);
    m_driveBox->SetImageList(&m_imageList, 4);
    // Must come before the folder list is filled, which falls back to the g_firstFixedDrive and
    // g_driveRoots set here.
    FillDriveBox();
    // 7
    m_folderList->Create(du.Rect(7, 22, 77, 43), PanelId::FolderList,
                         m_imageList.GetImageCount() > 0 ? m_imageList.height() : 16);
    m_folderList->setObjectName(QStringLiteral("folderList"));
    m_folderList->SetImageList(&m_imageList, 2);
    // The folder of the last search is preferred, then the first fixed drive. With neither, no
    // folder is shown, and OnSearch handles the empty folder name.
    if (!m_settings.LastAccessPath.empty())
        m_folderList->ShowFolder(m_settings.LastAccessPath, false);
    else if (g_firstFixedDrive >= 0)
        m_folderList->ShowFolder(g_driveRoots[static_cast<std::size_t>(g_firstFixedDrive)], false);
    // 8
    m_resultList->Create(du.Rect(7, 82, 143, 61), PanelId::ResultList, true);
    Name(m_resultList, PanelId::ResultList);
    // Both signals become the command and code that a posted WM_COMMAND carries, so a click and a
    // slideshow step reach ShowSelection the same way.
    connect(m_resultList, &CFileListBox::selChange, this,
            [this] { OnCommand(PanelId::ResultList, static_cast<int>(LBN_SELCHANGE)); });
    connect(m_resultList, &CFileListBox::dblClk, this,
            [this] { OnCommand(PanelId::ResultList, static_cast<int>(LBN_DBLCLK)); });
    // 9
    FillKindList(m_kindList);
    m_kindList->setCurrentRow(0);
    // 10
    PlacePanel();
    // 11
    CreateViewer();
    // 12
    m_speed->setRange(0, m_delayMax);
    // The slider shows speed but the program keeps a delay, so the value is mirrored: the right
    // end means delay 0.
    m_speed->setValue(m_delayMax - m_delay.load());
    m_speed->setPageStep(m_delayMax / 10);
    // Connected after the range and value are set, so that setting them up does not run
    // OnSpeedMoved. The viewer is given the starting delay on the next line instead.
    connect(m_speed, &QSlider::valueChanged, this, &CPanelDlg::OnSpeedMoved);
    if (g_viewWnd) g_viewWnd->SetSpeed(static_cast<unsigned>(m_delay.load()));
    // 13
    m_resultList->setToolTip(QStringLiteral("ダブルクリックでファイル名をクリップボードにコピー"));
    // 14
    g_displayDone = std::make_unique<ManualResetEvent>(true);
    // 15
    OnSetFullPath(static_cast<std::uintptr_t>(m_settings.MainListFullPath));
}

// Rebuilds the roots and chooses the starting drive: the one holding the last folder searched,
// else the first fixed drive, else -1 for no selection.
void CPanelDlg::FillDriveBox() {
    g_driveRoots.clear();
    g_firstFixedDrive = -1;
    const std::vector<DriveEntry> drives = DriveLister() ? DriveLister()() : ListDrives();
    for (const DriveEntry& d : drives) {
        // A type outside the range from removable to RAM disk is left out of both the box and
        // g_driveRoots, so the two stay in step.
        if (d.type < kDriveRemovable || d.type > kDriveRamDisk) continue;
        g_driveRoots.push_back(d.root);
        const int index = m_driveBox->AddDrive(d.root, static_cast<unsigned>(d.type));
        if (d.type == kDriveFixed && g_firstFixedDrive < 0) g_firstFixedDrive = index;
    }
    int wanted = -1;
    if (!m_settings.LastAccessPath.empty()) wanted = DriveHolding(m_settings.LastAccessPath);
    if (wanted < 0) wanted = g_firstFixedDrive;
    m_driveBox->SetCurSel(wanted);
}

void CPanelDlg::PlacePanel() {
    const QRect screen = ScreenRect();
    const WindowCorner corner = PlacePanelCorner(m_settings.CLeft, m_settings.CTop, screen.width(), screen.height());
    // A top-level window's move() places the outer corner, frame included.
    move(corner.x, corner.y);
    // The panel becomes visible in the middle of OnInitDialog, after its position is set. The
    // viewer and the slider are set up with it already on screen.
    show();
}

void CPanelDlg::CreateViewer() {
    const QRect screen = ScreenRect();
    const WindowRect stored{m_settings.VLeft, m_settings.VTop, m_settings.VRight, m_settings.VBottom};
    const WindowRect r = PlaceViewerRect(stored, screen.width(), screen.height());
    // The rectangle actually used is written back, so the settings hold the adjusted place and not
    // the stored one.
    m_settings.VLeft = r.left;
    m_settings.VTop = r.top;
    m_settings.VRight = r.right;
    m_settings.VBottom = r.bottom;

    // Without a parent the viewer is a window of its own and Qt does not delete it with the panel.
    // OnDestroy has to do that.
    g_viewWnd = new CViewWnd(m_settings, nullptr);
    g_viewWnd->Create(QRect(r.left, r.top, r.width(), r.height()));
    // Kept in a member because the viewer is handed a plain pointer to it; the object has to stay
    // alive as long as the viewer may use it.
    m_resultAccess = std::make_unique<ResultListAccess>(*m_resultList);
    g_viewWnd->Attach(m_resultAccess.get(), &m_iconIndexes, this);
    // Looks the event up at the time of the call, as it does not exist yet at this point of
    // OnInitDialog and is gone after OnDestroy.
    g_viewWnd->SetShownNotifier([] {
        if (g_displayDone) g_displayDone->Set();
    });
    // Posting lets the handler run later from the event loop instead of inside the viewer's own
    // call.
    g_viewWnd->SetPanelPoster([this](unsigned msg, std::intptr_t w, std::intptr_t l) {
        PostMessageTo(this, msg, static_cast<std::uintptr_t>(w), l);
    });
    g_viewWnd->HideScrollBars();
    UpdateButtons();
}

// Accepting, rejecting and closing a visible QDialog end up here, so the threads are stopped and
// the position is saved before the dialog hides.
void CPanelDlg::done(int result) {
    OnDestroy();
    QDialog::done(result);
}

void CPanelDlg::OnDestroy() {
    if (m_destroyed) return;
    // Set before anything is torn down: it makes a second call return, and it keeps later
    // WM_PLAYSELECTED and media notices from starting work on a closed panel.
    m_destroyed = true;
    // The threads go first. The search may call into the viewer through onFirstFile, and the
    // slideshow uses the panel and g_displayDone, so both must have ended before those are
    // released below.
    StopSearch();
    StopSlideshow();
    CloseMedia();
    if (g_viewWnd != nullptr) {
        g_viewWnd->AllowClose();
        delete g_viewWnd;
        g_viewWnd = nullptr;
    }
    // A minimised window's position is not the place the user chose, so the earlier settings are
    // kept.
    if (!isMinimized()) {
        m_settings.CLeft = pos().x();
        m_settings.CTop = pos().y();
    }
    g_displayDone.reset();
}

// ---------------------------------------------------------------- messages

void CPanelDlg::customEvent(QEvent* event) {
    // Qt delivers a posted event on the thread the panel belongs to, whichever thread posted it.
    // That lets workers cause changes to widgets without touching them.
    if (event->type() == PanelMessage::EventType()) {
        const auto* m = static_cast<PanelMessage*>(event);
        OnMessage(m->msg(), m->wParam(), m->lParam());
        return;
    }
    if (event->type() == SearchBatchEvent::EventType()) {
        OnSearchBatch(*static_cast<SearchBatchEvent*>(event));
        return;
    }
    if (event->type() == MciNotifyEvent::eventType()) {
        const auto* notice = static_cast<MciNotifyEvent*>(event);
        // The handler gets the low 16 bits of the device id and is skipped once the panel is torn
        // down. The signal below is emitted in both cases, with the whole id.
        if (!m_destroyed) OnMciNotify(notice->code(), notice->deviceId() & 0xFFFF);
        emit messageHandled(MM_MCINOTIFY, static_cast<quintptr>(notice->code()), notice->deviceId());
        return;
    }
    QDialog::customEvent(event);
}

void CPanelDlg::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
    case WM_DRIVECHANGED: OnDriveChanged(); break;
    case WM_SEARCHDONE: OnSearchDone(); break;
    case WM_PAGEDRAWN: UpdateButtons(); break;
    case WM_SHOWENDED:
        // Cleared before UpdateButtons, which reads it to decide which buttons are usable. The
        // slideshow worker posts this message as its last step.
        m_running.store(0);
        UpdateButtons();
        break;
    case WM_SETTOPMOST: OnSetTopMost(wParam); break;
    case WM_SETFULLPATH: OnSetFullPath(wParam); break;
    case WM_MOVESELECTION: OnMoveSelection(wParam); break;
    case WM_PLAYSELECTED:
        if (!m_destroyed) PlaySelected();
        break;
    // The low 16 bits are the control or menu id and the next 16 the notification code. The
    // slideshow worker packs LBN_SELCHANGE shifted left by 16 together with PanelId::ResultList in
    // this way.
    case WM_COMMAND: OnCommand(static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF)); break;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<unsigned>(wParam)); break;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<unsigned>(wParam), QPoint(PointParamX(lParam), PointParamY(lParam)));
        break;
    default: break;
    }
    // Emitted after the handler has finished, and for unknown messages too, so a listener sees the
    // state the message left behind.
    emit messageHandled(msg, wParam, lParam);
}

void CPanelDlg::OnDriveChanged() {
    const int sel = m_driveBox->GetCurSel();
    // The selection is -1 when nothing is chosen, and it has to be a valid index before it is used
    // on g_driveRoots.
    if (sel < 0 || static_cast<std::size_t>(sel) >= g_driveRoots.size()) return;
    m_folderList->ShowFolder(g_driveRoots[static_cast<std::size_t>(sel)], false);
}

void CPanelDlg::OnSetTopMost(std::uintptr_t on) {
    const bool top = on == 1;
    Qt::WindowFlags flags = windowFlags();
    // Leaves the native window alone when the flag already has the wanted value.
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == top) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, top);
    // QWidget::setWindowFlags would re-create the native window, hiding the
    // panel on the way, and hiding a running modal dialog ends its loop (and
    // so the program). The widget takes the flag as it is; the native window
    // is told in place, which on X11 asks the window manager to add or remove
    // _NET_WM_STATE_ABOVE: the stacking changes at once, the place stays.
    overrideWindowFlags(flags);
    // Before the native window exists there is no handle; it then takes the flags stored by the
    // line above when it is created.
    if (QWindow* native = windowHandle()) native->setFlags(flags);
}

void CPanelDlg::OnSetFullPath(std::uintptr_t on) {
    // Any non-zero value becomes 1, so the member holds 0 or 1.
    m_fullPath = on != 0 ? 1 : 0;
    m_resultList->SetFullPath(m_fullPath != 0);
}

// The common end of button clicks, list notifications, menu choices and posted WM_COMMAND
// messages. The code matters only for the result list, where it tells a selection change from a
// double click.
void CPanelDlg::OnCommand(int id, int code) {
    switch (id) {
    case PanelId::Search: OnSearch(); break;
    case PanelId::Next: OnNext(); break;
    case PanelId::Previous: OnPrevious(); break;
    case PanelId::Skip:
        if (KindGroupOf(m_kind) == KindGroup::Media) StopPlayback(1);
        break;
    case PanelId::ResultList:
        if (code == static_cast<int>(LBN_SELCHANGE)) ShowSelection();
        if (code == static_cast<int>(LBN_DBLCLK)) OnResultDblClk();
        break;
    case ID_TOPMOST:
        // The setting flips at once, so the next context menu shows the right check mark. The
        // window itself changes when the posted message is handled.
        m_settings.TopMost = m_settings.TopMost == 0 ? 1 : 0;
        PostMessageTo(this, WM_SETTOPMOST, static_cast<std::uintptr_t>(m_settings.TopMost), 0);
        break;
    case ID_FULLPATH:
        m_settings.MainListFullPath = m_settings.MainListFullPath == 0 ? 1 : 0;
        PostMessageTo(this, WM_SETFULLPATH, static_cast<std::uintptr_t>(m_settings.MainListFullPath), 0);
        break;
    case ID_DELETEFILE: OnDeleteFile(); break;
    default: break;
    }
}

void CPanelDlg::OnSysCommand(unsigned id) {
    // The low four bits are ignored, as is usual for system commands on Windows, which uses them
    // itself: 0x1233 and 0x1230 compare equal.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        RunModal(about);
        return;
    }
    if ((id & 0xFFF0) == SC_MINIMIZE) showMinimized();
    if ((id & 0xFFF0) == SC_RESTORE) showNormal();
}

void CPanelDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && g_viewWnd != nullptr) {
        const auto* e = static_cast<QWindowStateChangeEvent*>(event);
        // Compares the new state with the old so that only a step into or out of the minimised
        // state counts. Maximising a panel that was not minimised takes neither branch.
        if (isMinimized() && !(e->oldState() & Qt::WindowMinimized)) {
            // Minimising keeps the viewer's maximised or full-screen state
            // for the restore.
            m_viewerState = g_viewWnd->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            g_viewWnd->MinimiseWithPanel();
        } else if (!isMinimized() && (e->oldState() & Qt::WindowMinimized)) {
            // Back to the state the viewer had: a maximised viewer comes back maximised.
            g_viewWnd->RestoreWithPanel(m_viewerState);
        }
    }
    QDialog::changeEvent(event);
}

void CPanelDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The frames lie outside the lists' own rectangles, so the panel has to paint them on its own
    // surface.
    m_folderList->DrawSunkenFrame(painter);
    m_resultList->DrawSunkenFrame(painter);
}

void CPanelDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        unsigned flags = 0;
        if (event->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
        if (event->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
        OnRButtonUp(flags, event->position().toPoint());
    }
    QDialog::mouseReleaseEvent(event);
}

void CPanelDlg::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is dropped so that it does not spoil the exact comparisons of modifiers
    // below.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = event->key() == Qt::Key_Menu && mods == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    // Where a right click on the selected entry would open it: on that
    // entry's row, else at the top of the result list.
    QPoint at(m_resultList->viewport()->width() / 4, 0);
    const int sel = m_resultList->GetCurSel();
    if (sel >= 0) {
        const QRect row = m_resultList->visualRect(m_resultList->model()->index(sel, 0));
        // A row scrolled out of view leaves y at 0, the top of the list.
        if (row.isValid() && m_resultList->viewport()->rect().intersects(row)) at.setY(row.center().y());
    }
    // OnRButtonUp expects a point in the panel's coordinates and converts it to the screen itself,
    // so the list's point is mapped to the panel first.
    OnRButtonUp(0, m_resultList->viewport()->mapTo(this, at));
}

void CPanelDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The window system's own request for the Menu key: the key press
    // opens the menu already.
    event->accept();
}

void CPanelDlg::OnSpeedMoved(int position) {
    // With a maximum of 1000, position 250 gives a delay of 750. The value is atomic because the
    // slideshow thread loads it at every step, so a running show picks up the change without a
    // restart.
    m_delay.store(m_delayMax - position);
    if (g_viewWnd) g_viewWnd->SetSpeed(static_cast<unsigned>(m_delay.load()));
}

// ---------------------------------------------------------------- search

void CPanelDlg::OnSearch() {
    // One search at a time: the button is disabled while one runs.
    if (m_searchThread.joinable()) return;
    // The list is about to be refilled: a running slideshow or continuous
    // play would go on over entries of another kind, so both end here.
    StopSlideshow();
    if (m_mciDevice != 0) StopPlayback(0);
    // StopSlideshow has joined the worker, but its WM_SHOWENDED is still in the queue, so the flag
    // is cleared here without waiting for it.
    m_running.store(0);
    // Cleared before the status dialog and the worker receive its address, or an abort left from
    // the last search would end this one.
    m_abortSearch.store(0);
    m_pStatusDlg = new CSearchStatusDlg(&m_abortSearch, this);
    m_pStatusDlg->show();
    m_resultList->ResetContent();
    // In listing mode 1 this vector runs parallel to the result list, so the two are emptied
    // together.
    m_iconIndexes.clear();
    ShowFileCount();
    if (g_viewWnd) g_viewWnd->DropNeighbours();
    // The kind is fixed when the search starts. Choosing another row in the kind list later does
    // not change how these results are shown.
    m_kind = m_kindList->currentRow();

    SearchRequest request;
    request.panel = this;
    int sel = m_folderList->GetCurSel();
    if (sel < 0 && m_folderList->GetCount() > 0) sel = 0;  // no selection: the shown folder itself
    request.folder = m_folderList->GetText(sel);
    // Remembered for the next start, when it selects the drive and the folder; an empty name does
    // not overwrite the last good one.
    if (!request.folder.empty()) m_settings.LastAccessPath = request.folder;
    m_listingMode = GetKindPatterns(m_kind, MciTable(), request.patterns) ? 1 : 0;
    request.listingMode = m_listingMode;
    request.iconCounter = m_iconCounter;
    request.abortFlag = &m_abortSearch;
    request.doneMessage = WM_SEARCHDONE;
    request.showFolder = 1;
    request.showFile = 1;
    // The first picture is decoded while the search goes on, so that it is
    // ready (or nearly) when the search ends and the viewer shows it.
    if (const KindRow* kind = KindRowOf(m_kind); g_viewWnd && kind && kind->decoder != PictureDecoder::None) {
        // The viewer pointer and the decoder are copied into the callback, which may run on the
        // search thread. It stays valid because OnDestroy joins that thread before deleting the
        // viewer.
        request.onFirstFile = [viewer = g_viewWnd, decoder = kind->decoder](const std::string& path) {
            viewer->DecodeFirstAhead(path, decoder);
        };
    }
    if (request.folder.empty()) {
        // Nothing to search (no drive at all): finish at once.
        PostMessageTo(this, WM_SEARCHDONE, 0, 0);
        // The posted message is handled only after this method returns, so OnSearchDone enables
        // the button again after this line.
        m_searchButton->setEnabled(false);
        return;
    }
    // Switched back on by OnSearchDone; until then the refresh timer shows the added entries.
    m_resultList->SetRedraw(false);
    m_searchButton->setEnabled(false);
    m_searchThread = std::thread(SearchWorker, std::move(request));
}

// The text holds null-terminated paths one after another, one for each count. Counts 1 and 3 with
// the paths "a" and "b" add "a" once and "b" three times, the offset going from 0 to 2 to 4. In
// listing mode 1 the repeats of "b" get the icon indexes 0, 1 and 2.
void CPanelDlg::OnSearchBatch(SearchBatchEvent& batch) {
    std::size_t offset = 0;
    for (const int count : batch.counts) {
        const char* path = batch.text.data() + offset;
        const std::size_t length = std::strlen(path);
        for (int i = 0; i < count; ++i) {
            m_resultList->AddString(std::string_view(path, length));
            if (m_listingMode == 1) m_iconIndexes.push_back(static_cast<unsigned>(i));
        }
        offset += length + 1;
    }
    // The list fills as files are found, redrawn at most every 100 ms so
    // that a quick search is not slowed by drawing.
    if (!m_listRefresh->isActive()) m_listRefresh->start();
    // The dialog is gone once OnSearchDone has run. A batch without a folder or a file leaves the
    // text shown before.
    if (m_pStatusDlg != nullptr) {
        if (batch.hasFolder) m_pStatusDlg->SetFolderText(FromNativePath(batch.folderText));
        if (batch.hasFile) m_pStatusDlg->SetFileText(FromNativePath(batch.fileText));
    }
}

void CPanelDlg::StopSearch() {
    if (!m_searchThread.joinable()) return;
    // The abort flag goes up before the join, otherwise the panel would wait for the whole search
    // to run out.
    m_abortSearch.store(1);
    m_searchThread.join();
}

void CPanelDlg::OnSearchDone() {
    // The thread is at its end, so the wait is short. Joining also makes joinable() false, which
    // OnSearch takes as the sign that no search is running. Nothing is joinable after the
    // empty-folder path or StopSearch.
    if (m_searchThread.joinable()) m_searchThread.join();
    // A pending refresh is not needed any more: redraw is switched on and the final count is shown
    // here.
    m_listRefresh->stop();
    m_resultList->SetRedraw(true);
    m_searchButton->setEnabled(true);
    if (m_pStatusDlg != nullptr) {
        m_pStatusDlg->AllowClose();
        m_pStatusDlg->close();
        delete m_pStatusDlg;
        m_pStatusDlg = nullptr;
    }
    ShowFileCount();
    // Taken before the test for the viewer, so the request is used up even when there is no viewer
    // to show it.
    const int wanted = TakeEntryOfFileAfterSearch();
    if (g_viewWnd == nullptr) return;
    g_viewWnd->SetKind(m_kind);
    // A wanted index of -1 (none, or not found) and an index of 0 both select the first entry.
    if (m_resultList->GetCount() > 0) m_resultList->SetCurSel(wanted > 0 ? wanted : 0);
    g_viewWnd->HideScrollBars();
    const KindGroup group = KindGroupOf(m_kind);
    if (group == KindGroup::IconGrid) {
        // The first page is shown before ShowSelection, which asks the viewer for its visible
        // range to decide whether to move the mark or turn the page.
        g_viewWnd->ShowFrom(0);
        if (wanted > 0) ShowSelection();
        m_nextButton->setText(QStringLiteral("次ページ"));
        m_prevButton->setText(QStringLiteral("前ページ"));
        return;
    }
    if (wanted > 0) {
        if (group == KindGroup::Picture) {
            ShowPicture(wanted, nullptr);
        } else {
            g_viewWnd->ShowFrom(0);
            ShowSelection();
        }
    } else {
        ShowFirstEntry();
    }
    m_nextButton->setText(QStringLiteral("連続再生"));
    m_prevButton->setText(QStringLiteral("停止"));
    UpdateButtons();
}

int CPanelDlg::TakeEntryOfFileAfterSearch() {
    // Moving leaves the member in an unspecified state, so it is cleared explicitly. The wish
    // therefore applies to one search.
    const std::string path = std::move(m_fileAfterSearch);
    m_fileAfterSearch.clear();
    if (path.empty()) return -1;
    const int n = m_resultList->GetCount();
    for (int i = 0; i < n; ++i)
        if (m_resultList->GetText(i) == path) return i;
    return -1;
}

void CPanelDlg::ShowFirstEntry() {
    if (g_viewWnd == nullptr) return;
    // With no entries the picture kinds' Show clears the viewer: no picture
    // of an earlier search, or of a deleted file, stays on screen.
    if (KindGroupOf(m_kind) == KindGroup::Picture) {
        ShowPicture(0, nullptr);
    } else {
        g_viewWnd->ShowFrom(0);
    }
}

// Chooses the viewer call by the decoder of the current kind. The flag is null when nobody waits
// for the picture, otherwise the slideshow worker polls it. ShowGif takes the flag before the fit,
// the other calls after it.
void CPanelDlg::ShowPicture(int index, std::atomic<int>* done) {
    const KindRow* kind = KindRowOf(m_kind);
    if (g_viewWnd == nullptr || !kind) return;
    const int fit = m_settings.FitToPicture;
    switch (kind->decoder) {
    case PictureDecoder::Bmp: g_viewWnd->ShowBitmap(index, fit, done); break;
    case PictureDecoder::Jpeg: g_viewWnd->ShowJpeg(index, fit, done); break;
    case PictureDecoder::Gif: g_viewWnd->ShowGif(index, done, fit); break;
    case PictureDecoder::Image: g_viewWnd->ShowImage(index, fit, done); break;
    case PictureDecoder::None: break;
    }
}

// ---------------------------------------------------------------- stepping

void CPanelDlg::ShowSelection() {
    const int i = m_resultList->GetCurSel();
    // The flag is handed out only during a running show, when the slideshow worker may wait for
    // it.
    std::atomic<int>* done = m_running.load() == 1 ? &m_viewerDone : nullptr;
    if (g_viewWnd != nullptr && i >= 0) {
        const KindGroup group = KindGroupOf(m_kind);
        if (group == KindGroup::IconGrid || group == KindGroup::Media) {
            int first = 0, last = 0;
            if (g_viewWnd->GetVisibleRange(first, last)) {
                if (first <= i && i <= last) {
                    // The entry is already on the visible page, so only the mark has to move.
                    g_viewWnd->DrawSelection();
                } else {
                    int newFirst = i;
                    if (i < first) {
                        int rows = 0, columns = 0;
                        g_viewWnd->GetGridSize(rows, columns);
                        // Going back turns one whole page if that is far enough. With first 40 and
                        // a page of 20, entry 35 gives a page from 20. Entry 10 lies before that
                        // page, so the page starts at 10 itself. With first 12 and entry 5, the
                        // result of -8 becomes 0.
                        const int back = first - rows * columns;
                        if (back < i) newFirst = back < 0 ? 0 : back;
                    }
                    g_viewWnd->ShowFrom(newFirst);
                }
            }
        } else {
            // The slideshow waits for an animation to play out, and for a
            // still picture to scroll through when pictures scroll.
            const bool waits = ViewerModeOf(m_kind) == ViewerMode::AnimatedPicture || m_settings.AutoScroll == 1;
            std::atomic<int>* given = waits ? done : nullptr;
            // Stored before the picture is requested, because the worker reads it through
            // awaitsViewer() as soon as the picture is reported shown.
            m_viewerGivenDone.store(given != nullptr ? 1 : 0);
            // The viewer decodes it on its worker and reports it shown
            // (display done) from the paint that puts it on screen.
            ShowPicture(i, given);
            // Returns without setting the event, which would release the worker before the picture
            // is on screen.
            return;
        }
    }
    // The paths that do not hand a picture to the viewer end here, so a waiting slideshow worker
    // is not held until its timeout.
    if (g_displayDone) g_displayDone->Set();
}

void CPanelDlg::UpdateButtons() {
    const int n = m_resultList->GetCount();
    if (n == 0) {
        m_prevButton->setEnabled(false);
        m_nextButton->setEnabled(false);
        m_skipButton->setEnabled(false);
        return;
    }
    const KindGroup group = KindGroupOf(m_kind);
    if (group == KindGroup::IconGrid) {
        int first = 0, last = 0;
        const bool range = g_viewWnd != nullptr && g_viewWnd->GetVisibleRange(first, last);
        m_prevButton->setEnabled(range && first > 0);
        // With 50 entries the last index is 49, so a page ending at 49 leaves no next page.
        m_nextButton->setEnabled(range && last < n - 1);
        m_skipButton->setEnabled(false);
    } else if (group == KindGroup::Picture) {
        // For pictures these two buttons are stop and start of the slideshow, so exactly one of
        // them is enabled.
        m_prevButton->setEnabled(m_running.load() == 1);
        m_nextButton->setEnabled(m_running.load() != 1);
        m_skipButton->setEnabled(false);
    } else if (m_mciDevice != 0) {
        m_prevButton->setEnabled(true);
        m_nextButton->setEnabled(false);
        m_skipButton->setEnabled(m_running.load() == 1);
    } else {
        m_prevButton->setEnabled(false);
        m_nextButton->setEnabled(m_running.load() == 0);
        m_skipButton->setEnabled(false);
    }
}

void CPanelDlg::ShowFileCount() {
    m_fileCount->setText(QStringLiteral("ファイル数 %1").arg(m_resultList->GetCount()));
}

void CPanelDlg::OnMoveSelection(std::uintptr_t step) {
    const int i = m_resultList->GetCurSel();
    const int n = m_resultList->GetCount();
    if (n <= 0 || i < 0) return;
    // The low 16 bits are read as a signed number: 0xFFFF is a step of -1. A step past either end
    // is ignored and does not wrap.
    const int j = i + static_cast<std::int16_t>(step & 0xFFFF);
    if (j < 0 || j >= n) return;
    m_resultList->SetCurSel(j);
    ShowSelection();
}

void CPanelDlg::OnNext() {
    // A stop request from the last show stays set until here; without this the new worker would
    // end at once.
    m_stopShow.store(0);
    if (KindGroupOf(m_kind) == KindGroup::IconGrid) {
        if (g_viewWnd == nullptr) return;
        int first = 0, last = 0;
        if (!g_viewWnd->GetVisibleRange(first, last)) return;
        int rows = 0, columns = 0;
        g_viewWnd->GetGridSize(rows, columns);
        const int next = first + rows * columns;
        // A page of 4 rows by 5 columns starting at 0 leads to entry 20. With exactly 20 entries
        // there is no such entry, and the page stays.
        if (next < m_resultList->GetCount()) {
            m_resultList->SetCurSel(next);
            g_viewWnd->ShowFrom(next);
        }
        return;
    }
    if (m_running.load() == 1 || m_resultList->GetCurSel() < 0) return;
    if (KindGroupOf(m_kind) == KindGroup::Picture) {
        StartSlideshow();
    } else {
        // Set before the message is posted, so a second press that arrives first is refused by the
        // test above.
        m_running.store(1);
        m_viewerDone.store(0);
        PostMessageTo(this, WM_PLAYSELECTED, 0, 0);
    }
}

void CPanelDlg::OnPrevious() {
    if (KindGroupOf(m_kind) == KindGroup::IconGrid) {
        if (g_viewWnd == nullptr) return;
        int first = 0, last = 0;
        if (!g_viewWnd->GetVisibleRange(first, last) || first <= 0) return;
        int rows = 0, columns = 0;
        g_viewWnd->GetGridSize(rows, columns);
        // Starting from entry 12 with a page of 20 the result would be -8, so it is held at 0.
        const int back = std::max(0, first - rows * columns);
        m_resultList->SetCurSel(back);
        g_viewWnd->ShowFrom(back);
    } else if (KindGroupOf(m_kind) == KindGroup::Picture) {
        // Only asks for the end and does not wait. The worker notices the flag and posts
        // WM_SHOWENDED, which clears m_running and updates the buttons.
        m_stopShow.store(1);
    } else {
        StopPlayback(0);
    }
}

void CPanelDlg::OnResultDblClk() {
    if (ShowMessageBox(this, QStringLiteral("ファイル名をクリップボードにコピーしますか？"), QStringLiteral("Peekar"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return;
    // Read after the question is answered, since the selection may have changed or gone while the
    // box was open.
    const int sel = m_resultList->GetCurSel();
    if (sel >= 0) CopyTextToClipboard(m_resultList->GetText(sel));
}

// ---------------------------------------------------------------- menu and deletion

std::unique_ptr<QMenu> CPanelDlg::MakeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setTitle(QStringLiteral("これはダミー"));
    QAction* top = menu->addAction(QStringLiteral("常に手前"));
    // The ids travel in the actions' data, and OnRButtonUp passes the chosen one to OnCommand.
    top->setData(ID_TOPMOST);
    top->setCheckable(true);
    top->setChecked(m_settings.TopMost == 1);
    QAction* full = menu->addAction(QStringLiteral("ﾌｧｲﾙ名をﾌﾙﾊﾟｽ"));
    full->setData(ID_FULLPATH);
    full->setCheckable(true);
    full->setChecked(m_settings.MainListFullPath == 1);
    QAction* del = menu->addAction(QStringLiteral("選択したﾌｧｲﾙを削除"));
    del->setData(ID_DELETEFILE);
    const int sel = m_resultList->GetCurSel();
    bool deletable = false;
    if (sel >= 0) {
        // Upper case makes "exe" and "Exe" match as well. The entry is greyed out here, and
        // OnDeleteFile tests again because its command can also arrive as a message.
        const std::string ext = AsciiUpper(PathExtension(m_resultList->GetText(sel)));
        deletable = ext != "EXE" && ext != "DLL";
    }
    del->setEnabled(deletable);
    menu->addSeparator();
    QAction* about = menu->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Peekar) (&A)..."));
    // Stored negative so that OnRButtonUp can tell this system command from the ordinary command
    // ids.
    about->setData(-static_cast<int>(IDM_ABOUTBOX));
    return menu;
}

void CPanelDlg::OnRButtonUp(unsigned, const QPoint& point) {
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    QAction* chosen = RunMenu(*menu, mapToGlobal(point));
    if (chosen == nullptr) return;
    const int id = chosen->data().toInt();
    // The menu owns the chosen action, so the id is read first. The menu is then gone before a
    // command opens a dialog of its own.
    menu.reset();
    if (id == -static_cast<int>(IDM_ABOUTBOX))
        OnSysCommand(IDM_ABOUTBOX);
    else
        OnCommand(id);
}

void CPanelDlg::OnDeleteFile() {
    const int i = m_resultList->GetCurSel();
    if (i < 0) return;
    const std::string path = m_resultList->GetText(i);
    const std::string ext = AsciiUpper(PathExtension(path));
    if (ext == "EXE" || ext == "DLL") {
        ShowMessageBox(this, QStringLiteral("指定されたファイルの削除は危険です。"), QStringLiteral("エラー"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The page the grid shows before the deletion.
    const KindGroup group = KindGroupOf(m_kind);
    int first = 0, last = 0;
    const bool paged = (group == KindGroup::IconGrid || group == KindGroup::Media) && g_viewWnd != nullptr &&
                       g_viewWnd->GetVisibleRange(first, last);
    // Any result but 1 leaves the list as it was.
    if (DeleteFiles(this, {path}, m_settings.UseDustBox) != 1) return;
    m_resultList->DeleteString(i);
    if (g_viewWnd) g_viewWnd->DropNeighbours();
    // Keeps the icon indexes parallel to the list, or the entries after the deleted one would take
    // their neighbour's icon.
    if (m_listingMode == 1 && static_cast<std::size_t>(i) < m_iconIndexes.size())
        m_iconIndexes.erase(m_iconIndexes.begin() + i);
    const int n = m_resultList->GetCount();
    // The entry that moved up into the gap is selected. Deleting index 4 of 5 leaves n at 4 and
    // goes back to 0; deleting the sole entry gives -1.
    const int next = i < n ? i : (n > 0 ? 0 : -1);
    m_resultList->SetCurSel(next);
    if (paged && n > 0) {
        // Every entry after the deleted one moved up a cell: the page is
        // drawn anew from the same first entry before the mark moves.
        g_viewWnd->ShowFrom(std::min(first, n - 1));
        ShowSelection();
    } else if (next >= 0) {
        ShowSelection();
    } else {
        ShowFirstEntry();
    }
    ShowFileCount();
    UpdateButtons();
}

// ---------------------------------------------------------------- slideshow

void CPanelDlg::StartSlideshow() {
    // The previous worker has posted its end already (m_running is 0): wait
    // for its last steps before the one request is filled again.
    if (m_slideshowThread.joinable()) m_slideshowThread.join();
    // Set before the thread starts, so that ShowSelection gives out the done flag from the first
    // picture on.
    m_running.store(1);
    m_viewerDone.store(0);
    UpdateButtons();
    g_slideshowRequest.panel = this;
    g_slideshowRequest.resultList = m_resultList;
    g_slideshowRequest.kind = m_kind;
    g_slideshowRequest.delay = &m_delay;
    g_slideshowRequest.stopFlag = &m_stopShow;
    g_slideshowRequest.doneMessage = WM_SHOWENDED;
    g_slideshowRequest.viewerDone = &m_viewerDone;
    // The thread receives a copy of the request, but the flags in it are pointers to the panel's
    // members. The panel must therefore join the thread before it goes away.
    m_slideshowThread = std::thread(SlideshowWorker, g_slideshowRequest);
}

void CPanelDlg::StopSlideshow() {
    if (!m_slideshowThread.joinable()) return;
    // Raised before the event is set, so that the woken worker finds the request to stop and does
    // not begin another step.
    m_stopShow.store(1);
    // Nothing will show the pending picture any more: let the worker go on.
    if (g_displayDone) g_displayDone->Set();
    m_slideshowThread.join();
}

// Each turn selects the next entry, has the user-interface thread show it, waits for the display,
// pauses, then waits for an animation or a scroll where needed. In a list of 3 with entry 1
// selected, it shows entry 2, finds 3 past the end and stops.
int SlideshowWorker(SlideshowRequest request) {
    using namespace std::chrono;
    CFileListBox& list = *request.resultList;
    const bool picture = KindGroupOf(request.kind) == KindGroup::Picture;
    const auto stopped = [&] { return request.stopFlag->load() != 0; };
    while (!stopped()) {
        // 1-2: the entry after the selection, or the end of the list.
        const int i = list.GetCurSel() + 1;
        const bool end = i >= list.GetCount();
        if (!end) {
            list.SetCurSel(i);
            // Clears the answer of the previous picture, so that awaitsViewer() below tells about
            // this one.
            request.panel->ClearViewerGivenDone();
            // The reset has to come before the post: afterwards it could wipe out the signal of a
            // picture that was shown quickly.
            if (g_displayDone) g_displayDone->Reset();
            // 3: the user-interface thread shows it.
            if (picture)
                PostMessageTo(request.panel, WM_COMMAND,
                              (static_cast<std::uintptr_t>(LBN_SELCHANGE) << 16) | PanelId::ResultList, 0);
            // 4
            if (g_displayDone) g_displayDone->Wait(request.displayTimeout);
            // 5: the pause, read anew at every step; a stop request cuts it short.
            const int delay = request.delay->load();
            const auto until = steady_clock::now() + milliseconds(delay > 0 ? delay : 0);
            while (!stopped() && steady_clock::now() < until)
                std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(20), until - steady_clock::now()));
            // Then the picture's animation or scroll pass, when the viewer was
            // given the done flag for it.
            if (request.panel->awaitsViewer()) {
                while (!stopped() && request.viewerDone->load() == 0) std::this_thread::sleep_for(milliseconds(100));
                // Lowered for the next picture, which would otherwise count as played out at once.
                request.viewerDone->store(0);
            }
        }
        // 6
        QMetaObject::invokeMethod(request.panel, [panel = request.panel] { panel->UpdateButtons(); },
                                  Qt::QueuedConnection);
        if (end) break;
    }
    // Posted last, when the loop has ended by the list's end or by a stop; its handler sets
    // m_running back to 0.
    if (request.panel != nullptr && request.doneMessage != 0)
        PostMessageTo(request.panel, request.doneMessage, 0, 0);
    return 0;
}

// ---------------------------------------------------------------- media playback

void CPanelDlg::CloseMedia() {
    // An id of 0 means that no device is open, so closing twice does nothing.
    if (m_mciDevice == 0) return;
    TheMciDevices().Close(m_mciDevice);
    m_mciDevice = 0;
}

int CPanelDlg::ResultSelection() const { return m_resultList->GetCurSel(); }
int CPanelDlg::ResultCount() const { return m_resultList->GetCount(); }
std::string CPanelDlg::ResultPath(int index) const { return m_resultList->GetText(index); }
void CPanelDlg::SelectResult(int index) { m_resultList->SetCurSel(index); }
// Posted and not called, so that playing starts from the event loop after the caller has returned.
void CPanelDlg::PostPlaySelected() { PostMessageTo(this, WM_PLAYSELECTED, 0, 0); }
void CPanelDlg::PostShowEnded() { PostMessageTo(this, WM_SHOWENDED, 0, 0); }

void CPanelDlg::ShowMediaError(const std::string& text) {
    ShowMessageBox(this, QString::fromStdString(text), QStringLiteral("Peekar"), QMessageBox::Ok,
                   QMessageBox::Warning);
}

// Written to the error output and not shown in a box, so that no answer is needed before a video
// plays.
void CPanelDlg::NoteVideoWithoutSound() {
    // Said once: the video window's title tells it at every video.
    std::fputs("peekar: no sound output could be opened; videos play without their sound\n", stderr);
}
