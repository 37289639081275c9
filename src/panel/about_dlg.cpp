/*
 * Lays out a small fixed-size version box in dialog units, so that it grows with the font.
 */
#include "panel/about_dlg.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "panel/dialog_units.h"
#include "panel/image_list.h"

using namespace peekar;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 Peekar"));
    setFont(DialogFont(font()));
    // The units are measured on font(), so the dialog font has to be set first. With an average
    // width of 6 pixels, X(164) is (164 * 6 + 2) / 4 = 246.
    const DialogUnits du(font());
    setFixedSize(du.X(164), du.Y(107));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QString::fromLatin1(kIcon128)));
    // Only the position is in units; the size is in pixels.
    icon->setGeometry(du.X(7), du.Y(7), 32, 32);
    auto* text = new QLabel(QStringLiteral("Peekar Version 3.0"), this);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setGeometry(du.Rect(42, 7, 81, 8));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ctl1"));
    ok->setGeometry(du.Rect(66, 86, 32, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
