// Message boxes stay on the screen whatever they say: a path of thousands of
// bytes, a long file name inside a Japanese sentence, a text of many lines.
// The box, and its button, fit the available screen; the start and the end
// of a long name stay readable.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "viewer/message_box_fit.h"

namespace {

// Whole folder pieces are added, so the length is near bytes, not exact. For 6316 the loop stops
// at 6298 characters, after 123 folders, and the last name brings it to 6312.
QString LongPath(int bytes) {
    QString path = QStringLiteral("/home/user");
    int n = 0;
    while (path.size() < bytes - 20) path += QStringLiteral("/folder-%1-").arg(++n) + QString(40, QLatin1Char('x'));
    return path + QStringLiteral("/last-name.jpg");
}

}  // namespace

class MessageBoxFitTest : public QObject {
    Q_OBJECT
private slots:
    void boxesFitTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        // The row keeps the quote and first folders at the start and the reason at the end, so any
        // shortening must fall inside the path.
        const QString path = LongPath(6316);
        QTest::newRow("a 6316-byte path")
            << QStringLiteral("'%1' をごみ箱に移せません: ごみ箱に書き込めません。").arg(path)
            << QStringLiteral("'/home/user/") << QStringLiteral("ごみ箱に書き込めません。");
        // 250 letters and ".gif" make 254 characters with no space or slash where a line could
        // break.
        const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".gif");
        QTest::newRow("a 254-character name in a sentence")
            << QStringLiteral("'%1' を削除しますか?").arg(name) << QStringLiteral("'nnn") << QStringLiteral(".gif' を削除しますか?");
        QStringList lines;
        for (int i = 0; i < 300; ++i) lines << QStringLiteral("line %1 of a long report").arg(i);
        // A text of too many lines is cut at its end, so an ellipsis is the expected tail here,
        // while the rows with a long name keep their last words.
        QTest::newRow("300 lines") << lines.join(u'\n') << QStringLiteral("line 0 of") << QString(QChar(0x2026));
        QTest::newRow("a path in one unbroken line of Japanese")
            << QStringLiteral("ファイル") + path + QStringLiteral("が見つかりません。") << QStringLiteral("ファイル")
            << QStringLiteral("見つかりません。");
    }
    void boxesFitTheScreen() {
        QFETCH(QString, text);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        const std::unique_ptr<QMessageBox> box = peekar::MakeMessageBox(
            nullptr, QMessageBox::Critical, QStringLiteral("ファイルの削除エラー"), text, QMessageBox::Ok);
        box->show();
        // The size and the screen are only meaningful once the window is really shown and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect available = box->screen()->availableGeometry();
        QVERIFY2(box->height() <= available.height() && box->width() <= available.width(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(box->width()).arg(box->height()).arg(available.width()).arg(available.height())));
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QVERIFY(ok);
        // The button lies inside a nested widget, so its corner is mapped to the box's coordinates
        // before it is compared with the box's rectangle. A box that fits the screen could still
        // have its button pushed out of view.
        const QRect button(ok->mapTo(box.get(), QPoint(0, 0)), ok->size());
        QVERIFY(box->rect().contains(button));
        const QString shown = box->text();
        // On failure only 80 characters from the relevant end are printed, not the whole text.
        QVERIFY2(shown.startsWith(head), qPrintable(shown.left(80)));
        QVERIFY2(shown.endsWith(tail), qPrintable(shown.right(80)));
        box->hide();
    }

    // A short text is shown as it is.
    void shortTextsStayWhole() {
        const QString text = QStringLiteral("指定されたファイルの削除は危険です。\n'photo.jpg'");
        const std::unique_ptr<QMessageBox> box =
            peekar::MakeMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("エラー"), text, QMessageBox::Ok);
        QCOMPARE(box->text(), text);
        // Plain text keeps a file name that looks like markup from being rendered as such.
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(MessageBoxFitTest)
#include "message_box_fit_test.moc"
