// CViewWnd: the commands of the viewer's menu and dragging an entry out of
// the viewer.
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cerrno>
#include <cstdlib>

#include "viewer/option_sheet.h"
#include "viewer/command_event.h"
#include "model/native_path.h"
#include "model/path_helpers.h"
#include "codecs/bmp_file.h"
#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "codecs/jpeg_any.h"
#include "transfer/drop_blocks.h"
#include "codecs/icon_image_set.h"
#include "viewer/cursor_frames_dlg.h"
#include "viewer/dialog_provider.h"
#include "viewer/icon_save_types.h"
#include "viewer/picture_transfer.h"
#include "viewer/view_wnd.h"
#include "viewer/wait_cursor.h"
#include "viewer/wallpaper.h"
#include "viewer/write_failure.h"

#include "model/file_kind.h"
#include "files/icon_files.h"
#include "files/icon_extract.h"
#include "files/picture_files.h"

namespace {

// Both copying and dragging pass this to MakeIconDib, so the two give an icon's picture in the
// same way.
constexpr std::uint32_t kWhite = 0xFFFFFF;


// A kind shown one picture at a time: copies and drags the picture shown.
bool IsStillPictureKind(int kind) { return peekar::KindGroupOf(kind) == peekar::KindGroup::Picture; }

// A kind whose entries are icons: copies and drags the entry's icon too.
bool IsIconKind(int kind) { return peekar::ViewerModeOf(kind) == peekar::ViewerMode::EntryIcons; }

}  // namespace

// True means that the id belongs to this menu, not that anything happened: with no entry selected
// OnCopy returns at once and the command still counts as handled. False leaves the id to the
// caller.
bool CViewWnd::RunCommand(int id) {
    switch (id) {
        case IdCopy: OnCopy(); return true;
        case IdExtractIcon: OnExtractIcon(); return true;
        case IdAllFrames: OnAllFrames(); return true;
        case IdConvertBmp: OnConvertBmp(); return true;
        case IdWallpaper: OnWallpaper(); return true;
        // The empty path takes the wallpaper away. The result is dropped, so a desktop with no
        // known way to do it gives no message.
        case IdNoWallpaper: peekar::SetDesktopWallpaper(std::string()); return true;
        case IdOptions: OnOptions(); return true;
        case IdHelp: peekar::SendCommand(QCoreApplication::instance(), peekar::kCommandHelp); return true;
        case IdVersion: Post(peekar::ViewerToPanel::WmSysCommand, 16); return true;
        default: return false;
    }
}

// Gives -1 when there is no list, no selection, or a row at or beyond EntryCount(), so a result of
// 0 or more can go straight to EntryText and EntryIconIndex.
int CViewWnd::SelectedIndex() const {
    if (!m_pResultList) return -1;
    const int sel = m_pResultList->GetCurSel();
    return sel >= 0 && sel < EntryCount() ? sel : -1;
}

