/*
 * Shows seven settings as check boxes in a modal sheet and writes them back when the user presses
 * OK. The values pass through int members of the page: RunOptions copies the settings into them,
 * the first show event copies them to the boxes, accept() copies the boxes back, and RunOptions
 * then stores them in the settings. The members therefore have to be set before the sheet is first
 * shown.
 */
#include "viewer/option_sheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>

#include <algorithm>
#include <iterator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "viewer/dialog_provider.h"

namespace {

struct BoxRow {
    int id;
    const char* text;
    int x, y, width, height;  // dialog units
};

// Row i describes m_boxes[i], an array of fixed size 7 in the header. A new row needs a larger
// array there and a case in Member(), whose result DoDataExchange dereferences.
constexpr BoxRow kRows[] = {
    {COptionPage1::IdTopMost, "ｺﾝﾄﾛｰﾙｳｨﾝﾄﾞｳは常に前面", 7, 7, 109, 11},
    {COptionPage1::IdFullPath, "ﾘｽﾄのﾌｧｲﾙ名はﾌﾙﾊﾟｽ", 7, 21, 108, 8},
    {COptionPage1::IdFitToPicture, "画像にあわせてｳｨﾝﾄﾞｳを大きくする", 7, 34, 151, 8},
    {COptionPage1::IdAutoScroll, "BMP,JPEGは自動的にスクロール", 7, 46, 169, 8},
    {COptionPage1::IdUseDustBox, "ﾌｧｲﾙ削除はゴミ箱を使う", 7, 60, 169, 8},
    {COptionPage1::IdReduceColor, "減色する（遅いけどきれい）", 7, 73, 120, 10},
    {COptionPage1::IdExifOrientation, "写真はEXIFの向きに合わせて表示する", 7, 87, 169, 10},
};
constexpr int kBoxCount = static_cast<int>(std::size(kRows));

}  // namespace

COptionPage1::COptionPage1(QWidget* parent) : QWidget(parent) {
    // Dialog units measured on the page's font: x by a quarter of the average
    // character width, y by an eighth of the character height.
    const QFontMetrics metrics(font());
    // Kept as a double so that rounding down happens once per coordinate: an average width of 7
    // gives 1.75, and x = 7 lands on pixel 12, where a whole unit of 1 would give 7.
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    for (int i = 0; i < kBoxCount; ++i) {
        const BoxRow& row = kRows[i];
        auto* box = new QCheckBox(QString::fromUtf8(row.text), this);
        box->setObjectName(QString::number(row.id));
        // Wide enough for the text in whatever font the desktop gives.
        const int width = std::max(static_cast<int>(row.width * unitX), box->sizeHint().width());
        const int height = std::max(static_cast<int>(row.height * unitY), box->sizeHint().height());
        box->setGeometry(static_cast<int>(row.x * unitX), static_cast<int>(row.y * unitY), width, height);
        m_boxes[i] = box;
    }
    // The boxes are placed by hand without a layout, so this minimum is what gives the page its
    // size. The height follows the last row, which has to stay the lowest in the table, when a
    // tall font pushes it past 110 units.
    setMinimumSize(static_cast<int>(183 * unitX),
                   std::max(static_cast<int>(110 * unitY), m_boxes[kBoxCount - 1]->geometry().bottom() + 8));
}

int* COptionPage1::Member(int id) {
    switch (id) {
        case IdTopMost: return &m_topMost;
        case IdFullPath: return &m_mainListFullPath;
        case IdFitToPicture: return &m_fitToPicture;
        case IdAutoScroll: return &m_autoScroll;
        case IdUseDustBox: return &m_useDustBox;
        case IdReduceColor: return &m_reduceColor;
        case IdExifOrientation: return &m_exifOrientation;
        default: return nullptr;
    }
}

QCheckBox* COptionPage1::CheckBox(int id) const {
    for (int i = 0; i < kBoxCount; ++i)
        if (kRows[i].id == id) return m_boxes[i];
    return nullptr;
}

void COptionPage1::DoDataExchange(bool save) {
    for (int i = 0; i < kBoxCount; ++i) {
        int* member = Member(kRows[i].id);
        // Saving reduces a value to 0 or 1: a member of 2 shows as ticked and comes back as 1.
        if (save) {
            *member = m_boxes[i]->isChecked() ? 1 : 0;
        } else {
            m_boxes[i]->setChecked(*member != 0);
        }
    }
}

void COptionPage1::OnInitDialog(bool paletteScreen) {
    DoDataExchange(false);
    if (!paletteScreen) CheckBox(IdReduceColor)->setEnabled(false);
}

COptionSheet::COptionSheet(bool paletteScreen, QWidget* parent)
    : QDialog(parent), m_paletteScreen(paletteScreen) {
    setWindowTitle(QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ ｼｰﾄ"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_page = new COptionPage1(m_tabs);
    m_tabs->addTab(m_page, QStringLiteral("オプション"));
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionSheet::reject);
    layout->addWidget(buttons);
    // A property sheet has one fixed size: the window offers no maximise.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void COptionSheet::showEvent(QShowEvent* event) {
    if (!m_initialised) {
        m_initialised = true;
        // Runs on the first show only, since by then the caller has set the members; filling again
        // on a later show would discard ticks not yet saved.
        m_page->OnInitDialog(m_paletteScreen);
    }
    QDialog::showEvent(event);
}

void COptionSheet::accept() {
    // Has to come before the base call, which ends the modal run, after which RunOptions reads the
    // members. Cancel goes through reject() and skips this.
    m_page->DoDataExchange(true);
    QDialog::accept();
}

namespace peekar {

bool RunOptions(AppSettings& settings, bool paletteScreen,
                const std::function<void(unsigned msg, std::intptr_t wParam)>& post, QWidget* parent) {
    COptionSheet sheet(paletteScreen, parent);
    COptionPage1& page = sheet.Page();
    page.m_topMost = settings.TopMost;
    page.m_mainListFullPath = settings.MainListFullPath;
    page.m_fitToPicture = settings.FitToPicture;
    page.m_autoScroll = settings.AutoScroll;
    page.m_useDustBox = settings.UseDustBox;
    page.m_reduceColor = settings.ReduceColor;
    page.m_exifOrientation = settings.ExifOrientation;
    if (Dialogs().RunModal(sheet) != QDialog::Accepted) return false;
    // Compared before the setting is overwritten, and stored before posting, so the new value is
    // already in place when the message goes out. With an empty post the setting is still stored.
    if (page.m_topMost != settings.TopMost) {
        settings.TopMost = page.m_topMost;
        if (post) post(OptionMessage::SetTopMost, page.m_topMost);
    }
    if (page.m_mainListFullPath != settings.MainListFullPath) {
        settings.MainListFullPath = page.m_mainListFullPath;
        if (post) post(OptionMessage::SetFullPath, page.m_mainListFullPath);
    }
    settings.FitToPicture = page.m_fitToPicture;
    settings.AutoScroll = page.m_autoScroll;
    settings.UseDustBox = page.m_useDustBox;
    settings.ReduceColor = page.m_reduceColor;
    settings.ExifOrientation = page.m_exifOrientation;
    return true;
}

}  // namespace peekar
