#include "panel/panel_dlg.h"

CPanelDlg::CPanelDlg(peekar::AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("Peekar"));
}

CPanelDlg::~CPanelDlg() = default;
