#include <QApplication>

#include "panel/panel_dlg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    peekar::AppSettings settings;
    CPanelDlg panel(settings);
    panel.exec();
    return 0;
}
