// The icon a media grid draws for every entry: the desktop's icon for the
// kind's file type (for video the MOV type's, else the MPG type's), and the
// program's own icon where the desktop has none. Each case runs over an icon
// theme of its own that holds only the icons the case names, each of one
// colour, so the cell shows which type's icon was taken.
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include "model/file_kind.h"
#include "commands_dialogs.h"
#include "viewer_test_support.h"

namespace {

// The colour of each type's icon in the test themes.
const std::map<QString, std::uint32_t> kTypeColours = {
    {QStringLiteral("mov"), 0xFFFF0000u}, {QStringLiteral("mpg"), 0xFF0000FFu},
    {QStringLiteral("avi"), 0xFF00FF00u}, {QStringLiteral("wav"), 0xFFFFFF00u},
    {QStringLiteral("mid"), 0xFFFF00FFu},
};

QMimeType TypeOf(const QString& extension) {
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
}

}  // namespace

class ViewerMediaIconsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    int m_themes = 0;

    // Makes a theme with a 48 x 48 icon, under the type's own icon name, for
    // each extension given, and makes it the one in use. The icons rendered
    // for the viewer are kept by type, so they are thrown away first.
    bool UseTheme(const QStringList& extensions) {
        const QString name = QStringLiteral("peekar-media-%1").arg(++m_themes);
        const QString root = m_home.filePath(QStringLiteral("icons/") + name);
        if (!QDir().mkpath(root + QStringLiteral("/48x48/mimetypes"))) return false;
        QFile index(root + QStringLiteral("/index.theme"));
        if (!index.open(QIODevice::WriteOnly)) return false;
        index.write("[Icon Theme]\nName=test\nDirectories=48x48/mimetypes\n\n"
                    "[48x48/mimetypes]\nSize=48\nType=Fixed\n");
        index.close();
        for (const QString& extension : extensions) {
            QImage icon(48, 48, QImage::Format_ARGB32);
            icon.fill(kTypeColours.at(extension));
            if (!icon.save(root + QStringLiteral("/48x48/mimetypes/") + TypeOf(extension).iconName() +
                           QStringLiteral(".png")))
                return false;
        }
        QIcon::setThemeSearchPaths({m_home.filePath(QStringLiteral("icons"))});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(name);
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                    QStringLiteral("/TOBELU Soft"))
            .removeRecursively();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        UseTemporaryHome(m_home);
        for (const auto& [extension, colour] : kTypeColours)
            if (TypeOf(extension).isDefault()) QSKIP("the shared MIME database is not installed");
    }

    void eachKindDrawsItsTypeIcon_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("themed");  // the types the theme has an icon for
        QTest::addColumn<QString>("drawn");       // whose icon is drawn; empty: the program's
        using namespace peekar::FileKind;
        QTest::newRow("video: MOV before MPG") << Video << QStringList{"mpg", "mov"} << "mov";
        QTest::newRow("video: MPG when MOV has none") << Video << QStringList{"mpg", "avi"} << "mpg";
        QTest::newRow("video: the program's own icon") << Video << QStringList{"avi", "wav"} << "";
        QTest::newRow("avi: its own type") << Avi << QStringList{"avi", "mov"} << "avi";
        QTest::newRow("avi: never the video icon") << Avi << QStringList{"mov", "mpg"} << "";
        QTest::newRow("wave: its own type") << Wave << QStringList{"wav", "mid"} << "wav";
        QTest::newRow("midi: the program's own icon") << Midi << QStringList{"wav", "mov"} << "";
    }
    void eachKindDrawsItsTypeIcon() {
        QFETCH(int, kind);
        QFETCH(QStringList, themed);
        QFETCH(QString, drawn);
        QVERIFY(UseTheme(themed));
        // The type icons are looked up when the viewer is made.
        ViewerHarness h;
        QVERIFY(h.SetClient(400, 300));
        h.SetEntries({"/media/a.x", "/media/b.x"});
        h.view->SetKind(kind);
        h.view->ShowFrom(0);
        const QImage shown = h.Paint();
        for (int cell = 0; cell < 2; ++cell) {
            const QPoint at = h.view->CellOrigin(cell);
            const auto pixel = [&](int x, int y) { return Pixel(shown, at.x() + x, at.y() + y); };
            if (!drawn.isEmpty()) {
                QCOMPARE(pixel(16, 16), kTypeColours.at(drawn));
                QCOMPARE(pixel(0, 0), kTypeColours.at(drawn));
                continue;
            }
            // The program's icon: a white sheet with a blue eye, its pupil black.
            QCOMPARE(pixel(8, 26), 0xFFFFFFFFu);
            QCOMPARE(pixel(11, 19), 0xFF0060C0u);
            QCOMPARE(pixel(16, 19), 0xFF000000u);
        }
    }
};

QTEST_MAIN(ViewerMediaIconsTest)
#include "viewer_media_icons_test.moc"