void CViewWnd::OnCopy() {
    const int sel = SelectedIndex();
    if (sel < 0) return;
    const std::string path = EntryText(sel);
    const std::optional<peekar::ByteBlock> text = peekar::MakeTextBlock(path);
    peekar::PackedDib picture;
    if (IsStillPictureKind(m_shownKind)) {
        picture = StoredDib();
    } else if (IsIconKind(m_shownKind)) {
        picture = peekar::MakeIconDib(path, EntryIconIndex(sel), kWhite);
    }
    // Text or picture alone is enough to copy. Without this check the clipboard's old contents
    // would be replaced by nothing.
    if (!text && picture.empty()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // The clipboard takes ownership of the mime data. No file block is passed here, whereas
    // OnMouseMove passes one.
    clipboard->setMimeData(peekar::MakeTransferData(text, picture, std::nullopt));
}

void CViewWnd::OnExtractIcon() {
    const int sel = SelectedIndex();
    if (sel < 0) return;
    const std::string path = EntryText(sel);
    const int index = EntryIconIndex(sel);
    // An entry that is already an icon file ends the command before the dialog opens.
    if (UpperExtension(path) == "ICO") return;
    const std::optional<peekar::SaveChoice> chosen = peekar::Dialogs().SaveFileOfType(
        this, peekar::IconSaveTypes(), QStringLiteral("保存するアイコンファイルの指定"),
        peekar::PathFolder(g_lastIconPath));
    if (!chosen) return;
    g_lastIconPath = chosen->path;
    // Only a path without an extension gets one: "a" becomes "a.ICO", while "a.b" stays. The path
    // is kept even if the steps below fail, so the next dialog starts in the same folder.
    if (peekar::PathExtension(g_lastIconPath).empty()) g_lastIconPath += ".ICO";
    // Both writers below dereference this icon, so a null one ends the command first, without a
    // message and with no file written.
    const peekar::IconPtr icon = peekar::ExtractIcon(path, index);
    if (!icon) return;
    const int written =
        chosen->type == peekar::kFullColourIcon
            ? peekar::WriteFullColourIconFile(
                  peekar::ImagesToSave(peekar::ExtractIconImages(path, index), *icon, 0),
                  g_lastIconPath)
            : peekar::WriteIconFile(*icon, g_lastIconPath, m_dc);
    if (written == 1) {
        ShellOpen(g_lastIconPath);
    } else {
        peekar::ReportWriteFailure(this, g_lastIconPath, errno);
    }
}

void CViewWnd::OnAllFrames() {
    const int sel = SelectedIndex();
    if (sel < 0) return;
    CCursorFramesDlg dialog(this);
    dialog.m_path = EntryText(sel);
    peekar::Dialogs().RunModal(dialog);
}

void CViewWnd::OnConvertBmp() {
    const QMessageBox::StandardButton answer = peekar::Dialogs().MessageBox(
        this,
        QStringLiteral("256色に減色するときは「はい」、フルカラーのままは「いいえ」を押してください"),
        QStringLiteral("減色の指定"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Closing the box or choosing Cancel ends here. Yes asks for 256 colours and No for full
    // colour.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    const int reduce = answer == QMessageBox::Yes ? 1 : 0;
    const int sel = SelectedIndex();
    if (sel < 0) return;
    const std::string path = EntryText(sel);
    const std::optional<std::string> chosen = peekar::Dialogs().SaveFileName(
        this, QStringLiteral(" (*.bmp)"), QStringLiteral("保存するBMPファイルの指定"),
        peekar::PathFolder(g_lastBmpPath));
    if (!chosen) return;
    g_lastBmpPath = *chosen;
    // Only Failed brings up a message. A copy still at NotMade ends the command silently.
    peekar::CopyOutcome copy = peekar::CopyOutcome::NotMade;
    int error = 0;
    {
        WaitCursor wait;
        peekar::ReadAnyJpegFile(path, nullptr, nullptr, nullptr, reduce, &g_lastBmpPath, nullptr,
                                &copy);
        // errno is taken inside the block, before the WaitCursor's destructor and the message box
        // run, since either may change it.
        error = errno;
    }
    if (copy == peekar::CopyOutcome::Failed) peekar::ReportWriteFailure(this, g_lastBmpPath, error);
}

void CViewWnd::OnWallpaper() {
    const int sel = SelectedIndex();
    if (sel < 0) return;
    const peekar::KindRow* kind = peekar::KindRowOf(m_shownKind);
    if (!kind || !kind->setsWallpaper) return;
    const std::string& target = m_settings.wallpaperPath;
    if (target.empty()) return;
    const std::string path = EntryText(sel);
    peekar::CopyOutcome copy = peekar::CopyOutcome::NotMade;
    int error = 0;
    {
        WaitCursor wait;
        // For a JPEG the screen decides on reduction: 1 on a palette screen, 0 otherwise. For a
        // BMP m_settings.ReduceColor decides.
        if (kind->decoder == peekar::PictureDecoder::Jpeg) {
            peekar::ReadAnyJpegFile(path, nullptr, nullptr, nullptr, m_dc.paletteScreen ? 1 : 0,
                                    &target, nullptr, &copy);
        } else {
            peekar::ReadBmpFile(path, nullptr, nullptr, nullptr, m_settings.ReduceColor, &target,
                                nullptr, &copy);
        }
        error = errno;
        // The desktop is pointed only at a file this command wrote whole: not
        // at an older wallpaper file left by an earlier command.
        if (copy == peekar::CopyOutcome::Written) peekar::SetDesktopWallpaper(target);
    }
    if (copy == peekar::CopyOutcome::Failed) peekar::ReportWriteFailure(this, target, error);
}

void CViewWnd::OnOptions() {
    // RunOptions gets m_settings itself, so the old value must be read first for the comparison
    // below to see a change.
    const int orientation = m_settings.ExifOrientation;
    peekar::RunOptions(m_settings, m_dc.paletteScreen,
                       [this](unsigned msg, std::intptr_t wParam) { Post(msg, wParam); },
                       m_pPanel);
    if (m_settings.ExifOrientation == orientation) return;
    // Photos decoded ahead were turned (or not) by the old choice; the shown
    // one is decoded again unless a slideshow step waits on it.
    DropNeighbours();
    if (m_shownDecoder == peekar::PictureDecoder::Jpeg && m_shownIndex >= 0 && m_pDoneFlag == nullptr)
        ShowJpeg(m_shownIndex, m_settings.FitToPicture, nullptr);
}

void CViewWnd::OnMouseMove(QPoint point, bool leftHeld) {
    if (!leftHeld) return;
    // The distance is the sum of both axes: 3 across and 1 down makes 4 and does nothing yet, 3
    // and 2 makes 5 and starts a drag.
    if (std::abs(point.x() - m_pressPoint.x()) + std::abs(point.y() - m_pressPoint.y()) < 5) return;

    std::optional<peekar::ByteBlock> files;
    std::string path;
    peekar::PackedDib picture;
    if (IsStillPictureKind(m_shownKind)) {
        const int sel = SelectedIndex();
        if (sel < 0) return;
        picture = StoredDib();
        if (picture.empty()) return;
        path = EntryText(sel);
        files = peekar::MakeDropFile(path);
    } else if (peekar::KindRowOf(m_shownKind)) {
        // The cell comes from where the button went down, as the pointer has moved at least 5
        // pixels since and may be over a neighbour.
        const int cell = CellAt(m_pressPoint);
        if (cell < 0) return;
        // With m_firstIndex 20, cell 3 is entry 23. On a last page that is not full, cells after
        // the last entry are turned away by the EntryCount() check.
        const int index = m_firstIndex + cell;
        if (index >= EntryCount()) return;
        path = EntryText(index);
        files = peekar::MakeDropFile(path);
        if (IsIconKind(m_shownKind)) picture = peekar::MakeIconDib(path, EntryIconIndex(index), kWhite);
    } else {
        return;
    }
    // Path text alone does not start a drag, though it is enough for OnCopy.
    if (!files && picture.empty()) return;
    // The file, its path as text for receivers that take text only, and
    // the picture.
    peekar::Dialogs().Drag(m_area, peekar::MakeTransferData(peekar::MakeTextBlock(path), picture, files));
}
