// CViewWnd: the window itself, loading pictures, fitting the window and the
// scroll bars to a picture, scrolling, painting and destruction. The grid is
// in view_grid.cpp and everything the timer drives in view_animation.cpp.
#include "viewer/view_wnd.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "viewer/command_event.h"
#include "model/file_kind.h"
#include "model/file_uri.h"
#include "model/native_path.h"
#include "model/path_helpers.h"
#include "viewer/media_type_icon.h"
#include "viewer/raster_blit.h"
#include "viewer/wait_cursor.h"
#include "files/picture_files.h"

std::string g_lastIconPath;
std::string g_lastBmpPath;

namespace {

// The program's own icon for media types without a registered icon: a
// sheet of paper with a folded corner and a blue eye on it.
QImage MakeAppIconPicture() {
    QImage image(peekar::kIconSize, peekar::kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(5.5, 1.5);
    sheet.lineTo(20.5, 1.5);
    sheet.lineTo(26.5, 7.5);
    sheet.lineTo(26.5, 30.5);
    sheet.lineTo(5.5, 30.5);
    sheet.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    painter.drawLine(QPointF(20.5, 1.5), QPointF(20.5, 7.5));
    painter.drawLine(QPointF(20.5, 7.5), QPointF(26.5, 7.5));
    painter.setBrush(QColor(0, 96, 192));
    painter.drawEllipse(QPointF(16, 19), 7, 4.5);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(16, 19), 2.5, 2.5);
    return image;
}

}  // namespace

std::string CViewWnd::UpperExtension(const std::string& path) {
    return peekar::AsciiUpper(peekar::PathExtension(path));
}

// The client area: a scroll area whose viewport is the window's client, whose
// bars are the window's standard bars. It only forwards to the window.
class CViewWnd::ClientArea : public QAbstractScrollArea {
public:
    explicit ClientArea(CViewWnd* owner) : QAbstractScrollArea(owner), m_owner(owner) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAutoFillBackground(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The window may be made as small as the user likes; a client too
        // small for a cell just shows no grid.
        setMinimumSize(1, 1);
    }

protected:
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const bool handled = QAbstractScrollArea::viewportEvent(event);
            m_owner->ClientResized();
            return handled;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        m_owner->PaintClient(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_owner->OnLButtonDown(event->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_owner->OnLButtonDblClk(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_owner->OnMouseMove(event->position().toPoint(), (event->buttons() & Qt::LeftButton) != 0);
    }
    void keyPressEvent(QKeyEvent* event) override { m_owner->OnKeyDown(event->key()); }
    // The wheel moves a bar only while that bar is shown.
    void wheelEvent(QWheelEvent* event) override {
        if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
            QAbstractScrollArea::wheelEvent(event);
        } else {
            event->ignore();
        }
    }
    // The picture is drawn at the bars' positions by the paint; nothing is
    // scrolled on the screen.
    void scrollContentsBy(int, int) override {}

private:
    CViewWnd* m_owner;
};

CViewWnd::CViewWnd(peekar::AppSettings& settings, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_settings(settings) {
    setWindowTitle(QStringLiteral("Peekar"));
    // No close button: the viewer lives as long as the panel.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::CustomizeWindowHint);
    m_decoders = peekar::DefaultPictureDecoders();
    // PEEKAR_DECODE_AHEAD=0 turns decoding ahead off (for measuring the
    // step without it).
    if (const char* ahead = std::getenv("PEEKAR_DECODE_AHEAD")) m_decodeAhead = std::string(ahead) != "0";
    m_loader = std::make_unique<peekar::PictureLoader>(
        this, [this](peekar::PictureLoader::Ticket ticket, std::shared_ptr<peekar::DecodedPicture> picture) {
            OnDecoded(ticket, std::move(picture));
        });

    m_area = new ClientArea(this);
    setCentralWidget(m_area);
    m_windowColour = m_area->viewport()->palette().color(QPalette::Base).rgb() | 0xFF000000u;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = Bar(o);
        bar->setRange(0, 100);
        bar->setSingleStep(20);
        bar->setPageStep(20);
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, o, bar](int action) {
            int code = SbEndScroll;
            switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: code = SbLineDown; break;
                case QAbstractSlider::SliderSingleStepSub: code = SbLineUp; break;
                case QAbstractSlider::SliderPageStepAdd: code = SbPageDown; break;
                case QAbstractSlider::SliderPageStepSub: code = SbPageUp; break;
                case QAbstractSlider::SliderToMinimum: code = SbTop; break;
                case QAbstractSlider::SliderToMaximum: code = SbBottom; break;
                case QAbstractSlider::SliderMove: code = SbThumbTrack; break;
                default: break;
            }
            bar->setSliderPosition(ScrollTarget(o, code, bar->sliderPosition()));
        });
        connect(bar, &QAbstractSlider::valueChanged, this, [this, o](int) {
            if (!m_settingScroll) BarMoved(o);
        });
    }

    m_appIcon = MakeAppIconPicture();
    LoadTypeIcons();
    g_lastIconPath = m_settings.programFolder + "/tmp.ico";
    g_lastBmpPath = m_settings.programFolder + "/tmp.bmp";
    CreateMenu();
}

