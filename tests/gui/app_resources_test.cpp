// The kind list and the icon a file type shows: parsing a "file,index"
// value, and the lookup through the MIME database and an icon theme made
// for the test (one PNG icon, no inherited themes).
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

#include "viewer/default_icon.h"
#include "panel/kind_list.h"

// Checks three separate things: the labels a list widget is filled with, the splitting of a
// "file,index" text, and the lookup that turns a file name into a rendered PNG. The lookup case
// builds its icon theme inside m_dir, and the cache variable is pointed into the same folder
// before the first case runs, so the user's own themes and cache stay out of the results. Rows
// from a _data slot are fed to the slot of the same name, one call per row.
class AppResourcesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Spelled out here instead of being asked from the lookup, so a change of the cache location
    // makes the path comparison below fail.
    QString CacheFolder() const { return m_dir.filePath(QStringLiteral("cache/TOBELU Soft/peekar/icons")); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Has to be set before the first lookup, because the rendered icons are expected below
        // this folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    }

    void kindListHoldsTheTenLabelsInOrder() {
        QListWidget list;
        // An old row shows that filling replaces the contents: if it were kept, the list would
        // start with "stale" and hold eleven rows.
        list.addItem(QStringLiteral("stale"));
        peekar::FillKindList(&list);
        const QStringList expected = {
            QStringLiteral("ｱｲｺﾝ"),     QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ"), QStringLiteral("WAVﾌｧｲﾙ"),
            QStringLiteral("ｶｰｿﾙ"),     QStringLiteral("GIFﾌｧｲﾙ"),  QStringLiteral("JPEGﾌｧｲﾙ"),
            QStringLiteral("MIDIﾌｧｲﾙ"), QStringLiteral("AVIﾌｧｲﾙ"),  QStringLiteral("動画ﾌｧｲﾙ"),
            QStringLiteral("ｲﾒｰｼﾞ"),
        };
        QStringList shown;
        for (int i = 0; i < list.count(); ++i) shown << list.item(i)->text();
        QCOMPARE(shown, expected);
    }

    void iconValueParsing_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("index");
        QTest::newRow("the file itself") << "%1" << false << "" << 0;
        QTest::newRow("negative index") << "/usr/lib/shell.so,-3" << true << "/usr/lib/shell.so" << -3;
        QTest::newRow("no comma") << "/usr/share/a.ico" << false << "" << 0;
        QTest::newRow("index 0") << "/usr/share/a.ico,0" << true << "/usr/share/a.ico" << 0;
        // The file part ends at the first comma, so the rest is "b/c.ico,2"; it does not begin
        // with a number and gives index 0, not 2.
        QTest::newRow("first comma splits") << "/a,b/c.ico,2" << true << "/a" << 0;
        QTest::newRow("blank before number") << "x, 7" << true << "x" << 7;
        QTest::newRow("plus sign") << "x,+5" << true << "x" << 5;
        QTest::newRow("digits then text") << "x,12abc" << true << "x" << 12;
        QTest::newRow("nothing after comma") << "x," << true << "x" << 0;
        // A number beyond the int range is held at the nearest limit and does not wrap; the next
        // row checks the lower end.
        QTest::newRow("too large") << "x,99999999999" << true << "x" << INT_MAX;
        QTest::newRow("too small") << "x,-99999999999" << true << "x" << INT_MIN;
        QTest::newRow("%1 with an index") << "%1,2" << true << "%1" << 2;
    }
    void iconValueParsing() {
        QFETCH(QString, value);
        QFETCH(bool, found);
        QFETCH(QString, file);
        QFETCH(int, index);
        // Both outputs start with values no row expects, so a result that was not written cannot
        // pass as a match.
        std::string gotFile = "untouched";
        int gotIndex = 12345;
        QCOMPARE(peekar::ParseDefaultIconValue(value.toStdString(), gotFile, gotIndex), found);
        // Without a comma the outputs are not compared, so the rows that are not found promise
        // nothing about them.
        if (found) {
            QCOMPARE(QString::fromStdString(gotFile), file);
            QCOMPARE(gotIndex, index);
        }
    }

    void iconOfAFileTypeComesFromTheTheme() {
        const QMimeDatabase db;
        const QMimeType wav = db.mimeTypeForFile(QStringLiteral("x.wav"), QMimeDatabase::MatchExtension);
        const QMimeType avi = db.mimeTypeForFile(QStringLiteral("x.avi"), QMimeDatabase::MatchExtension);
        // Without the database both names resolve to the default type, and there would be no icon
        // names to build the theme from.
        if (wav.isDefault() || avi.isDefault()) QSKIP("the shared MIME database is not installed");

        // A theme with a 48x48 icon for WAV's own icon name and one for AVI's
        // generic name only.
        const QString theme = m_dir.filePath(QStringLiteral("icons/peekar-test"));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48/mimetypes")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=peekar-test\nDirectories=48x48/mimetypes\n\n"
                    "[48x48/mimetypes]\nSize=48\nType=Fixed\n");
        // Closed so that the text is on disk before the theme is loaded.
        index.close();
        QImage red(48, 48, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(theme + QStringLiteral("/48x48/mimetypes/") + wav.iconName() + QStringLiteral(".png")));
        QVERIFY(red.save(theme + QStringLiteral("/48x48/mimetypes/") + avi.genericIconName() + QStringLiteral(".png")));
        // With just this folder to search and no fallback paths, an icon installed on the machine
        // cannot make "notes.txt" count as found.
        QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("icons"))});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("peekar-test"));

        struct Case {
            const char* name;
            bool found;
            QMimeType type;
        } cases[] = {
            {"/music/a.wav", true, wav},
            {"made-up.WAV", true, wav},
            {"clip.avi", true, avi},     // through the generic icon name
            {"notes.txt", false, {}},    // a known type without an icon in the theme
            {"x.zzqqzz", false, {}},     // an unknown extension
            {"/no/extension", false, {}},
        };
        for (const Case& c : cases) {
            std::string file;
            int idx = -7;
            QVERIFY2(peekar::LookupDefaultIcon(c.name, file, idx) == c.found, c.name);
            if (!c.found) continue;
            QCOMPARE(idx, 0);
            // The cached file is named after the MIME type with its slash replaced: audio/x-wav
            // would give audio-x-wav.png.
            QString expected = c.type.name();
            expected.replace(u'/', u'-');
            QCOMPARE(QString::fromStdString(file), CacheFolder() + u'/' + expected + QStringLiteral(".png"));
            const QImage rendered(QString::fromStdString(file));
            // The theme holds a 48x48 image, so this size shows that the lookup scales it.
            QCOMPARE(rendered.size(), QSize(32, 32));
            QCOMPARE(QColor(rendered.pixel(16, 16)), QColor(Qt::red));
        }

        // A rendered icon is kept and used again, not drawn anew.
        std::string file;
        int idx = 0;
        QVERIFY(peekar::LookupDefaultIcon("a.wav", file, idx));
        // The cached file is painted over in blue. "b.wav" has the same type as "a.wav" and so
        // shares its file; drawing the icon again would bring the red back.
        QImage blue(32, 32, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(QString::fromStdString(file)));
        QVERIFY(peekar::LookupDefaultIcon("b.wav", file, idx));
        QCOMPARE(QColor(QImage(QString::fromStdString(file)).pixel(0, 0)), QColor(Qt::blue));
        // Nothing but finished icons in the cache folder.
        for (const QString& name : QDir(CacheFolder()).entryList(QDir::Files))
            QVERIFY2(name.endsWith(QStringLiteral(".png")), qPrintable(name));
    }
};

QTEST_MAIN(AppResourcesTest)
#include "app_resources_test.moc"
