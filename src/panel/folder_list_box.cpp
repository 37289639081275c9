/*
 * The list is refilled as a whole each time a folder is opened: ShowFolder puts the folder itself
 * in row 0 and its sorted subfolders below. Opening an entry by double click or Enter leads to
 * OnDoubleClick, which calls ShowFolder again, going up for row 0 and down for other rows. Each
 * item carries only its path; label, image and indent are worked out from the row number and
 * m_firstImage at painting time, so row 0 must stay the folder itself.
 */
#include "panel/folder_list_box.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "model/native_path.h"
#include "model/path_helpers.h"
#include "panel/image_list.h"
#include "panel/list_item_delegate.h"
#include "panel/owner_draw.h"
#include "platform/drive_types.h"

using namespace peekar;

namespace {

// Paths are kept as raw bytes under this role, so names that are not valid text can still be
// opened.
constexpr int kPathRole = Qt::UserRole;

// The order of a sorted list box: letters compared without case first.
bool SortsBefore(const std::string& a, const std::string& b) {
    const std::string ua = AsciiUpper(a), ub = AsciiUpper(b);
    return ua != ub ? ua < ub : a < b;
}

}  // namespace

CFolderListBox::CFolderListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ListItemDelegate<CFolderListBox>(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QListWidget::itemDoubleClicked, this, &CFolderListBox::OnDoubleClick);
    // The application's key rules let Enter through to this list only.
    setProperty(peekar::kTakesEnterProperty, true);
}

void CFolderListBox::Create(const QRect& rect, int id, int itemHeight) {
    m_itemHeight = itemHeight;
    setProperty("controlId", id);
    setGeometry(rect);
    m_textHeight = TextHeightOf(QFontMetrics(font()));
    m_itemHeight = std::max(m_itemHeight, 1);
    show();
}

void CFolderListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_textHeight = TextHeightOf(QFontMetrics(font()));
        scheduleDelayedItemsLayout();
    }
    QListWidget::changeEvent(event);
}

// The pointer is kept, not owned, so the image list must outlive its use here. Its size is read
// once, so it has to be filled before this call.
void CFolderListBox::SetImageList(const CImageList* imageList, int margin) {
    m_pImageList = imageList;
    m_imageWidth = imageList ? imageList->width() : 0;
    m_imageHeight = imageList ? imageList->height() : 0;
    m_margin = margin;
}

// Asks for the selection rather than the current row, because clearSelection leaves the current
// item in place.
int CFolderListBox::GetCurSel() const {
    const QList<QListWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? -1 : row(sel.first());
}

std::string CFolderListBox::GetText(int index) const {
    const QListWidgetItem* it = item(index);
    if (it == nullptr) return {};
    return it->data(kPathRole).toByteArray().toStdString();
}

void CFolderListBox::AddEntry(const std::string& path) {
    auto* it = new QListWidgetItem;
    it->setData(kPathRole, QByteArray::fromStdString(path));
    addItem(it);
}

bool CFolderListBox::ShowFolder(const std::string& path, bool goUp) {
    setUpdatesEnabled(false);
    clear();
    std::string current = goUp ? PathFolder(path) : path;
    if (current.empty()) current.push_back('/');
    AddEntry(current);

    // The first entry's picture: the go-up arrow below a root, else the drive's.
    const std::string parent = PathParent(current);
    if (parent != current) {
        m_firstImage = 1;
    } else {
        const int type = DriveTypeOf(current);
        // A drive type outside the known range falls back to image 0, the folder.
        m_firstImage = (type >= kDriveRemovable && type <= kDriveRamDisk) ? type : 0;
    }

    bool listed = false;
    std::vector<std::string> folders;
    if (DIR* dir = opendir(current.c_str())) {
        listed = true;
        while (const dirent* e = readdir(dir)) {
            const char* n = e->d_name;
            // Skips exactly "." and ".."; other dot names such as ".config" stay in.
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            const std::string child = PathJoin(current, n);
            // The entry type spares a stat call for plain files and folders. Links are followed,
            // so a link to a folder is listed and a broken one is not; file systems that report no
            // type are also settled by stat.
            const bool folder = e->d_type == DT_DIR ||
                                ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && [&] {
                                    struct stat st {};
                                    return stat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                                }());
            if (folder) folders.push_back(child);
        }
        closedir(dir);
    }
    std::sort(folders.begin(), folders.end(), SortsBefore);
    for (const std::string& f : folders) AddEntry(f);

    int select = 0;
    if (goUp) {
        // Going up, the folder just left is looked up among the new entries; when it is not there,
        // nothing is selected.
        select = -1;
        const std::string wanted = AsciiUpper(path);
        for (int i = 0; i < count(); ++i) {
            if (AsciiUpper(GetText(i)) == wanted) {
                select = i;
                break;
            }
        }
    }
    if (select >= 0) {
        setCurrentRow(select);
        scrollToItem(item(select));
    } else {
        clearSelection();
    }
    setUpdatesEnabled(true);
    // Row 0 is filled in even when the folder could not be read, so the user can still go back up.
    return listed;
}

int CFolderListBox::ImageOf(int index) const { return index == 0 ? m_firstImage : 0; }

QString CFolderListBox::LabelOf(int index) const {
    if (ImageOf(index) == 1) return QStringLiteral("上の階層へ戻る");
    const std::string name = PathLastComponent(GetText(index));
    return peekar::FromNativePath(name);
}

void CFolderListBox::DrawSunkenFrame(QPainter& parentPainter) const { DrawSunkenFrameAround(parentPainter, *this); }

void CFolderListBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
    if (index < 0 || index >= count()) return;
    const int image = ImageOf(index);
    // Subfolders are indented by one image width: with margin 4 and width 16, row 0 has its image
    // at 4 and text at 24, the others at 20 and 40.
    const int imageX = rect.left() + (index == 0 ? m_margin : m_margin + m_imageWidth);
    const int textX = imageX + m_imageWidth + m_margin;
    DrawListText(painter, textX, CentreY(rect.top(), rect.height(), m_textHeight), LabelOf(index), selected,
                 *this);
    if (m_pImageList != nullptr)
        m_pImageList->Draw(painter, image, imageX, CentreY(rect.top(), rect.height(), m_imageHeight));
}

void CFolderListBox::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries the keypad modifier, which is masked out so that both Enter
    // keys count as unmodified.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // Taken here, so that it never reaches the dialog as "accept".
        event->accept();
        OnDoubleClick(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CFolderListBox::OnDoubleClick(QListWidgetItem*) {
    const int sel = GetCurSel();
    if (sel < 0) return;
    // GetText returns a copy, so the path survives the clear() inside ShowFolder.
    ShowFolder(GetText(sel), sel == 0);
}
