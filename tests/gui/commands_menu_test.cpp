// The viewer's menu commands: which are enabled for which kind and entry,
// copying to the clipboard, saving an icon, converting a JPEG to BMP, the
// frames dialog, the options and the version box. Dialogs are answered by
// FakeDialogs; files are written into a temporary folder.
#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "model/file_kind.h"
#include "viewer/option_sheet.h"
#include "codecs/icon_writer.h"
#include "codecs/icon_image_set.h"
#include "commands_dialogs.h"
#include "viewer/cursor_frames_dlg.h"
#include "viewer/wallpaper.h"
#include "viewer_fixtures.h"
#include "files/icon_extract.h"
#include "viewer_test_support.h"

using peekar::FileKind::Avi;
using peekar::FileKind::Bitmap;
using peekar::FileKind::Cursor;
using peekar::FileKind::Gif;
using peekar::FileKind::Icon;
using peekar::FileKind::Jpeg;
using peekar::FileKind::Midi;
using peekar::FileKind::Video;
using peekar::FileKind::Wave;

namespace {

// The callers append paths that begin with a slash, such as "/icons/groups-pe32.exe" or
// "/jpeg/testorig.jpg".
const std::string kDataDir = PEEKAR_TEST_DATA_DIR;

// A file that cannot be opened gives an empty array, the same as an empty file. Callers therefore
// check the contents, for example with startsWith("BM"), before they index into the result.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 32 x 32 icon: the top 16 rows opaque black, the bottom 16 transparent.
QByteArray HalfTransparentIcon() {
    // The picture itself is black everywhere and only the mask is changed. A mask row is 32 bits,
    // 4 bytes, so 32 rows take 128 bytes. As rows are stored bottom first, the first 64 of those
    // bytes are the 16 bottom rows, and a set bit makes its pixel transparent.
    QByteArray bytes = viewer_fixtures::IcoBytes(0x000000);
    // The AND mask is the last 128 bytes, bottom row first.
    for (int i = 0; i < 64; ++i) bytes[bytes.size() - 128 + i] = char(0xFF);
    return bytes;
}

}  // namespace