CViewWnd::~CViewWnd() {
    // The worker stops first: nothing is decoded for a window that is going.
    m_loader.reset();
    if (!isMinimized()) {
        // The outer rectangle, as the window was placed with it.
        const QRect r = WindowRect();
        m_settings.VLeft = r.left();
        m_settings.VTop = r.top();
        m_settings.VRight = r.left() + r.width();
        m_settings.VBottom = r.top() + r.height();
    }
    KillViewerTimer();
    FreeAnimatedCursors();
    FreeGifFrames();
}

void CViewWnd::Create(const QRect& windowRect) {
    m_placement = windowRect;
    ApplyPlacement();
    show();
}

QMargins CViewWnd::FrameMargins() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void CViewWnd::ApplyPlacement() {
    // The frame is the window manager's: until the window is mapped and
    // framed its size is unknown (no margins), so this runs again once it is.
    const QMargins frame = FrameMargins();
    m_placedMargins = frame;
    move(m_placement.topLeft());  // a top-level window's move() places the outer corner
    resize(std::max(1, m_placement.width() - frame.left() - frame.right()),
           std::max(1, m_placement.height() - frame.top() - frame.bottom()));
}

void CViewWnd::LoadTypeIcons() {
    m_typeIcons.assign(peekar::KindTable().size(), nullptr);
    for (const peekar::KindRow& kind : peekar::KindTable()) {
        for (std::string_view sample : kind.typeIconSamples) {
            if (sample.empty() || m_typeIcons[kind.kind]) continue;
            m_typeIcons[kind.kind] = peekar::LookupMediaTypeIcon(std::string(sample));
        }
    }
}

void CViewWnd::CreateMenu() {
    struct Item {
        int id;  // 0: separator-free popup title follows
        const char* text;
    };
    struct Popup {
        const char* title;
        std::vector<Item> items;
    };
    const Popup popups[] = {
        {"編集(&E)",
         {{IdCopy, "コピー(&P)"},
          {IdExtractIcon, "アイコン抽出(&I)"},
          {IdAllFrames, "カーソルを全コマ見る(&A)"},
          {IdConvertBmp, "BMPファイルに変換(&B)"},
          {IdWallpaper, "壁紙にする(&W)"},
          {IdNoWallpaper, "壁紙をなしにする(&N)"}}},
        {"オプション(&O)", {{IdOptions, "オプション(&O)"}}},
        {"ヘルプ(&H)", {{IdHelp, "ヘルプ(&H)"}, {IdVersion, "バージョン(&V)"}}},
    };
    for (const Popup& popup : popups) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
        if (!m_menu) m_menu = menu;
        for (const Item& item : popup.items) {
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            m_actions[id] = action;
        }
        connect(menu, &QMenu::aboutToShow, this, &CViewWnd::UpdateCommandStates);
    }
    UpdateCommandStates();
}

