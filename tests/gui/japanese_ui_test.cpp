// The program speaks Japanese whatever the locale: Qt's standard buttons and
// the save dialog come from Qt's Japanese translations, the interface font
// has real half-width katakana, and texts in the status window and the media
// error box stay inside their places.
#include <QAbstractButton>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <memory>

#include "app/japanese_ui.h"
#include "panel/kind_list.h"
#include "media/mci_device.h"
#include "panel/panel_messages.h"
#include "panel/path_label.h"
#include "panel/search_status_dlg.h"
#include "viewer/dialog_provider.h"

namespace {

// A button text without its mnemonic: "はい(&Y)" and "&Yes" become "はい" and "Yes".
QString Plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

bool HasJapanese(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF) return true;
    }
    return false;
}

}  // namespace

class JapaneseUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // An English locale must not matter.
        qputenv("LANG", "en_US.UTF-8");
        QVERIFY2(peekar::InstallJapaneseUi(*qApp), "qtbase_ja could not be loaded");
    }

    void theReduceQuestionsButtonsAreJapanese() {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("減色の指定"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(Plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("はい"));
        QCOMPARE(Plain(box.button(QMessageBox::No)->text()), QStringLiteral("いいえ"));
        QCOMPARE(Plain(box.button(QMessageBox::Cancel)->text()), QStringLiteral("キャンセル"));
        QDialogButtonBox okCancel(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(Plain(okCancel.button(QDialogButtonBox::Cancel)->text()), QStringLiteral("キャンセル"));
    }

    void theSaveDialogIsJapanese() {
        const std::unique_ptr<QFileDialog> dialog =
            peekar::MakeSaveDialog(nullptr, QStringLiteral(" (*.bmp)"),
                                   QStringLiteral("保存するBMPファイルの指定"), "/tmp");
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            const QLabel* label = dialog->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label, name);
            QVERIFY2(HasJapanese(label->text()), qPrintable(label->text()));
        }
        const QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        const QAbstractButton* save = buttons->button(QDialogButtonBox::Save);
        QVERIFY(save);
        QVERIFY2(HasJapanese(save->text()), qPrintable(save->text()));
    }

    // Every character of the kind labels, the half-width katakana among
    // them, is in the font the list draws with: none falls back to another.
    void theKindLabelsAreDrawnFromOneJapaneseFont() {
        const QFont font = QApplication::font();
        QVERIFY2(peekar::JapaneseUiFamilies().contains(QFontInfo(font).family()),
                 qPrintable(QFontInfo(font).family()));
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        int halfWidth = 0;
        for (const QString& label : peekar::KindLabels()) {
            for (const QChar c : label) {
                QVERIFY2(raw.supportsCharacter(c), qPrintable(label + QStringLiteral(": ") + c));
                if (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ++halfWidth;
            }
        }
        QVERIFY(halfWidth > 10);
    }

    // A long path without spaces stays inside its label, above the caption
    // "検索ファイル", shortened in the middle; a short one is shown whole.
    void statusWindowPathsStayInTheirPlace() {
        std::atomic<int> abort{0};
        CSearchStatusDlg status(&abort, nullptr);
        const QString deep = QStringLiteral("/home/user/") + QString(60, QLatin1Char('x')) +
                             QStringLiteral("/写真/") + QString(80, QLatin1Char('y')) +
                             QStringLiteral("/final-folder");
        status.SetFolderText(deep);
        auto* folder = status.findChild<CPathLabel*>(
            QStringLiteral("ctl%1").arg(peekar::PanelId::StatusFolder));
        QVERIFY(folder);
        QLabel* caption = nullptr;
        for (QLabel* l : status.findChildren<QLabel*>()) {
            if (l->text() == QStringLiteral("検索ファイル")) caption = l;
        }
        QVERIFY(caption);
        QVERIFY(folder->geometry().bottom() < caption->geometry().top());
        const QString shown = folder->shownText();
        QVERIFY(shown.startsWith(QStringLiteral("/home/user/")));
        QVERIFY(shown.endsWith(QStringLiteral("/final-folder")));
        QVERIFY(shown.contains(QChar(0x2026)));
        const QRect needed = QFontMetrics(folder->font())
                                 .boundingRect(QRect(0, 0, folder->contentsRect().width(), 1 << 20),
                                               CPathLabel::kFlags, shown);
        QVERIFY(needed.height() <= folder->contentsRect().height());
        status.SetFolderText(QStringLiteral("/tmp/short"));
        QCOMPARE(folder->shownText(), QStringLiteral("/tmp/short"));
    }

    // Media errors show one sentence a line, so no word is broken: every
    // line ends a sentence.
    void mediaErrorsBreakBetweenSentences() {
        for (int code = 0; code <= static_cast<int>(peekar::MciError::DeviceError); ++code) {
            const QString text =
                QString::fromStdString(peekar::MciGetErrorString(static_cast<peekar::MciError>(code)));
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                QVERIFY2(line.endsWith(QStringLiteral("。")), qPrintable(text));
                QCOMPARE(line.count(QStringLiteral("。")), 1);
            }
        }
    }
};

QTEST_MAIN(JapaneseUiTest)
#include "japanese_ui_test.moc"
