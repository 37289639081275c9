// The wallpaper commands: the file written for BMP and JPEG entries, the
// desktop tool commands (program and argument list) for each desktop, the
// file URI they give (the one a drag gives), and settings changes carried
// out through GIO.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// GIO names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <vector>

#include "model/file_kind.h"
#include "model/file_uri.h"
#include "commands_dialogs.h"
#include "transfer/clipboard_drag.h"
#include "viewer/wallpaper.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"

using peekar::DesktopCommand;

namespace {

// The same id is declared in kSchemas, so the commands expected for GNOME and the settings read
// back through GIO concern the same schema.
const QString kBg = QStringLiteral("org.gnome.desktop.background");

// The settings the wallpaper commands change, as the desktops declare them;
// Cinnamon's are left out, as on a machine without that desktop.
constexpr const char* kSchemas = R"(<schemalist>
  <enum id="test.BackgroundStyle">
    <value nick="none" value="0"/><value nick="wallpaper" value="1"/><value nick="zoom" value="5"/>
  </enum>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///old.png'</default></key>
    <key name="picture-uri-dark" type="s"><default>'file:///old.png'</default></key>
    <key name="picture-options" enum="test.BackgroundStyle"><default>'wallpaper'</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>'/old.png'</default></key>
  </schema>
</schemalist>
)";

// g_settings_new ends the program when the schema is not installed, so this may only be called for
// schemas declared in kSchemas and after they were compiled. The string it gets is a copy that
// must be freed, and the settings object is released as well. For an enum key the text is the
// nick, such as "zoom".
QString SettingText(const char* schema, const char* key) {
    GSettings* settings = g_settings_new(schema);
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    g_object_unref(settings);
    return text;
}

// Builds the expected "gsettings set" call. The value is a single element of the argument list, so
// spaces and quotes in it need no escaping, and an empty value is still passed as an argument.
DesktopCommand Gs(const QString& schema, const char* key, const QString& value) {
    return {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QString::fromLatin1(key), value}};
}

}  // namespace