QAction* CViewWnd::CommandAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CViewWnd::IsCommandEnabled(int id) const {
    const int sel = m_pResultList ? m_pResultList->GetCurSel() : -1;
    const bool selected = m_pResultList && sel >= 0;
    const std::string ext = selected ? UpperExtension(EntryText(sel)) : std::string();
    const peekar::KindRow* kind = peekar::KindRowOf(m_shownKind);
    switch (id) {
        case IdCopy: return selected && kind;
        case IdExtractIcon: return selected && ext != "ICO" && kind && kind->savesIcons;
        case IdAllFrames: return selected && ext == "ANI" && kind && kind->animatedCursors;
        case IdConvertBmp: return selected && kind && kind->convertsToBmp;
        case IdWallpaper: return selected && kind && kind->setsWallpaper;
        default: return true;
    }
}

void CViewWnd::UpdateCommandStates() {
    for (auto& [id, action] : m_actions) action->setEnabled(IsCommandEnabled(id));
}

void CViewWnd::SetCommandHandler(int id, std::function<void()> handler) {
    m_commandHandlers[id] = std::move(handler);
}

void CViewWnd::OnCommand(int id) {
    if (!IsCommandEnabled(id)) return;
    const auto it = m_commandHandlers.find(id);
    if (it != m_commandHandlers.end() && it->second) {
        it->second();
        return;
    }
    RunCommand(id);
}

// Commands sent by number: the application's copy key (Ctrl+C, Ctrl+Insert)
// while the viewer has the focus, and menu commands sent by other windows.
bool CViewWnd::event(QEvent* event) {
    if (event->type() == peekar::CommandEvent::EventType()) {
        OnCommand(static_cast<peekar::CommandEvent*>(event)->id());
        event->accept();
        return true;
    }
    const bool handled = QMainWindow::event(event);
    // The window manager has framed the window (or changed the frame): fit
    // the outer rectangle to the place asked for, once the frame is known.
    const QEvent::Type type = event->type();
    if (!m_placement.isNull() && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
        !isMinimized() && !isMaximized() && FrameMargins() != m_placedMargins) {
        ApplyPlacement();
        if (!m_placedMargins.isNull()) m_placement = QRect();
    }
    return handled;
}

void CViewWnd::PostSelfCommand(int id) {
    QMetaObject::invokeMethod(this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

void CViewWnd::Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    if (m_post) m_post(msg, wParam, lParam);
}

void CViewWnd::ShellOpen(const std::string& path) {
    if (m_shellOpen) {
        m_shellOpen(path);
        return;
    }
    // The URI is made from the path's bytes, so a name that is not UTF-8
    // opens the file it names.
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(peekar::FileUriFromPath(path))));
}

void CViewWnd::SetTitle(const std::string& text) { setWindowTitle(peekar::FromNativePath(text)); }

void CViewWnd::Attach(peekar::ResultList* resultList, const std::vector<unsigned int>* iconIndexes,
                      QWidget* panel) {
    m_pResultList = resultList;
    m_pIconIndexes = iconIndexes;
    m_pPanel = panel;
}

void CViewWnd::SetPanelPoster(peekar::PanelPoster poster) { m_post = std::move(poster); }

void CViewWnd::SetKind(int kind) {
    // A picture still on its way belongs to the list of before.
    CancelPending();
    m_shownKind = kind;
}

void CViewWnd::SetSpeed(unsigned int ms) { m_speed = ms; }

void CViewWnd::ShowFrom(int first) {
    CancelPending();
    m_redrawPending = true;
    m_firstIndex = first;
    InvalidateAll();
}

bool CViewWnd::GetVisibleRange(int& first, int& last) const {
    if (IsGridKind()) {
        first = m_firstIndex;
        last = m_lastIndex;
        return true;
    }
    first = 0;
    last = 0;
    return false;
}

void CViewWnd::InvalidateAll() { m_area->viewport()->update(); }

QSize CViewWnd::ClientSize() const { return m_area->viewport()->size(); }

QWidget* CViewWnd::Client() const { return m_area->viewport(); }

