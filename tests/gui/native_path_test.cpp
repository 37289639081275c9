// The text shown for a path: UTF-8 as it is; a name that is not UTF-8 but
// reads cleanly as Shift_JIS (CP932) decoded from it, name by name, so a
// UTF-8 folder may hold a CP932 file; anything else with U+FFFD per bad byte.
#include <QTest>

#include <string>

#include "model/native_path.h"

class NativePathTest : public QObject {
    Q_OBJECT
private slots:
    void shownText_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/cd/a.jpg") << QStringLiteral("/cd/a.jpg");
        QTest::newRow("UTF-8") << QByteArray("/cd/\xe3\x83\x94.jpg") << QStringLiteral("/cd/ピ.jpg");
        QTest::newRow("CP932 name") << QByteArray("\x83\x73\x81\x5b\x83\x4a\x81\x5b.jpg")
                                    << QStringLiteral("ピーカー.jpg");
        QTest::newRow("CP932 half-width katakana") << QByteArray("\xba\xdd.bmp") << QStringLiteral("ｺﾝ.bmp");
        QTest::newRow("CP932 file in a UTF-8 folder")
            << QByteArray("/\xe5\x86\x99\xe7\x9c\x9f/\x82\xa0.jpg") << QStringLiteral("/写真/あ.jpg");
        QTest::newRow("CP932 folder, UTF-8 file")
            << QByteArray("/\x82\xa0/\xe3\x81\x82.jpg") << QStringLiteral("/あ/あ.jpg");
        QTest::newRow("neither: unassigned bytes") << QByteArray("/cd/\xff\xfe.jpg")
                                                   << QStringLiteral("/cd/\uFFFD\uFFFD.jpg");
        QTest::newRow("neither: a lead byte cut off") << QByteArray("/cd/a\x83")
                                                      << QStringLiteral("/cd/a\uFFFD");
    }
    void shownText() {
        QFETCH(QByteArray, path);
        QFETCH(QString, shown);
        QCOMPARE(peekar::FromNativePath(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))),
                 shown);
    }
};

QTEST_GUILESS_MAIN(NativePathTest)
#include "native_path_test.moc"
