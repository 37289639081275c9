// With no locale set (LANG unset, as under a bare session or a service),
// the program makes Japanese the system locale before Qt starts, so that the
// save dialog's sizes, dates and folder type read in Japanese like its labels;
// a locale the user chose is left alone.
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "app/japanese_ui.h"
#include "viewer/dialog_provider.h"

namespace {

struct Variable {
    const char* name;
    const char* value;  // null: unset
};

void Apply(const std::vector<Variable>& variables) {
    // Cleared first so that neither the calling shell nor the previous data row leaks into the new
    // settings. A null value then stays unset, while an empty string is set as empty.
    for (const char* name : {"LC_ALL", "LANG", "LC_TIME", "LC_NUMERIC"}) ::unsetenv(name);
    for (const Variable& v : variables)
        if (v.value) ::setenv(v.name, v.value, 1);
}

}  // namespace

class JapaneseLocaleTest : public QObject {
    Q_OBJECT
private slots:
    void whichEnvironmentsChooseNoLocale_data() {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("lcTime");
        QTest::addColumn<bool>("none");
        // A null QString stands for an unset variable and differs from "", which is set but empty;
        // isNull() tells them apart in the test.
        const QString unset;
        QTest::newRow("nothing set") << unset << unset << unset << true;
        QTest::newRow("LANG empty") << unset << "" << unset << true;
        QTest::newRow("LANG=C") << unset << "C" << unset << true;
        QTest::newRow("LC_ALL=POSIX") << "POSIX" << unset << unset << true;
        // Plain C and POSIX count as no choice, but C.UTF-8 counts as one and must be kept.
        QTest::newRow("LANG=C.UTF-8") << unset << "C.UTF-8" << unset << false;
        QTest::newRow("LANG=en_US.UTF-8") << unset << "en_US.UTF-8" << unset << false;
        QTest::newRow("LC_ALL=de_DE.UTF-8") << "de_DE.UTF-8" << unset << unset << false;
        QTest::newRow("only LC_TIME") << unset << unset << "en_GB.UTF-8" << false;
    }
    void whichEnvironmentsChooseNoLocale() {
        QFETCH(QString, lcAll);
        QFETCH(QString, lang);
        QFETCH(QString, lcTime);
        QFETCH(bool, none);
        // Named arrays, because Apply receives bare pointers into them and they must outlive that
        // call.
        const QByteArray a = lcAll.toLatin1(), b = lang.toLatin1(), c = lcTime.toLatin1();
        Apply({{"LC_ALL", lcAll.isNull() ? nullptr : a.constData()},
               {"LANG", lang.isNull() ? nullptr : b.constData()},
               {"LC_TIME", lcTime.isNull() ? nullptr : c.constData()}});
        // Asked before the locale is chosen, since choosing sets LANG and would change the answer.
        QCOMPARE(peekar::NoLocaleChosen(), none);
        const QByteArray before = qgetenv("LANG");
        QCOMPARE(peekar::ChooseJapaneseLocaleWhenNoneChosen(), none);
        if (none) {
            QCOMPARE(qgetenv("LANG"), QByteArray("ja_JP.UTF-8"));
            // LC_ALL takes precedence over LANG, so in the LC_ALL=POSIX row a value left behind
            // would cancel the Japanese LANG.
            QVERIFY(!qEnvironmentVariableIsSet("LC_ALL"));
        } else {
            QCOMPARE(qgetenv("LANG"), before);
        }
    }

    // The application of this test was made with LANG unset (see main).
    void theSaveDialogShowsSizesDatesAndFoldersInJapanese() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile file(dir.filePath(QStringLiteral("icon.ico")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A size under one kilobyte, so the size column shows the exact count with the Japanese
        // word for bytes.
        file.write(QByteArray(766, 'x'));
        file.close();
        const std::unique_ptr<QFileDialog> dialog = peekar::MakeSaveDialog(
            nullptr, QStringLiteral(" (*.ico)"), QStringLiteral("保存するアイコンファイルの指定"),
            QFile::encodeName(dir.path()).toStdString());
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex fileIndex = model->index(file.fileName());
        const QModelIndex subIndex = model->index(dir.filePath(QStringLiteral("sub")));
        // Reads another column of the same row. In QFileSystemModel column 1 is the size, 2 the
        // type and 3 the date modified.
        const auto cell = [&](const QModelIndex& i, int column) {
            return model->data(i.sibling(i.row(), column)).toString();
        };
        // The model gathers file details in the background, so the check is repeated with the
        // event loop running until both cells are filled.
        QTRY_VERIFY(!cell(fileIndex, 1).isEmpty() && !cell(subIndex, 2).isEmpty());
        QCOMPARE(cell(fileIndex, 1), QStringLiteral("766 バイト"));
        QCOMPARE(cell(subIndex, 2), QStringLiteral("フォルダー"));
        const QString date = cell(fileIndex, 3);
        // Only the shape is checked, as the time is that of the test run: year first, two-digit
        // month and day, and an hour of one or two digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$")).match(date).hasMatch(),
                 qPrintable(date));
    }
};

// Written out instead of QTEST_MAIN because the environment has to be settled before QApplication
// is constructed; a locale set later could miss what Qt reads at startup.
int main(int argc, char** argv) {
    // As the program starts where no locale is set.
    Apply({});
    peekar::ChooseJapaneseLocaleWhenNoneChosen();
    QApplication app(argc, argv);
    peekar::InstallJapaneseUi(app);
    JapaneseLocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "japanese_locale_test.moc"