void CViewWnd::ResizeClient(int width, int height) {
    const QSize client = ClientSize();
    const QSize outer = size();
    resize(outer.width() - client.width() + width, outer.height() - client.height() + height);
}

int CViewWnd::EntryCount() const { return m_pResultList ? m_pResultList->GetCount() : 0; }

std::string CViewWnd::EntryText(int index) const {
    return m_pResultList ? m_pResultList->GetText(index) : std::string();
}

int CViewWnd::EntryIconIndex(int index) const {
    if (!m_pIconIndexes || index < 0 || static_cast<std::size_t>(index) >= m_pIconIndexes->size())
        return 0;
    return static_cast<int>((*m_pIconIndexes)[static_cast<std::size_t>(index)]);
}

// --- pictures ---

void CViewWnd::GrowToPicture(int width, int height, int fit) {
    // W: the outer rectangle, frame included; the frame, menu and bars add
    // fw across and fh down to the client area C.
    const QRect window = WindowRect();
    const QSize client = ClientSize();
    const int frameWidth = window.width() - client.width();
    const int frameHeight = window.height() - client.height();
    QRect grown = window;
    if (client.width() < width) grown.setWidth(frameWidth + width);
    if (client.height() < height) grown.setHeight(frameHeight + height);
    // The whole framed window stays within the screen's available area, so
    // its bottom border and its scroll bars can be reached; the top-left
    // corner never moves and the window never shrinks.
    QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (display) {
        const QRect area = display->availableGeometry();
        if (grown.width() > area.width()) grown.setWidth(area.width());
        if (grown.height() > area.height()) grown.setHeight(area.height());
        if (grown.right() > area.right()) grown.setRight(std::max(area.right(), window.right()));
        if (grown.bottom() > area.bottom()) grown.setBottom(std::max(area.bottom(), window.bottom()));
    }
    // The content is rebuilt either way, also when the window manager keeps
    // the old size.
    m_redrawPending = true;
    if (grown == window || fit == 0) {
        InvalidateAll();
        return;
    }
    // The frame keeps its thickness: the window itself grows by as much.
    resize(size() + (grown.size() - window.size()));
    InvalidateAll();
}

// --- scroll bars ---

QScrollBar* CViewWnd::Bar(Qt::Orientation bar) const {
    return bar == Qt::Horizontal ? m_area->horizontalScrollBar() : m_area->verticalScrollBar();
}

int CViewWnd::ScrollPos(Qt::Orientation bar) const { return Bar(bar)->value(); }

bool CViewWnd::ScrollBarShown(Qt::Orientation bar) const {
    return (bar == Qt::Horizontal ? m_area->horizontalScrollBarPolicy()
                                  : m_area->verticalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
}

void CViewWnd::SetScrollPos(Qt::Orientation bar, int pos) {
    m_settingScroll = true;
    Bar(bar)->setValue(pos);
    m_settingScroll = false;
}

void CViewWnd::ShowBar(Qt::Orientation bar, bool show) {
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == Qt::Horizontal) {
        if (m_area->horizontalScrollBarPolicy() != policy) m_area->setHorizontalScrollBarPolicy(policy);
    } else {
        if (m_area->verticalScrollBarPolicy() != policy) m_area->setVerticalScrollBarPolicy(policy);
    }
}

void CViewWnd::HideScrollBars() {
    ShowBar(Qt::Horizontal, false);
    ShowBar(Qt::Vertical, false);
}

int CViewWnd::FitScrollBars(int kind, int width, int height, int clientWidth, int clientHeight,
                            bool apply) {
    if (peekar::KindGroupOf(kind) != peekar::KindGroup::Picture) {
        if (apply) {
            SetScrollPos(Qt::Horizontal, 0);
            SetScrollPos(Qt::Vertical, 0);
            HideScrollBars();
        }
        return 0;
    }
    int needs = 0;
    if (width > clientWidth) needs |= 1;
    if (height > clientHeight) needs |= 2;
    if (apply) {
        SetScrollPos(Qt::Horizontal, 0);
        ShowBar(Qt::Horizontal, (needs & 1) != 0);
        SetScrollPos(Qt::Vertical, 0);
        ShowBar(Qt::Vertical, (needs & 2) != 0);
    }
    return needs;
}

