// CPanelDlg: the browser panel, the program's main window.
#pragma once

#include <QDialog>

#include "app/app_settings.h"

class CPanelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPanelDlg(peekar::AppSettings& settings, QWidget* parent = nullptr);
    ~CPanelDlg() override;

private:
    peekar::AppSettings& m_settings;
};