// The tests share the runner, the list m_run it fills and the process environment. Recording is
// switched on in initTestCase and again after each test, and m_run is emptied before each test and
// each data row. The desktop is chosen through XDG_CURRENT_DESKTOP, which stays set from one test
// to the next, so a test that depends on it sets it first.
class CommandsWallpaperTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    QTemporaryDir m_schemas;
    // Stays false when the schema compiler is missing or fails; settingsAreChangedThroughGio is
    // then skipped.
    bool m_schemasMade = false;
    std::vector<DesktopCommand> m_run;

    void RecordCommands() {
        // The runner holds a pointer to this object and adds to m_run, so it must not be called
        // once the object is gone. It reports success for each command without running anything.
        peekar::SetDesktopCommandRunner([this](const DesktopCommand& c, QByteArray* out) {
            m_run.push_back(c);
            // Only a call with "-l" that also wants output gets an answer; out may be null. Of the
            // three properties two end in "last-image", and the "color-style" one is there to be
            // passed over.
            if (out && c.arguments.contains(QStringLiteral("-l")))
                *out = "/backdrop/screen0/monitor0/workspace0/last-image\n"
                       "/backdrop/screen0/monitor0/workspace0/color-style\n"
                       "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n";
            return true;
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        QVERIFY(m_schemas.isValid());
        UseTemporaryHome(m_home);
        RecordCommands();
        // The settings the desktop would be pointed at: test schemas in a
        // store that lives in this process only, set before GIO first looks.
        QFile xml(m_schemas.filePath(QStringLiteral("test.gschema.xml")));
        // The schema compiler only picks up files whose names end in ".gschema.xml", so the ending
        // matters.
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write(kSchemas);
        // Closed here so that the text is written out before another process reads the file.
        xml.close();
        // The compiled schemas are put into the same folder, which the next line names to GIO.
        // When the program cannot be started, execute returns a negative number, so that case
        // gives false as well.
        m_schemasMade = QProcess::execute(QStringLiteral("glib-compile-schemas"), {m_schemas.path()}) == 0;
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(m_schemas.path()));
        qputenv("GSETTINGS_BACKEND", "memory");
    }
    void init() { m_run.clear(); }
    // Puts the recording runner back after each test, also after a failed one. Without this, the
    // tests after settingsAreChangedThroughGio would have no recording runner.
    void cleanup() { RecordCommands(); }

    void commandsForEachDesktop() {
        // The name is full of characters that mean something to a shell: quotes, a semicolon,
        // spaces and a tilde. Where a command takes a path it must arrive unchanged as one
        // argument.
        const std::string path = "/home/u/it's a \"pic\"; rm -rf ~.bmp";
        const QString file = QString::fromStdString(path);
        // In the URI form the space becomes %20, the double quote %22 and the semicolon %3B, while
        // the apostrophe, the hyphen and the tilde stay as they are.
        const QString uri = QStringLiteral("file:///home/u/it's%20a%20%22pic%22%3B%20rm%20-rf%20~.bmp");
        // Passed in for each case below, but only XFCE may use it, with one command for each
        // background.
        const QStringList xfce{QStringLiteral("/backdrop/a/last-image"), QStringLiteral("/backdrop/b/last-image")};
        struct Case {
            const char* desktop;
            std::string path;
            std::vector<DesktopCommand> expected;
        };
        // The desktop name can be a list, as in "ubuntu:GNOME". An empty path means no wallpaper:
        // the URIs are emptied and the option becomes "none". GNOME and Cinnamon take a URI, while
        // MATE and XFCE take the plain path. An unknown or empty desktop name gives no commands.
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
            // The desktop name is printed on failure, since the loop alone would not tell which
            // case went wrong.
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
        // The two testorig.jpg rows set the option against the expected result: 1 with 24 bits and
        // 0 with 8 bits. Code that followed the setting and not the screen would fail both.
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
        // These rows name no JPEG, so the source is replaced by a picture made here. Its red grows
        // with x and its blue with y, from 0 to 0x70 each, which gives 64 different colours.
        if (kind == peekar::FileKind::Bitmap) {
            source = m_dir.path().toStdString() + "/wall-src.bmp";
            QVERIFY(viewer_fixtures::WriteBmp(source, 8, 8, [](int x, int y) { return x * 0x100000u + y * 0x10u; }));
        }
        h.settings.ReduceColor = reduceColor;
        h.settings.wallpaperPath = m_dir.path().toStdString() + "/WALLP.BMP";
        // The rows share one wallpaper path. The file of the row before is removed, so the one
        // read below must have been written by this row.
        QFile::remove(QString::fromStdString(h.settings.wallpaperPath));
        h.SetEntries({source});
        h.list.selection = 0;
        h.view->SetKind(kind);
        h.view->OnCommand(CViewWnd::IdWallpaper);
        QFile file(QString::fromStdString(h.settings.wallpaperPath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bmp = file.readAll();
        QVERIFY(bmp.startsWith("BM"));
        // Byte 28 is the low byte of the bit count, at offset 14 of the info header behind the
        // 14-byte file header.
        QCOMPARE(int(static_cast<unsigned char>(bmp[28])), bitCount);
        const std::vector<DesktopCommand> expected =
            peekar::WallpaperCommands(QStringLiteral("GNOME"), h.settings.wallpaperPath, {});
        // Without this check, two empty lists would compare as equal and a command that did
        // nothing would pass.
        QVERIFY(!expected.empty());
        QVERIFY(m_run == expected);

        // Emptied so that the next comparison sees only what removing the wallpaper runs, which is
        // the GNOME commands for an empty path.
        m_run.clear();
        h.view->OnCommand(CViewWnd::IdNoWallpaper);
        QVERIFY(m_run == peekar::WallpaperCommands(QStringLiteral("GNOME"), std::string(), {}));
    }

    void anUnreadablePictureLeavesTheDesktopAlone() {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        ViewerHarness h;
        // The file has a name of its own, not shared with the other tests, so its absence below
        // shows that this command wrote nothing.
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
        // Whether a message is expected. A picture that cannot be read is passed over in silence,
        // while a wallpaper file that cannot be written is reported.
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
        // Only "old" is created. The folder "missing" must never exist, as its absence is what
        // makes the write fail on the other rows.
        QDir(m_dir.path()).mkpath(QStringLiteral("old"));
        const QString target = m_dir.path() + QLatin1Char('/') + wallpaper;
        // The earlier file exists only on this row. It would be a usable target by name, so
        // checking merely that the file exists would wrongly point the desktop at it.
        if (wallpaper.startsWith(QLatin1String("old/"))) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier wallpaper");
        }
        h.settings.wallpaperPath = target.toStdString();
        // filePath puts the test folder before a relative name and returns an absolute path
        // unchanged, so both forms of row work.
        const QString picture = QDir(m_dir.path()).filePath(source);
        h.SetEntries({picture.toStdString()});
        h.list.selection = 0;
        h.view->SetKind(picture.endsWith(QLatin1String(".jpg")) ? peekar::FileKind::Jpeg
                                                                 : peekar::FileKind::Bitmap);
        h.view->OnCommand(CViewWnd::IdWallpaper);
        QVERIFY(m_run.empty());
        QCOMPARE(dialogs.messages.size(), std::size_t(reported ? 1 : 0));
        if (reported) QVERIFY(dialogs.messages[0].text.contains(target));
        // True only on the row with the old file, whose contents must not have been touched by the
        // failed command.
        if (QFileInfo::exists(target)) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("an earlier wallpaper"));
        }
    }

    // The URI the desktop is given is the file's bytes by the one rule that
    // drags use as well: a name that is not UTF-8 keeps its bytes.
    void theWallpaperUriIsTheDragUri_data() {
        // A byte array and not a QString, because the bytes 82 A0 in the second row are not UTF-8
        // and would be lost in the conversion.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("uri");
        QTest::newRow("spaces and quotes") << QByteArray("/home/u/it's a \"pic\"; #1.bmp")
                                           << QStringLiteral("file:///home/u/it's%20a%20%22pic%22%3B%20%231.bmp");
        QTest::newRow("Shift_JIS bytes") << QByteArray("/cd/\x82\xA0.bmp") << QStringLiteral("file:///cd/%82%A0.bmp");
        QTest::newRow("UTF-8 Japanese") << QByteArray("/x/\xE7\x94\xBB 1.bmp")
                                        << QStringLiteral("file:///x/%E7%94%BB%201.bmp");
    }
    void theWallpaperUriIsTheDragUri() {
        QFETCH(QByteArray, path);
        QFETCH(QString, uri);
        const std::vector<DesktopCommand> commands =
            peekar::WallpaperCommands(QStringLiteral("GNOME"), path.toStdString(), {});
        QVERIFY(!commands.empty());
        // The first GNOME command sets "picture-uri", and its last argument is the value.
        QCOMPARE(commands[0].arguments.last(), uri);
        QMimeData drag;
        peekar::SetUriList(drag, {path.toStdString()});
        // In the text/uri-list format each line ends with CR LF, so the drag data is the same URI
        // followed by those two bytes.
        QCOMPARE(drag.data(QStringLiteral("text/uri-list")), uri.toLatin1() + "\r\n");
        QCOMPARE(QString::fromLatin1(peekar::FileUriFromPath(path.toStdString())), uri);
    }

    // Without a recording runner the settings commands change the desktop's
    // settings through GIO: every key of the desktop's schema, or nothing
    // when the desktop's schema is not installed.
    void settingsAreChangedThroughGio() {
        if (!m_schemasMade) QSKIP("glib-compile-schemas is not installed");
        // An empty runner takes the recording one away, so the changes really go through GIO, into
        // the memory backend set up in initTestCase. The cleanup function puts recording back
        // afterwards.
        peekar::SetDesktopCommandRunner({});
        const char* bg = "org.gnome.desktop.background";
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        QVERIFY(peekar::SetDesktopWallpaper("/w/My WALLP.BMP"));
        QCOMPARE(SettingText(bg, "picture-uri"), QStringLiteral("file:///w/My%20WALLP.BMP"));
        QCOMPARE(SettingText(bg, "picture-uri-dark"), QStringLiteral("file:///w/My%20WALLP.BMP"));
        QCOMPARE(SettingText(bg, "picture-options"), QStringLiteral("zoom"));
        // An empty path removes the wallpaper: the URI is emptied and the option goes from "zoom"
        // to "none".
        QVERIFY(peekar::SetDesktopWallpaper(std::string()));
        QCOMPARE(SettingText(bg, "picture-uri"), QString());
        QCOMPARE(SettingText(bg, "picture-options"), QStringLiteral("none"));

        qputenv("XDG_CURRENT_DESKTOP", "MATE");
        QVERIFY(peekar::SetDesktopWallpaper("/w/WALLP.BMP"));
        QCOMPARE(SettingText("org.mate.background", "picture-filename"), QStringLiteral("/w/WALLP.BMP"));

        qputenv("XDG_CURRENT_DESKTOP", "X-Cinnamon");
        // kSchemas does not declare Cinnamon's schema, so the call returns false instead of
        // letting GIO end the program over a missing schema.
        QVERIFY(!peekar::SetDesktopWallpaper("/w/WALLP.BMP"));
    }

    void xfceBackgroundsAreListedFirst() {
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        QVERIFY(peekar::SetDesktopWallpaper("/w/WALLP.BMP"));
        // One command lists the properties, and one follows for each of the two "last-image" lines
        // the runner answered with. The "color-style" line gets none.
        QCOMPARE(m_run.size(), std::size_t(3));
        QCOMPARE(m_run[0].arguments, (QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}));
        // The arguments are "-c", the channel, "-p" and then the property, so index 3 is the
        // property being set. The order is that of the listing.
        QCOMPARE(m_run[1].arguments[3], QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"));
        QCOMPARE(m_run[2].arguments[3], QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"));
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        m_run.clear();
        // For a desktop without commands the call returns false and runs nothing, not even a
        // query.
        QVERIFY(!peekar::SetDesktopWallpaper("/w/WALLP.BMP"));
        QVERIFY(m_run.empty());
    }
};

// Supplies main and the Qt application object that the viewer widgets need.
QTEST_MAIN(CommandsWallpaperTest)
#include "commands_wallpaper_test.moc"