int CViewWnd::ScrollTarget(Qt::Orientation bar, int code, int thumbPos) const {
    const QScrollBar* scrollBar = Bar(bar);
    const int pos = scrollBar->value();
    const int min = scrollBar->minimum();
    const int max = scrollBar->maximum();
    const int step = std::abs(max - min) / 5;
    int target = pos;
    switch (code) {
        case SbLineUp:
        case SbPageUp: target = pos - step; break;
        case SbLineDown:
        case SbPageDown: target = pos + step; break;
        case SbThumbPosition:
        case SbThumbTrack: target = thumbPos; break;
        default: break;
    }
    return std::clamp(target, min, max);
}

void CViewWnd::OnScroll(Qt::Orientation bar, int code, int thumbPos) {
    const int target = ScrollTarget(bar, code, thumbPos);
    if (target == Bar(bar)->value()) return;
    SetScrollPos(bar, target);
    BarMoved(bar);
}

void CViewWnd::BarMoved(Qt::Orientation) {
    // The next paint rebuilds the content at the new position; a GIF starts
    // again from its first frame on a cleared background.
    ReleaseBackBuffer();
    m_frameIndex = 0;
    InvalidateAll();
}

// --- back buffer and paint ---

bool CViewWnd::EnsureBackBuffer() {
    if (!m_backBuffer.empty()) return false;
    const QSize client = ClientSize();
    m_backBuffer = peekar::MakeRaster(client.width(), client.height(), m_windowColour);
    return true;
}

void CViewWnd::ReleaseBackBuffer() { m_backBuffer = peekar::Raster{}; }

QImage CViewWnd::BackBufferImage() const {
    if (m_backBuffer.empty()) return {};
    return QImage(reinterpret_cast<const uchar*>(m_backBuffer.pixels.data()), m_backBuffer.width,
                  m_backBuffer.height, m_backBuffer.width * 4, QImage::Format_RGB32)
        .copy();
}

void CViewWnd::PaintClient(QPainter& painter) {
    const bool rebuilt = EnsureBackBuffer();
    if (rebuilt || m_redrawPending) {
        // Extracting a page of icons can take a moment; animation steps are
        // too quick to show the wait cursor for.
        std::optional<WaitCursor> wait;
        if (IsGridKind()) wait.emplace();
        FreeAnimatedCursors();
        KillViewerTimer();
        m_markCell = -1;
        switch (peekar::ViewerModeOf(m_shownKind)) {
            case peekar::ViewerMode::EntryIcons: {
                const int used = DrawGrid(m_firstIndex, false);
                m_lastIndex = m_firstIndex + used - 1;
                Post(peekar::ViewerToPanel::WmPageDrawn);
                if (peekar::KindRowOf(m_shownKind)->animatedCursors && !m_aniIcons.empty()) {
                    StartViewerTimer(static_cast<int>(m_speed));
                    m_timerInterval = m_speed;
                }
                break;
            }
            case peekar::ViewerMode::TypeIcons: {
                const int used = DrawGrid(m_firstIndex, true);
                m_lastIndex = m_firstIndex + used - 1;
                break;
            }
            case peekar::ViewerMode::StillPicture:
                if (m_pictureFault != peekar::PictureFault::None) {
                    DrawFaultLine();
                } else {
                    DrawPicture();
                }
                break;
            case peekar::ViewerMode::AnimatedPicture:
                if (m_pictureFault != peekar::PictureFault::None) {
                    DrawFaultLine();
                } else {
                    DrawGifFrame();
                }
                break;
            case peekar::ViewerMode::None: break;
        }
    }
    // The display is true-colour: palettes need no realizing before the copy.
    if (!m_backBuffer.empty()) {
        const QImage image(reinterpret_cast<const uchar*>(m_backBuffer.pixels.data()),
                           m_backBuffer.width, m_backBuffer.height, m_backBuffer.width * 4,
                           QImage::Format_RGB32);
        painter.drawImage(0, 0, image);
    }
    if (IsGridKind()) {
        UpdateSelection();
        DrawMark(painter);
    }
    if (m_scrollSetupPending) {
        m_scrollSetupPending = false;
        // Showing or hiding a bar resizes the client; that is done after the
        // paint, never inside it.
        if (!m_scrollSetupQueued) {
            m_scrollSetupQueued = true;
            QMetaObject::invokeMethod(this, [this] { ApplyScrollSetup(); }, Qt::QueuedConnection);
        }
    }
    m_redrawPending = false;
    // The picture handed over last is on screen now.
    if (m_presentPending) FinishPresent();
}

