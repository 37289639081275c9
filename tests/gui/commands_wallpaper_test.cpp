// The wallpaper commands: the file written for BMP and JPEG entries, and the
// desktop tool commands (program and argument list) for each desktop.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "model/file_kind.h"
#include "commands_dialogs.h"
#include "viewer/wallpaper.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"

using peekar::DesktopCommand;

namespace {

const QString kBg = QStringLiteral("org.gnome.desktop.background");

DesktopCommand Gs(const QString& schema, const char* key, const QString& value) {
    return {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QString::fromLatin1(key), value}};
}

}  // namespace

class CommandsWallpaperTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    std::vector<DesktopCommand> m_run;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        UseTemporaryHome(m_home);
        peekar::SetDesktopCommandRunner([this](const DesktopCommand& c, QByteArray* out) {
            m_run.push_back(c);
            if (out && c.arguments.contains(QStringLiteral("-l")))
                *out = "/backdrop/screen0/monitor0/workspace0/last-image\n"
                       "/backdrop/screen0/monitor0/workspace0/color-style\n"
                       "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n";
            return true;
        });
    }
    void init() { m_run.clear(); }

    void commandsForEachDesktop() {
        const std::string path = "/home/u/it's a \"pic\"; rm -rf ~.bmp";
        const QString file = QString::fromStdString(path);
        const QString uri = QStringLiteral("file:///home/u/it's%20a%20%22pic%22;%20rm%20-rf%20~.bmp");
        const QStringList xfce{QStringLiteral("/backdrop/a/last-image"), QStringLiteral("/backdrop/b/last-image")};
        struct Case {
            const char* desktop;
            std::string path;
            std::vector<DesktopCommand> expected;
        };
        const std::vector<Case> cases = {
            {"GNOME", path,
             {Gs(kBg, "picture-uri", uri), Gs(kBg, "picture-uri-dark", uri),
              Gs(kBg, "picture-options", QStringLiteral("zoom"))}},
            {"ubuntu:GNOME", "",
             {Gs(kBg, "picture-uri", QString()), Gs(kBg, "picture-uri-dark", QString()),
              Gs(kBg, "picture-options", QStringLiteral("none"))}},
            {"X-Cinnamon", path,
             {Gs(QStringLiteral("org.cinnamon.desktop.background"), "picture-uri", uri),
              Gs(QStringLiteral("org.cinnamon.desktop.background"), "picture-options", QStringLiteral("zoom"))}},
            {"MATE", path, {Gs(QStringLiteral("org.mate.background"), "picture-filename", file)}},
            {"XFCE", path,
             {{QStringLiteral("xfconf-query"),
               {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), xfce[0],
                QStringLiteral("-s"), file}},
              {QStringLiteral("xfconf-query"),
               {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), xfce[1],
                QStringLiteral("-s"), file}}}},
            {"KDE", path, {}},
            {"", path, {}},
        };
        for (const Case& c : cases) {
            const std::vector<DesktopCommand> got =
                peekar::WallpaperCommands(QString::fromLatin1(c.desktop), c.path, xfce);
            QVERIFY2(got == c.expected, c.desktop);
        }
    }

    void wallpaperWritesTheFileAndPointsTheDesktopAtIt_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("reduceColor");
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<QString>("jpeg");  // the JPEG file of tests/data/jpeg
        QTest::addColumn<bool>("paletteScreen");
        QTest::newRow("bmp, reduce on") << peekar::FileKind::Bitmap << 1 << 8 << QString() << false;
        QTest::newRow("bmp, reduce off") << peekar::FileKind::Bitmap << 0 << 24 << QString() << false;
        // A BMP follows the setting alone, also on a palette screen.
        QTest::newRow("bmp, reduce off, palette screen") << peekar::FileKind::Bitmap << 0 << 24 << QString() << true;
        // A JPEG is reduced only on a palette screen, whatever the setting.
        QTest::newRow("jpeg") << peekar::FileKind::Jpeg << 1 << 24 << QStringLiteral("testorig.jpg") << false;
        QTest::newRow("jpeg, palette screen") << peekar::FileKind::Jpeg << 0 << 8 << QStringLiteral("testorig.jpg")
                                              << true;
        // A CMYK file, which our own decoder refuses, through libjpeg.
        QTest::newRow("jpeg of libjpeg") << peekar::FileKind::Jpeg << 1 << 24
                                         << QStringLiteral("32x32x8_cmyk_interleaved.jpg") << false;
    }
    void wallpaperWritesTheFileAndPointsTheDesktopAtIt() {
        QFETCH(int, kind);
        QFETCH(int, reduceColor);
        QFETCH(int, bitCount);
        QFETCH(QString, jpeg);
        QFETCH(bool, paletteScreen);
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        ViewerHarness h;
        h.view->SetPaletteScreen(paletteScreen);
        std::string source = PEEKAR_TEST_DATA_DIR "/jpeg/" + jpeg.toStdString();
        if (kind == peekar::FileKind::Bitmap) {
            source = m_dir.path().toStdString() + "/wall-src.bmp";
            QVERIFY(viewer_fixtures::WriteBmp(source, 8, 8, [](int x, int y) { return x * 0x100000u + y * 0x10u; }));
        }
        h.settings.ReduceColor = reduceColor;
        h.settings.wallpaperPath = m_dir.path().toStdString() + "/WALLP.BMP";
        QFile::remove(QString::fromStdString(h.settings.wallpaperPath));
        h.SetEntries({source});
        h.list.selection = 0;
        h.view->SetKind(kind);
        h.view->OnCommand(CViewWnd::IdWallpaper);
        QFile file(QString::fromStdString(h.settings.wallpaperPath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bmp = file.readAll();
        QVERIFY(bmp.startsWith("BM"));
        QCOMPARE(int(static_cast<unsigned char>(bmp[28])), bitCount);
        const std::vector<DesktopCommand> expected =
            peekar::WallpaperCommands(QStringLiteral("GNOME"), h.settings.wallpaperPath, {});
        QVERIFY(!expected.empty());
        QVERIFY(m_run == expected);

        m_run.clear();
        h.view->OnCommand(CViewWnd::IdNoWallpaper);
        QVERIFY(m_run == peekar::WallpaperCommands(QStringLiteral("GNOME"), std::string(), {}));
    }

    void anUnreadablePictureLeavesTheDesktopAlone() {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        ViewerHarness h;
        h.settings.wallpaperPath = m_dir.path().toStdString() + "/WALLP-missing.BMP";
        h.SetEntries({m_dir.path().toStdString() + "/absent.bmp"});
        h.list.selection = 0;
        h.view->SetKind(peekar::FileKind::Bitmap);
        h.view->OnCommand(CViewWnd::IdWallpaper);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(h.settings.wallpaperPath)));
        QVERIFY(m_run.empty());
    }

    // The desktop is pointed only at a wallpaper file this command wrote
    // whole: an old file left by an earlier command is never taken for it.
    void theDesktopIsPointedOnlyAtAFileWrittenWhole_data() {
        QTest::addColumn<QString>("source");       // relative to the test folder, or absolute
        QTest::addColumn<QString>("wallpaper");    // relative to the test folder
        QTest::addColumn<bool>("reported");
        QTest::newRow("unreadable picture, old file") << "absent.bmp" << "old/WALLP.BMP" << false;
        QTest::newRow("folder missing") << PEEKAR_TEST_DATA_DIR "/bmp/rgb24.bmp"
                                        << "missing/WALLP.BMP" << true;
        QTest::newRow("jpeg, folder missing") << PEEKAR_TEST_DATA_DIR "/jpeg/testorig.jpg"
                                              << "missing/WALLP.BMP" << true;
    }
    void theDesktopIsPointedOnlyAtAFileWrittenWhole() {
        QFETCH(QString, source);
        QFETCH(QString, wallpaper);
        QFETCH(bool, reported);
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        FakeDialogs dialogs;
        ViewerHarness h;
        QDir(m_dir.path()).mkpath(QStringLiteral("old"));
        const QString target = m_dir.path() + QLatin1Char('/') + wallpaper;
        if (wallpaper.startsWith(QLatin1String("old/"))) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier wallpaper");
        }
        h.settings.wallpaperPath = target.toStdString();
        const QString picture = QDir(m_dir.path()).filePath(source);
        h.SetEntries({picture.toStdString()});
        h.list.selection = 0;
        h.view->SetKind(picture.endsWith(QLatin1String(".jpg")) ? peekar::FileKind::Jpeg
                                                                 : peekar::FileKind::Bitmap);
        h.view->OnCommand(CViewWnd::IdWallpaper);
        QVERIFY(m_run.empty());
        QCOMPARE(dialogs.messages.size(), std::size_t(reported ? 1 : 0));
        if (reported) QVERIFY(dialogs.messages[0].text.contains(target));
        if (QFileInfo::exists(target)) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("an earlier wallpaper"));
        }
    }

    void xfceBackgroundsAreListedFirst() {
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        QVERIFY(peekar::SetDesktopWallpaper("/w/WALLP.BMP"));
        QCOMPARE(m_run.size(), std::size_t(3));
        QCOMPARE(m_run[0].arguments, (QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}));
        QCOMPARE(m_run[1].arguments[3], QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"));
        QCOMPARE(m_run[2].arguments[3], QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"));
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        m_run.clear();
        QVERIFY(!peekar::SetDesktopWallpaper("/w/WALLP.BMP"));
        QVERIFY(m_run.empty());
    }
};

QTEST_MAIN(CommandsWallpaperTest)
#include "commands_wallpaper_test.moc"