// Each test builds its own ViewerHarness, gives it entries, a selection and a kind, and then runs
// a menu command through OnCommand. What came of it is read from the clipboard, the files in
// m_dir, or the lists that FakeDialogs and the harness record. Answers to dialogs must be queued
// before OnCommand, because they are used up while it runs. A function ending in _data supplies
// the rows for the test of the same name.
class CommandsMenuTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    // Shared by the tests and not emptied between them, so a file left by one row is still there
    // for the next. Tests that need a fresh file put the row's values into its name.
    QTemporaryDir m_dir;

    // An empty name gives the folder itself with a slash at the end, which
    // failedWritesAreReportedAndKeepTheOldFile uses to list it.
    QString InDir(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    std::string InDirStd(const QString& name) const { return InDir(name).toStdString(); }

private slots:
    void initTestCase() {
        // When initTestCase fails, Qt Test runs none of the tests, so nothing goes on without its
        // temporary folders.
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        // This has to come before the first ViewerHarness, which the tests create themselves.
        UseTemporaryHome(m_home);
        // No desktop tool is ever run by these tests.
        peekar::SetDesktopCommandRunner([](const peekar::DesktopCommand&, QByteArray*) { return true; });
    }

    void menuTexts() {
        ViewerHarness h;
        // The letter after the ampersand is the keyboard mnemonic of the item. It is compared as
        // part of the text, so a changed shortcut fails here too.
        const std::pair<int, const char*> items[] = {
            {CViewWnd::IdCopy, "コピー(&P)"},
            {CViewWnd::IdExtractIcon, "アイコン抽出(&I)"},
            {CViewWnd::IdAllFrames, "カーソルを全コマ見る(&A)"},
            {CViewWnd::IdConvertBmp, "BMPファイルに変換(&B)"},
            {CViewWnd::IdWallpaper, "壁紙にする(&W)"},
            {CViewWnd::IdNoWallpaper, "壁紙をなしにする(&N)"},
            {CViewWnd::IdOptions, "オプション(&O)"},
            {CViewWnd::IdHelp, "ヘルプ(&H)"},
            {CViewWnd::IdVersion, "バージョン(&V)"},
        };
        for (const auto& [id, text] : items) {
            // Stops the test before a missing action is dereferenced on the next line.
            QVERIFY(h.view->CommandAction(id));
            QCOMPARE(h.view->CommandAction(id)->text(), QString::fromUtf8(text));
        }
    }

    void enablingByKindAndExtension_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entry");  // empty: nothing selected
        // copy, extract icon, all frames, convert, wallpaper
        QTest::addColumn<QList<bool>>("enabled");
        // Expected both when no entry is selected and when no kind has been set: even copying is
        // off then.
        const QList<bool> none{false, false, false, false, false};
        QTest::newRow("icon, program") << Icon << "/a/b.exe" << QList<bool>{true, true, false, false, false};
        // An entry that is an icon file already has nothing to extract, so only copying is left.
        // The next row shows that the extension is compared without regard to case.
        QTest::newRow("icon, icon file") << Icon << "/a/b.ico" << QList<bool>{true, false, false, false, false};
        QTest::newRow("icon, lower-case ico") << Icon << "/a/b.Ico" << QList<bool>{true, false, false, false, false};
        QTest::newRow("bitmap") << Bitmap << "/a/b.bmp" << QList<bool>{true, false, false, false, true};
        QTest::newRow("wave") << Wave << "/a/b.wav" << QList<bool>{true, false, false, false, false};
        QTest::newRow("cursor, ani") << Cursor << "/a/b.ani" << QList<bool>{true, false, true, false, false};
        QTest::newRow("cursor, cur") << Cursor << "/a/b.cur" << QList<bool>{true, false, false, false, false};
        QTest::newRow("gif") << Gif << "/a/b.gif" << QList<bool>{true, false, false, false, false};
        QTest::newRow("jpeg") << Jpeg << "/a/b.jpg" << QList<bool>{true, false, false, true, true};
        QTest::newRow("midi") << Midi << "/a/b.mid" << QList<bool>{true, false, false, false, false};
        QTest::newRow("avi") << Avi << "/a/b.avi" << QList<bool>{true, false, false, false, false};
        QTest::newRow("video") << Video << "/a/b.mpg" << QList<bool>{true, false, false, false, false};
        // Two conditions work together here. The .ani extension does not turn on the frames
        // command outside the Cursor kind, and in the Icon kind whatever is not an .ico can be
        // extracted from.
        QTest::newRow("ani in icon kind") << Icon << "/a/b.ani" << QList<bool>{true, true, false, false, false};
        QTest::newRow("jpeg, nothing selected") << Jpeg << "" << none;
        // The entry would allow copying, converting and wallpaper under the Jpeg kind, so this row
        // shows that the kind -1 alone disables them.
        QTest::newRow("no kind yet") << -1 << "/a/b.jpg" << none;
    }
    void enablingByKindAndExtension() {
        QFETCH(int, kind);
        QFETCH(QString, entry);
        QFETCH(QList<bool>, enabled);
        ViewerHarness h;
        // The tested entry is the second one, so code that looked at the first would be caught:
        // "/a/first.bin" would allow extraction where "/a/b.ico" must not. For the row without a
        // selection the list still holds a JPEG, so the commands are off because of the selection
        // -1 and not because the list is empty.
        h.SetEntries({"/a/first.bin", entry.isEmpty() ? "/a/x.jpg" : entry.toStdString()});
        h.list.selection = entry.isEmpty() ? -1 : 1;
        h.view->SetKind(kind);
        // The order must match the columns of the "enabled" lists in the rows above, since both
        // are indexed by i.
        const int ids[] = {CViewWnd::IdCopy, CViewWnd::IdExtractIcon, CViewWnd::IdAllFrames,
                           CViewWnd::IdConvertBmp, CViewWnd::IdWallpaper};
        for (int i = 0; i < 5; ++i) QCOMPARE(h.view->IsCommandEnabled(ids[i]), enabled[i]);
        // These do not depend on the entry or the kind: they stay enabled on each row, also with
        // no selection and with the kind -1.
        for (int id : {int(CViewWnd::IdNoWallpaper), int(CViewWnd::IdOptions), int(CViewWnd::IdVersion)})
            QVERIFY(h.view->IsCommandEnabled(id));
    }

    void copyOfAMediaEntryIsItsPathAlone() {
        ViewerHarness h;
        h.SetEntries({"/music/first.wav", "/music/日本語 name.wav"});
        h.list.selection = 1;
        h.view->SetKind(Wave);
        // Known text is put on the clipboard first, so a copy that did nothing would leave
        // "before" there and fail the comparison below.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        h.view->OnCommand(CViewWnd::IdCopy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QStringLiteral("/music/日本語 name.wav"));
        QVERIFY(!data->hasImage());
        QVERIFY(!data->hasFormat(QStringLiteral("image/bmp")));
    }

    // A path whose name is not UTF-8 is copied with its bytes.
    void copyKeepsTheBytesOfANameThatIsNotUtf8() {
        ViewerHarness h;
        // The bytes 82 A0 are not valid UTF-8. Decoding them into a QString would put replacement
        // characters in their place, so the check below compares the raw "text/plain" data and not
        // text().
        const std::string raw = "/music/\x82\xA0.wav";
        h.SetEntries({raw});
        h.list.selection = 0;
        h.view->SetKind(Wave);
        h.view->OnCommand(CViewWnd::IdCopy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->data(QStringLiteral("text/plain")), QByteArray::fromStdString(raw));
    }

    void copyOfAnIconIsItsPictureOnWhiteAndItsPath() {
        ViewerHarness h;
        const QString icon = InDir(QStringLiteral("half.ico"));
        QVERIFY(viewer_fixtures::WriteFile(icon.toStdString(), HalfTransparentIcon()));
        h.SetEntries({icon.toStdString()});
        h.list.selection = 0;
        h.view->SetKind(Icon);
        h.view->OnCommand(CViewWnd::IdCopy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), icon);
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QCOMPARE(image.size(), QSize(32, 32));
        // The mask drops the alpha byte, so only the colour is compared. Row 15 is the last opaque
        // row and row 16 the first transparent one, so the pixels (31, 15) and (0, 16) would show
        // a picture shifted by a single row.
        QCOMPARE(image.pixel(0, 0) & 0xFFFFFFu, 0x000000u);
        QCOMPARE(image.pixel(31, 15) & 0xFFFFFFu, 0x000000u);
        QCOMPARE(image.pixel(0, 16) & 0xFFFFFFu, 0xFFFFFFu);
        QCOMPARE(image.pixel(31, 31) & 0xFFFFFFu, 0xFFFFFFu);
        const QByteArray bmp = data->data(QStringLiteral("image/bmp"));
        // A BMP file header of 14 bytes, an info header of 40 and 32 x 32 pixels of 4 bytes: 14 +
        // 40 + 4096 = 4150 bytes, with no colour table and no mask after the pixels.
        QCOMPARE(bmp.size(), 14 + 40 + 32 * 32 * 4);
        QVERIFY(bmp.startsWith("BM"));
        // The same BMP read back by Qt shows the same picture.
        QImage decoded;
        QVERIFY(decoded.loadFromData(bmp, "BMP"));
        QCOMPARE(decoded.pixel(0, 0) & 0xFFFFFFu, 0x000000u);
        QCOMPARE(decoded.pixel(0, 31) & 0xFFFFFFu, 0xFFFFFFu);
    }

    void copyOfAPictureIsTheStoredDib() {
        ViewerHarness h;
        const std::string path = InDirStd(QStringLiteral("copy.bmp"));
        // One red pixel in the top left corner on blue makes a flipped or mirrored copy visible,
        // which a picture of one colour would not.
        QVERIFY(viewer_fixtures::WriteBmp(path, 5, 3, [](int x, int y) { return x == 0 && y == 0 ? 0xFF0000u : 0x0000FFu; }));
        h.SetEntries({path});
        h.list.selection = 0;
        h.view->SetKind(Bitmap);
        // The copy is made from the stored DIB, so the test waits until the picture has been shown
        // before it looks at StoredDib or copies.
        QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 1);
        QVERIFY(!h.view->StoredDib().empty());
        h.view->OnCommand(CViewWnd::IdCopy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QString::fromStdString(path));
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QCOMPARE(image.size(), QSize(5, 3));
        QCOMPARE(image.pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
        QCOMPARE(image.pixel(4, 2) & 0xFFFFFFu, 0x0000FFu);
        const QByteArray bmp = data->data(QStringLiteral("image/bmp"));
        const std::vector<std::uint8_t>& dib = h.view->StoredDib().bytes;
        // Past the 14 bytes of the BMP file header the clipboard data must be the stored DIB, byte
        // for byte. The next line compares the whole of it, header included, with the file on
        // disk, so a copy that encoded the picture anew in another way would fail.
        QCOMPARE(bmp.mid(14), QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
        QCOMPARE(ReadAll(QString::fromStdString(path)), bmp);
    }

    // A GIF copies the picture of its first frame, whatever frame is shown.
    void copyOfAGifIsItsFirstFrame() {
        ViewerHarness h;
        const std::string path = InDirStd(QStringLiteral("copy.gif"));
        // On a 40 x 20 screen: a red 10 x 6 first frame at (4, 2), then a
        // green frame over the whole screen.
        QVERIFY(viewer_fixtures::WriteGif(path, 40, 20, {{4, 2, 10, 6, 0, 6000}, {0, 0, 40, 20, 1, 6000}}));
        h.SetEntries({path});
        h.list.selection = 0;
        h.view->SetKind(Gif);
        QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
        h.Paint();
        // The timer handler is called directly to move on to the second frame, so the test does
        // not have to wait for the delay written into the GIF.
        h.view->OnTimer(h.view->TimerId());
        // The point (5, 3) lies inside the first frame, which covers x 4 to 13 and y 2 to 7. It
        // would still be red if the frame had not changed, and then the copy below would prove
        // nothing.
        QCOMPARE(Pixel(h.Paint(), 5, 3), 0xFF00FF00u);  // the second frame is on the screen
        h.view->OnCommand(CViewWnd::IdCopy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QString::fromStdString(path));
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // The size is that of the frame itself, 10 x 6, and not that of the 40 x 20 screen. The
        // four corners checked next must be red, so no part of the screen around the frame has
        // slipped in.
        QCOMPARE(image.size(), QSize(10, 6));
        for (const QPoint p : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 5), QPoint(9, 5)})
            QCOMPARE(image.pixel(p) & 0xFFFFFFu, 0xFF0000u);
        const std::vector<std::uint8_t>& dib = h.view->StoredDib().bytes;
        QCOMPARE(data->data(QStringLiteral("image/bmp")).mid(14),
                 QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
    }

    // Help is not the viewer's: from its menu or sent to it by number, it
    // goes on to the application, and nothing is posted to the panel.
    void helpGoesOnToTheApplication() {
        ViewerHarness h;
        AppCommandRecorder app;
        QVERIFY(h.view->IsCommandEnabled(CViewWnd::IdHelp));
        // The first route is the menu action. The second, further down, sends the number straight
        // to the view. Each must add exactly one kCommandHelp to the recorder, so a command
        // handled twice or swallowed shows up in the list.
        h.view->CommandAction(CViewWnd::IdHelp)->trigger();
        QCOMPARE(app.ids, std::vector<int>{peekar::kCommandHelp});
        QVERIFY(peekar::SendCommand(h.view, peekar::kCommandHelp));
        QCOMPARE(app.ids, (std::vector<int>{peekar::kCommandHelp, peekar::kCommandHelp}));
        QVERIFY(h.posted.empty());
    }

    void extractIconAddsTheExtensionOnlyWhenThereIsNone_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension is appended in capitals, and the written name is compared exactly, as file
        // names may differ by case alone.
        QTest::newRow("no extension") << "saved" << "saved.ICO";
        // An extension that does not fit is still an extension: the icon is written under
        // "saved.png", and the name is not corrected.
        QTest::newRow("wrong extension") << "saved.png" << "saved.png";
        QTest::newRow("lower-case ico") << "lower.ico" << "lower.ico";
        // Only the last part of the path counts. The dot in "sub.d" is not taken for an extension,
        // so "plain" still gets one.
        QTest::newRow("dot in folder only") << "sub.d/plain" << "sub.d/plain.ICO";
    }
    void extractIconAddsTheExtensionOnlyWhenThereIsNone() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // Only the last row writes into this folder, but making it again on the other rows does no
        // harm, as mkpath also succeeds when the folder exists.
        QDir(m_dir.path()).mkpath(QStringLiteral("sub.d"));
        FakeDialogs dialogs;
        ViewerHarness h;
        h.SetEntries({kDataDir + "/icons/groups-pe32.exe"});
        // The number of the icon within the program, one for each entry. Index 3 is not the first
        // icon, so the colour check at the end would notice if the number were ignored.
        h.iconIndexes = {3};
        h.list.selection = 0;
        h.view->SetKind(Icon);
        // The dialog starts in the folder of the last saved icon. That file does not exist; only
        // its folder part is used, which must come back below as the initial folder.
        g_lastIconPath = InDirStd(QStringLiteral("previous.ico"));
        dialogs.saveAnswers.push_back(InDirStd(chosen));
        h.view->OnCommand(CViewWnd::IdExtractIcon);
        QCOMPARE(dialogs.saves.size(), std::size_t(1));
        QCOMPARE(dialogs.saves[0].title, QStringLiteral("保存するアイコンファイルの指定"));
        QCOMPARE(dialogs.saves[0].filter, QStringLiteral(" (*.ico)"));
        QCOMPARE(QString::fromStdString(dialogs.saves[0].initialFolder), m_dir.path());
        QCOMPARE(QFileInfo(InDir(written)).size(), qint64(peekar::kIconFileBytes));
        // The remembered path and the opened path are those of the file as written, with the added
        // extension: "saved" is remembered as "saved.ICO".
        QCOMPARE(g_lastIconPath, InDirStd(written));
        QCOMPARE(h.opened, std::vector<std::string>{InDirStd(written)});
        // Icon 3 of the program is its red 24-bit one: the saved file shows red.
        QImage saved;
        QVERIFY(saved.loadFromData(ReadAll(InDir(written)), "ICO"));
        QCOMPARE(saved.pixel(16, 16) & 0xFFFFFFu, 0xFF0000u);
    }

    // The save dialog offers the 16-colour file (the default) and the
    // full-colour one; the full-colour file holds every image of the icon.
    void extractIconSavesTheTypeChosen_data() {
        // The index into the list of types the save dialog offers, as it is compared below: 0 is
        // the first entry, 1 the full-colour one.
        QTest::addColumn<int>("type");
        QTest::newRow("16 colours") << 0;
        QTest::newRow("full colour") << 1;
    }
    void extractIconSavesTheTypeChosen() {
        QFETCH(int, type);
        FakeDialogs dialogs;
        ViewerHarness h;
        // Group "ALPHA": 16 x 16 red, 32 x 32 green (4-bit), 48 x 48 blue.
        h.SetEntries({kDataDir + "/icons/groups-pe32.exe"});
        h.iconIndexes = {0};
        h.list.selection = 0;
        h.view->SetKind(Icon);
        // The type is part of the name, so the second row cannot read back the file that the first
        // one wrote.
        const QString out = InDir(QStringLiteral("typed-%1.ico").arg(type));
        dialogs.saveAnswers.push_back(out.toStdString());
        dialogs.typeAnswers.push_back(type);
        h.view->OnCommand(CViewWnd::IdExtractIcon);
        QCOMPARE(dialogs.saves.size(), std::size_t(1));
        QCOMPARE(dialogs.saves[0].types,
                 QStringList({QStringLiteral(" (*.ico)"),
                              QStringLiteral("アイコンファイル（フルカラー） (*.ico)")}));
        QCOMPARE(h.opened, std::vector<std::string>{out.toStdString()});
        // The saved file is read back as an icon source of its own, where the icon just written is
        // number 0.
        const std::vector<peekar::IconBitmap> images = peekar::ExtractIconImages(out.toStdString(), 0);
        if (type == 0) {
            // The 16-colour file has a fixed size and holds a single image, though the group it
            // came from has three.
            QCOMPARE(QFileInfo(out).size(), qint64(peekar::kIconFileBytes));
            QCOMPARE(images.size(), std::size_t(1));
            return;
        }
        QCOMPARE(images.size(), std::size_t(3));
        const int sides[] = {16, 32, 48};
        // Paired with the sides above: 16 is red, 32 green and 48 blue. As size and colour are
        // checked together, images stored in another order or with their pixels exchanged would
        // fail.
        const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(images[i].width, sides[i]);
            QCOMPARE(images[i].height, sides[i]);
            QVERIFY(images[i].alpha);
            QCOMPARE(images[i].colour[images[i].colour.size() / 2], colours[i]);
        }
    }

    void extractIconCancelledOrUnwritableOpensNothing() {
        FakeDialogs dialogs;
        ViewerHarness h;
        h.SetEntries({kDataDir + "/icons/groups-pe32.exe"});
        h.list.selection = 0;
        h.view->SetKind(Icon);
        // No answer is queued, which FakeDialogs takes as a cancelled dialog. The request is still
        // recorded, which is why two saves are counted at the end.
        h.view->OnCommand(CViewWnd::IdExtractIcon);  // cancelled
        // The missing folder must not be created to make the save succeed. The message this
        // failure gives is checked in failedWritesAreReportedAndKeepTheOldFile.
        dialogs.saveAnswers.push_back(InDirStd(QStringLiteral("no-such-folder/x.ico")));
        h.view->OnCommand(CViewWnd::IdExtractIcon);
        QCOMPARE(dialogs.saves.size(), std::size_t(2));
        QVERIFY(h.opened.empty());
        QVERIFY(!QFileInfo::exists(InDir(QStringLiteral("no-such-folder/x.ico"))));
    }

    void convertToBmpAsksFirstAndWritesTheChosenName_data() {
        QTest::addColumn<int>("answer");
        // Whether the save dialog appears. The question about colours comes on each row, and only
        // cancelling it ends the command before a file name is asked for.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("bitCount");  // 0: no file
        QTest::addColumn<QString>("jpeg");   // the file of tests/data/jpeg
        const QString baseline = QStringLiteral("testorig.jpg");
        // A CMYK file, which our own decoder refuses, goes through libjpeg.
        const QString cmyk = QStringLiteral("32x32x8_cmyk_interleaved.jpg");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 0 << baseline;
        QTest::newRow("yes: reduced") << int(QMessageBox::Yes) << true << 8 << baseline;
        QTest::newRow("no: full colour") << int(QMessageBox::No) << true << 24 << baseline;
        QTest::newRow("CMYK, yes: reduced") << int(QMessageBox::Yes) << true << 8 << cmyk;
        QTest::newRow("CMYK, no: full colour") << int(QMessageBox::No) << true << 24 << cmyk;
    }
    void convertToBmpAsksFirstAndWritesTheChosenName() {
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, bitCount);
        QFETCH(QString, jpeg);
        FakeDialogs dialogs;
        ViewerHarness h;
        h.SetEntries({kDataDir + "/jpeg/" + jpeg.toStdString()});
        h.list.selection = 0;
        h.view->SetKind(Jpeg);
        // The name keeps the ending of the JPEG, for example "converted-16384-testorig.jpg" for
        // the answer Yes. It does not end in .bmp, so the later check that no extension was added
        // has something to catch.
        const QString out = InDir(QStringLiteral("converted-%1-%2").arg(answer).arg(jpeg));
        // The question is answered first and the save dialog second. On the cancel row the queued
        // file name is simply not used.
        dialogs.messageAnswers.push_back(static_cast<QMessageBox::StandardButton>(answer));
        dialogs.saveAnswers.push_back(out.toStdString());
        h.view->OnCommand(CViewWnd::IdConvertBmp);

        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("減色の指定"));
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("256色に減色するときは「はい」、フルカラーのままは「いいえ」を押してください"));
        QCOMPARE(dialogs.messages[0].buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(dialogs.saves.size(), std::size_t(asked ? 1 : 0));
        if (!asked) {
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QCOMPARE(dialogs.saves[0].title, QStringLiteral("保存するBMPファイルの指定"));
        QCOMPARE(dialogs.saves[0].filter, QStringLiteral(" (*.bmp)"));
        QCOMPARE(g_lastBmpPath, out.toStdString());
        // Written under the name as chosen, no extension added.
        QVERIFY(!QFileInfo::exists(out + QStringLiteral(".bmp")));
        const QByteArray bmp = ReadAll(out);
        QVERIFY(bmp.startsWith("BM"));
        // The bit count stands at offset 14 in the info header, which follows the 14-byte file
        // header, so its low byte is byte 28. The cast to unsigned char keeps a high value from
        // turning negative.
        QCOMPARE(int(static_cast<unsigned char>(bmp[28])), bitCount);
    }

    // A file that cannot be written is reported (and an icon that was not
    // saved is not opened); a file that already stood there is left as it
    // was: the write never leaves half a file.
    void failedWritesAreReportedAndKeepTheOldFile_data() {
        QTest::addColumn<int>("command");
        // Chooses how the write fails: without the folder the file cannot be created, and with it
        // the size limit below stops the write partway.
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("convert, no such folder") << int(CViewWnd::IdConvertBmp) << false;
        QTest::newRow("convert, over a file") << int(CViewWnd::IdConvertBmp) << true;
        QTest::newRow("icon, no such folder") << int(CViewWnd::IdExtractIcon) << false;
        QTest::newRow("icon, over a file") << int(CViewWnd::IdExtractIcon) << true;
    }
    void failedWritesAreReportedAndKeepTheOldFile() {
        QFETCH(int, command);
        QFETCH(bool, folderExists);
        FakeDialogs dialogs;
        ViewerHarness h;
        const bool convert = command == CViewWnd::IdConvertBmp;
        if (convert) {
            h.SetEntries({kDataDir + "/jpeg/testorig.jpg"});
            h.view->SetKind(Jpeg);
            // Answers the question about colours only. The error message that follows has no
            // queued answer.
            dialogs.messageAnswers.push_back(QMessageBox::No);
        } else {
            h.SetEntries({kDataDir + "/icons/groups-pe32.exe"});
            h.view->SetKind(Icon);
        }
        h.list.selection = 0;
        const QString out = folderExists ? InDir(QStringLiteral("kept.file"))
                                         : InDir(QStringLiteral("no-such-folder/out.file"));
        // The block closes the file at its end, so the old contents are on disk before the command
        // runs and before the size limit applies.
        if (folderExists) {
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        dialogs.saveAnswers.push_back(out.toStdString());
        // A limit on file size makes the write into an existing folder fail.
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit returns an error; by default the signal
        // would end the whole test program. The limits are read here so that they can be put back.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered, to 100 bytes. The hard limit is kept, since an
        // unprivileged process could not raise it again afterwards.
        const rlimit small{100, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The limit covers this call alone. It is lifted before the first check, because a failing
        // check returns from the function and would leave the limit in place for later tests.
        h.view->OnCommand(command);
        ::setrlimit(RLIMIT_FSIZE, &saved);

        // A conversion asks about the colours and then reports the error, which makes two
        // messages; an icon only has the report. In both cases the report is the last one.
        QCOMPARE(dialogs.messages.size(), std::size_t(convert ? 2 : 1));
        const AskedMessage& report = dialogs.messages.back();
        QCOMPARE(report.caption, QStringLiteral("エラー"));
        QVERIFY2(report.text.startsWith(QStringLiteral("ファイルを保存できませんでした。")),
                 qPrintable(report.text));
        QVERIFY(report.text.contains(out));
        QVERIFY(h.opened.empty());
        if (folderExists) {
            QCOMPARE(ReadAll(out), QByteArray("the old file"));
            // Hidden files are listed too, so a temporary file left beside the target would be
            // found if its name contains "kept". Only the old file itself may remain.
            QCOMPARE(QDir(InDir(QString())).entryList(QStringList{QStringLiteral("*kept*")},
                                                      QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("kept.file")});
        }
    }

    // Saving over a symbolic link writes the file it points to and keeps the
    // link; saving onto a FIFO nobody reads is reported and leaves the FIFO.
    void savesFollowLinksAndNeverReplaceAFifo_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("icon over a link") << int(CViewWnd::IdExtractIcon) << false;
        QTest::newRow("convert over a link") << int(CViewWnd::IdConvertBmp) << false;
        QTest::newRow("icon onto a FIFO") << int(CViewWnd::IdExtractIcon) << true;
        QTest::newRow("convert onto a FIFO") << int(CViewWnd::IdConvertBmp) << true;
    }
    void savesFollowLinksAndNeverReplaceAFifo() {
        QFETCH(int, command);
        QFETCH(bool, fifo);
        FakeDialogs dialogs;
        ViewerHarness h;
        const bool convert = command == CViewWnd::IdConvertBmp;
        if (convert) {
            h.SetEntries({kDataDir + "/jpeg/testorig.jpg"});
            h.view->SetKind(Jpeg);
            dialogs.messageAnswers.push_back(QMessageBox::No);
        } else {
            h.SetEntries({kDataDir + "/icons/groups-pe32.exe"});
            h.view->SetKind(Icon);
        }
        h.list.selection = 0;
        // The command and the FIFO flag are both in the name, since mkfifo and QFile::link fail
        // when the name is already taken.
        const QString out = InDir(QStringLiteral("target-%1-%2.file").arg(command).arg(fifo));
        const QString pointed = InDir(QStringLiteral("pointed-%1.file").arg(command));
        if (fifo) {
            // Nothing opens this FIFO for reading. An ordinary blocking open for writing would
            // wait for a reader and hang the test, so the save has to notice the case and report
            // it.
            QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
        } else {
            QFile old(pointed);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
            old.close();
            // The first argument is the existing file, the second the name of the link. The save
            // dialog is given the link, and the file behind it has a name of its own.
            QVERIFY(QFile::link(pointed, out));
        }
        dialogs.saveAnswers.push_back(out.toStdString());
        h.view->OnCommand(command);

        const QFileInfo after(out);
        if (fifo) {
            struct stat st {};
            // lstat looks at the name itself and does not open it, so it can neither block on the
            // FIFO nor follow a link that took its place.
            QCOMPARE(::lstat(QFile::encodeName(out).constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
            QCOMPARE(dialogs.messages.back().caption, QStringLiteral("エラー"));
            QVERIFY(h.opened.empty());
            return;
        }
        // A save that wrote a new file and renamed it onto the chosen name would have replaced the
        // link by a regular file.
        QVERIFY(after.isSymLink());
        // Read by the name of the file the link points to, which proves that the new contents
        // arrived there and that "the old file" is gone.
        const QByteArray written = ReadAll(pointed);
        QVERIFY2(convert ? written.startsWith("BM") : written.size() == qint64(peekar::kIconFileBytes),
                 written.left(16).toHex().constData());
    }

    void allFramesOpensTheDialogOnTheSelectedCursor() {
        FakeDialogs dialogs;
        ViewerHarness h;
        const std::string ani = InDirStd(QStringLiteral("run.ani"));
        QVERIFY(viewer_fixtures::WriteAni(ani, {0xFF0000, 0x00FF00, 0x0000FF}));
        // The first entry is another .ani path, so the path the dialog reports must have come from
        // the selection.
        h.SetEntries({"/x/other.ani", ani});
        h.list.selection = 1;
        h.view->SetKind(Cursor);
        std::string shownPath;
        // Starting values that no opened dialog would leave: if the callback does not run, or gets
        // a dialog of another type, the comparisons at the end fail.
        int frames = -1;
        QWidget* owner = nullptr;
        // Called in place of running the dialog modally, with its return value as the result. It
        // reads what it needs while the dialog is open and then rejects it, so the command can
        // finish.
        dialogs.modal = [&](QDialog& dialog) {
            auto* frameDialog = dynamic_cast<CCursorFramesDlg*>(&dialog);
            if (!frameDialog) return int(QDialog::Rejected);
            dialog.show();
            shownPath = frameDialog->m_path;
            frames = frameDialog->FrameCount();
            owner = dialog.parentWidget();
            dialog.reject();
            return dialog.result();
        };
        h.view->OnCommand(CViewWnd::IdAllFrames);
        QCOMPARE(shownPath, ani);
        QCOMPARE(frames, 3);
        QCOMPARE(owner, static_cast<QWidget*>(h.view));
    }

    void optionsPostChangedPanelSettingsAndVersionPostsTheAboutBox() {
        FakeDialogs dialogs;
        ViewerHarness h;
        // Each click toggles its box, so the starting values decide the outcome: TopMost goes from
        // 1 to 0 and FitToPicture from 0 to 1.
        h.settings.TopMost = 1;
        h.settings.FitToPicture = 0;
        dialogs.modal = [](QDialog& dialog) {
            dialog.show();
            auto& sheet = static_cast<COptionSheet&>(dialog);
            sheet.Page().CheckBox(COptionPage1::IdTopMost)->click();
            sheet.Page().CheckBox(COptionPage1::IdFitToPicture)->click();
            dialog.accept();
            return dialog.result();
        };
        h.view->OnCommand(CViewWnd::IdOptions);
        QCOMPARE(h.settings.TopMost, 0);
        QCOMPARE(h.settings.FitToPicture, 1);
        // Both settings have changed, but only TopMost is posted to the panel, with its new value
        // 0. FitToPicture is stored without a message.
        QCOMPARE(h.posted, (std::vector<PostedMessage>{{peekar::OptionMessage::SetTopMost, 0}}));
        // Emptied so that the next comparison sees only what the version command posts.
        h.posted.clear();
        h.view->OnCommand(CViewWnd::IdVersion);
        QCOMPARE(h.posted, (std::vector<PostedMessage>{{peekar::ViewerToPanel::WmSysCommand, 16}}));
    }
};

QTEST_MAIN(CommandsMenuTest)
#include "commands_menu_test.moc"