// The client shows one centred line that says why the picture cannot be shown.
void CViewWnd::DrawFaultLine() {
    peekar::FillRect(m_backBuffer, 0, 0, m_backBuffer.width, m_backBuffer.height, m_windowColour);
    KillViewerTimer();
    if (m_backBuffer.empty()) return;
    QImage canvas(reinterpret_cast<uchar*>(m_backBuffer.pixels.data()), m_backBuffer.width,
                  m_backBuffer.height, m_backBuffer.width * 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setFont(m_area->viewport()->font());
    painter.setPen(m_area->viewport()->palette().color(QPalette::Text));
    painter.drawText(canvas.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(peekar::PictureFaultText(m_pictureFault)));
}

void CViewWnd::ApplyScrollSetup() {
    m_scrollSetupQueued = false;
    const QSize client = ClientSize();
    m_scrollNeeds = FitScrollBars(m_shownKind, m_extent.width(), m_extent.height(), client.width(),
                                  client.height(), true);
}

void CViewWnd::ClientResized() {
    ReleaseBackBuffer();
    // A GIF is drawn again from its first frame on the new client, as after
    // a scroll: the rebuild must not step the animation ahead of its delays.
    if (peekar::ViewerModeOf(m_shownKind) == peekar::ViewerMode::AnimatedPicture) m_frameIndex = 0;
    if (IsGridKind()) {
        m_redrawPending = true;
        InvalidateAll();
    }
    m_scrollSetupPending = true;
}

// --- window state ---

void CViewWnd::closeEvent(QCloseEvent* event) {
    // The viewer has no close box; a close request from the window manager
    // would leave the panel without its viewer, so only the panel may close it.
    if (m_allowClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CViewWnd::MinimiseWithPanel() {
    // Already minimised by the user: there is nothing to follow, and no
    // state change would ever end the following.
    if (isMinimized()) return;
    showMinimized();
    // Minimising a maximised window passes through states the window
    // manager reports on the way (X11: maximised off, hidden, maximised on);
    // none of them is the user restoring the viewer.
    m_followingPanel = true;
}

void CViewWnd::RestoreWithPanel(Qt::WindowStates state) {
    m_followingPanel = false;
    setWindowState((windowState() & ~Qt::WindowMinimized) | state);
    show();
}

void CViewWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimized = (change->oldState() & Qt::WindowMinimized) != 0;
        if (m_followingPanel) {
            // Following the panel down until the window manager has it minimised.
            if (isMinimized()) m_followingPanel = false;
        } else if (wasMinimized && !isMinimized() && m_pPanel && m_pPanel->isMinimized()) {
            // Restoring the minimised viewer restores the panel too.
            m_pPanel->showNormal();
        }
    }
    QMainWindow::changeEvent(event);
}

void CViewWnd::timerEvent(QTimerEvent* event) { OnTimer(event->timerId()); }

void CViewWnd::OnKeyDown(int key) {
    switch (key) {
        case Qt::Key_Up: Post(peekar::ViewerToPanel::WmMoveSelection, -1); break;
        case Qt::Key_Down: Post(peekar::ViewerToPanel::WmMoveSelection, 1); break;
        case Qt::Key_S: Post(peekar::ViewerToPanel::WmCommand, 1009); break;
        case Qt::Key_P: Post(peekar::ViewerToPanel::WmCommand, 1010); break;
        default: break;
    }
}
