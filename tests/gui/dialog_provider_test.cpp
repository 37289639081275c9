// The save dialog of several file types, as the user answers it: the type
// chosen comes back with the path, and a dialog the user cancels gives
// nothing.
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "viewer/dialog_provider.h"
#include "viewer/icon_save_types.h"

namespace {

// Answers the next save dialog: picks `type` and `file`, or cancels.
void AnswerSaveDialog(int type, const QString& file, bool accept) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerSaveDialog(type, file, accept);  // not shown yet
            return;
        }
        dialog->selectNameFilter(peekar::IconSaveTypes().at(type));
        dialog->selectFile(file);
        QDialog* asked = dialog;  // accept() is the dialog's: the file dialog checks the name
        if (accept) asked->accept();
        else asked->reject();
    });
}

}  // namespace

class DialogProviderTest : public QObject {
    Q_OBJECT
private slots:
    void theTypeChosenComesBackWithThePath_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("16 colours") << 0;
        QTest::newRow("full colour") << 1;
    }
    void theTypeChosenComesBackWithThePath() {
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/saved.ico");
        AnswerSaveDialog(type, file, true);
        const std::optional<peekar::SaveChoice> choice = peekar::Dialogs().SaveFileOfType(
            nullptr, peekar::IconSaveTypes(), QStringLiteral("保存するアイコンファイルの指定"),
            dir.path().toStdString());
        QVERIFY(choice);
        QCOMPARE(QString::fromStdString(choice->path), file);
        QCOMPARE(choice->type, type);
    }

    void cancellingGivesNothing() {
        QTemporaryDir dir;
        AnswerSaveDialog(1, dir.path() + QStringLiteral("/x.ico"), false);
        QVERIFY(!peekar::Dialogs().SaveFileOfType(nullptr, peekar::IconSaveTypes(),
                                                  QStringLiteral("t"), dir.path().toStdString()));
    }
};

QTEST_MAIN(DialogProviderTest)
#include "dialog_provider_test.moc"
