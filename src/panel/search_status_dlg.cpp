/*
 * Shows the progress of a search in a modeless window of fixed size, whose two path texts the
 * setters replace. The button only stores 1 in the flag handed to the constructor; it neither
 * waits nor closes the window. Close events are refused until AllowClose has been called.
 */
#include "panel/search_status_dlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "panel/dialog_units.h"
#include "panel/panel_messages.h"
#include "panel/path_label.h"

using namespace peekar;

// CustomizeWindowHint drops the default title bar buttons, so the title alone remains.
CSearchStatusDlg::CSearchStatusDlg(std::atomic<int>* abortFlag, QWidget* panel)
    : QDialog(panel, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_pAbortFlag(abortFlag) {
    setWindowTitle(QStringLiteral("調査状況"));
    setModal(false);
    setFont(DialogFont(font()));
    // The units are measured from the font, so setFont has to come first.
    const DialogUnits du(font());
    setFixedSize(du.X(154), du.Y(103));

    auto label = [&](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setGeometry(r);
        return l;
    };
    // The folder and file texts are paths: wrapped anywhere, shortened in the
    // middle when too long, never drawn over the captions below them.
    auto path = [&](QRect r) {
        auto* l = new CPathLabel(this);
        l->setGeometry(r);
        return l;
    };
    label(QStringLiteral("調査フォルダ"), du.Rect(45, 7, 66, 12));
    m_folder = path(du.Rect(7, 21, 140, 22));
    // The name carries the control id, here "ctl1003".
    m_folder->setObjectName(QStringLiteral("ctl%1").arg(PanelId::StatusFolder));
    label(QStringLiteral("検索ファイル"), du.Rect(48, 45, 63, 9));
    m_file = path(du.Rect(7, 55, 140, 23));
    m_file->setObjectName(QStringLiteral("ctl%1").arg(PanelId::StatusFile));
    m_abort = new QPushButton(QStringLiteral("中断"), this);
    m_abort->setObjectName(QStringLiteral("ctl%1").arg(PanelId::StatusAbort));
    m_abort->setGeometry(du.Rect(47, 81, 55, 15));
    // An auto-default button in a QDialog can be pressed by Enter, which here would abort the
    // search.
    m_abort->setAutoDefault(false);
    connect(m_abort, &QPushButton::clicked, this, &CSearchStatusDlg::OnAbort);
}

void CSearchStatusDlg::OnAbort() {
    // The flag is atomic, so another thread can read it while this one writes; with a null flag
    // the button does nothing.
    if (m_pAbortFlag != nullptr) m_pAbortFlag->store(1);
}

void CSearchStatusDlg::SetFolderText(const QString& text) { m_folder->setText(text); }
void CSearchStatusDlg::SetFileText(const QString& text) { m_file->setText(text); }
QString CSearchStatusDlg::folderText() const { return m_folder->text(); }
QString CSearchStatusDlg::fileText() const { return m_file->text(); }

// AllowClose must precede close(), or the event is ignored and the window stays.
void CSearchStatusDlg::closeEvent(QCloseEvent* event) {
    // No close box: only the end of the search closes the window.
    if (m_allowClose)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
