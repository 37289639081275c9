// The cursor frames dialog over animated cursors written at test time: frame
// counting, the strip's size and its numbers, the scroll bar, the boxes' hit
// areas, saving one frame and all frames.
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/icon_writer.h"
#include "commands_dialogs.h"
#include "files/icon_extract.h"
#include "files/icon_files.h"
#include "codecs/icon_image_set.h"
#include "viewer/cursor_frames_dlg.h"
#include "viewer/view_wnd.h"
#include "viewer_fixtures.h"

namespace {

// Frame i has a colour of its own: red rising with i.
std::vector<std::uint32_t> FrameColours(int count) {
    // Callers compare rendered pixels with these values after masking the pixels, not the list, to
    // 24 bits, so each value has to fit in 24 bits itself.
    std::vector<std::uint32_t> colours;
    // Frame 0 is 0x100020 and frame 13 is 0xE00020. The red byte holds up to 15 frames; a
    // sixteenth would carry into bit 24 and no longer match a masked pixel.
    for (int i = 0; i < count; ++i) colours.push_back(static_cast<std::uint32_t>(0x100000 * (i + 1) + 0x20));
    return colours;
}

// A file that can't be opened reads as an empty array, the same as a file with no bytes.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The centre of box `box`'s icon in the strip.
QPoint IconCentre(int box) { return QPoint(5 + box * 44 + 4 + 16, 5 + 4 + 16); }

}  // namespace

// Drives the dialog without showing it: the handlers are called directly with scroll codes and
// points, and the strip is read back as an image. Questions and messages go through FakeDialogs,
// so a test queues its answers before the call that asks.
class FramesDialogTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    // Shared by the test functions that write cursors and saved frames, so each one uses file
    // names of its own.
    QTemporaryDir m_dir;

    std::string Ani(const char* name, int frames) {
        const std::string path = (m_dir.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
        // An empty path tells the caller that the cursor could not be written.
        if (!viewer_fixtures::WriteAni(path, FrameColours(frames))) return {};
        return path;
    }
    QString InDir(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        UseTemporaryHome(m_home);
    }

    void fourFramesLeaveTheScrollBarDisabled() {
        const std::string path = Ani("four.ani", 4);
        QVERIFY(!path.empty());
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        // The path is set first: after OnInitDialog the frame count reflects it, and a dialog with
        // no path counts 0 frames.
        dialog.OnInitDialog();
        QCOMPARE(dialog.FrameCount(), 4);
        QVERIFY(!dialog.ScrollBar()->isEnabled());
        QCOMPARE(dialog.PictureRect().width(), 447);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("four.ani"));
        const QImage strip = dialog.RenderStrip();
        const QColor face = dialog.palette().color(QPalette::Button);
        for (int box = 0; box < 4; ++box)
            QCOMPARE(strip.pixel(IconCentre(box)) & 0xFFFFFFu, FrameColours(4)[box]);
        // Box 4 is the first without a frame. Its icon centre, x = 5 + 4 * 44 + 20 = 201, shows
        // the plain button colour.
        QCOMPARE(strip.pixel(IconCentre(4)) & 0xFFFFFFu, face.rgb() & 0xFFFFFFu);
    }

    void fourteenFramesScrollOneFrameAtATime() {
        const std::string path = Ani("fourteen.ani", 14);
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        dialog.OnInitDialog();
        QCOMPARE(dialog.FrameCount(), 14);
        QScrollBar* bar = dialog.ScrollBar();
        QVERIFY(bar->isEnabled());
        QCOMPARE(bar->minimum(), 0);
        // Ten boxes are visible at once, so 14 frames leave 14 - 10 = 4 further positions.
        QCOMPARE(bar->maximum(), 4);

        struct Step {
            int code;
            int thumb;
            int expected;
        };
        // The steps build on each other, since the bar keeps its position between them. Page codes
        // move by one frame just as line codes do: 0, 1, 2, 1, 0. A line up at 0 stays at 0, a
        // thumb at 9 is held to 4, and a line down at 4 stays at 4.
        const Step steps[] = {
            {CViewWnd::SbLineDown, 0, 1}, {CViewWnd::SbPageDown, 0, 2}, {CViewWnd::SbLineUp, 0, 1},
            {CViewWnd::SbPageUp, 0, 0},   {CViewWnd::SbLineUp, 0, 0},   {CViewWnd::SbThumbTrack, 9, 4},
            {CViewWnd::SbLineDown, 0, 4}, {CViewWnd::SbThumbPosition, 3, 3}, {CViewWnd::SbEndScroll, 0, 3},
            {CViewWnd::SbThumbTrack, 4, 4},
        };
        for (const Step& step : steps) {
            // The thumb value counts for the two thumb codes. SbEndScroll comes with thumb 0 while
            // the bar stands at 3, and must leave it at 3.
            dialog.OnHScroll(step.code, step.thumb);
            QCOMPARE(bar->value(), step.expected);
        }
        // At position 4 the boxes show frames 5 to 14.
        const QImage strip = dialog.RenderStrip();
        // Box 0 shows frame index 4, colour 0x500020, and box 9 shows index 13, colour 0xE00020,
        // the last frame.
        for (int box = 0; box < 10; ++box)
            QCOMPARE(strip.pixel(IconCentre(box)) & 0xFFFFFFu, FrameColours(14)[box + 4]);
    }

    // The strip is the boxes' height and the margin above them, 46 pixels,
    // and one line of text for the numbers; the controls follow under it.
    void theStripHoldsTheBoxesAndOneTextLine_data() {
        QTest::addColumn<int>("pixelSize");  // of the dialog's font; 0: the default font
        QTest::newRow("default font") << 0;
        QTest::newRow("large font") << 40;
    }
    void theStripHoldsTheBoxesAndOneTextLine() {
        QFETCH(int, pixelSize);
        CCursorFramesDlg dialog;
        if (pixelSize > 0) {
            QFont font = dialog.font();
            font.setPixelSize(pixelSize);
            // The font has to be in place before OnInitDialog, as the positions checked below
            // follow the height of a line in that font.
            dialog.setFont(font);
        }
        dialog.OnInitDialog();
        // The line is measured as the text "1234567890" in the dialog's font.
        const int line = QFontMetrics(dialog.font()).size(0, QStringLiteral("1234567890")).height();
        // Guards the measurement itself: a line height of nearly nothing would make the sums below
        // agree without proving that there is room for text.
        QVERIFY(line >= (pixelSize > 0 ? pixelSize : 8));
        const int stripHeight = 46 + line;
        QCOMPARE(dialog.PictureRect(), QRect(0, 0, 447, stripHeight));
        QCOMPARE(dialog.ScrollBar()->geometry().top(), stripHeight);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: the button ends
        // exactly at the dialog's lower edge.
        QCOMPARE(dialog.SaveAllButton()->geometry().bottom() + 1, dialog.height());
        QCOMPARE(dialog.width(), 447);
        QCOMPARE(dialog.RenderStrip().size(), QSize(447, stripHeight));
    }

    // Each frame number is written under its box, centred on it: the ink of
    // the number lies in the text line and its middle is the box's middle.
    void frameNumbersAreCentredUnderTheirBoxes() {
        const std::string path = Ani("numbers.ani", 14);
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        dialog.OnInitDialog();
        const QRgb face = dialog.palette().color(QPalette::Button).rgb();
        // The two ends of the scroll range give the numbers 1 to 10 and 5 to 14, so both one-digit
        // and two-digit numbers are measured, the latter also in the middle boxes.
        for (int position : {0, 4}) {
            dialog.OnHScroll(CViewWnd::SbThumbTrack, position);
            const QImage strip = dialog.RenderStrip();
            for (int box = 0; box < 10; ++box) {
                const QString number = QString::number(position + box + 1);
                // Left edge of the box: boxes are 41 pixels wide and start every 44 pixels, so box
                // 1 covers x 49 to 89 and box 2 starts at 93.
                const int u = 5 + box * 44;
                const int bottom = 5 + 41;  // the box's lower edge
                // Start values in reverse order: if no ink is found, left stays greater than right
                // and the check after the scan fails with the missing number.
                int left = INT_MAX, right = INT_MIN;
                // From the middle of the gap before the box to the middle of the gap after it.
                for (int y = bottom + 1; y < strip.height(); ++y)
                    for (int x = u - 1; x < u + 42; ++x)
                        if ((strip.pixel(x, y) | 0xFF000000u) != (face | 0xFF000000u)) {
                            // A pixel that differs from the button colour counts as ink,
                            // antialiased edges included. Alpha is forced to opaque on both sides
                            // of the comparison so that it can't make a difference.
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                QVERIFY2(left <= right, qPrintable(number));
                // Ink centre and box centre, both doubled to stay in whole pixels.
                const int inkMiddle = left + right + 1;
                // The box covers u up to, but not including, u + 41, so twice its middle is 2 * u
                // + 41. For box 0 that is 51; ink from 23 to 27 also gives 23 + 27 + 1 = 51.
                const int boxMiddle = 2 * u + 41;
                // Both middles are doubled, so a difference of 4 allows the number to lie two
                // pixels off centre, which leaves room for glyphs with uneven side bearings.
                QVERIFY2(std::abs(inkMiddle - boxMiddle) <= 4,
                         qPrintable(QStringLiteral("%1: ink %2-%3, box %4-%5")
                                        .arg(number).arg(left).arg(right).arg(u).arg(u + 40)));
            }
        }
    }

    void boxesAreHitInTheirTopLeftPartOnly() {
        CCursorFramesDlg dialog;
        // No cursor is loaded: the hit test goes by the geometry of the boxes, whether or not they
        // hold a frame.
        dialog.OnInitDialog();
        struct Case {
            QPoint point;
            // -1 where the point hits no box.
            int box;
        };
        const Case cases[] = {
            // The search stops once a box's left edge is no longer left of
            // the point, so a box's own left column is not part of it.
            {{6, 5}, 0},   {{39, 39}, 0},  {{40, 5}, -1},  {{6, 40}, -1},   {{44, 20}, -1},
            {{50, 5}, 1},  {{83, 39}, 1},  {{84, 10}, -1}, {{5, 5}, -1},    {{49, 5}, -1},
            {{6, 4}, -1},  {{402, 5}, 9},  {{445, 5}, -1}, {{500, 5}, -1},  {{0, 0}, -1},
        };
        // Box 0 starts at (5, 5) and is hit at x 6 to 39 and y 5 to 39: the top row belongs to it,
        // the left column does not. Box 1 follows 44 pixels on, at x 50 to 83. x = 445 is where an
        // eleventh box would start, and hits nothing.
        for (const Case& c : cases) {
            QCOMPARE(dialog.FrameAt(c.point), c.box);
        }
    }

    void doubleClickSavesTheFrameUnderIt() {
        const std::string path = Ani("dbl.ani", 14);
        FakeDialogs dialogs;
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        dialog.OnInitDialog();
        // With the strip scrolled to 3, box 2 shows frame index 5 and box 3 shows index 6, so the
        // clicks below also prove that the scroll position is added to the box.
        dialog.OnHScroll(CViewWnd::SbThumbTrack, 3);

        // Between two boxes and in a box's bottom-right margin: nothing is asked.
        dialog.OnLButtonDblClk(QPoint(42, 20));
        // This is the point (130, 42), while box 2 is hit at x 94 to 127 and y 5 to 39.
        dialog.OnLButtonDblClk(QPoint(5 + 2 * 44 + 37, 5 + 37));
        QVERIFY(dialogs.saves.empty());

        // The dialog should open in the folder of the last icon path, which is checked below as
        // initialFolder.
        g_lastIconPath = InDir("last.ico").toStdString();
        // The answer has no extension, so the frame must land in six.ico, and the last icon path
        // must hold the completed name.
        dialogs.saveAnswers.push_back(InDir("six").toStdString());
        dialog.OnLButtonDblClk(IconCentre(2));
        QCOMPARE(dialogs.saves.size(), std::size_t(1));
        QCOMPARE(dialogs.saves[0].title, QStringLiteral("保存するアイコンファイルの指定"));
        QCOMPARE(QString::fromStdString(dialogs.saves[0].initialFolder), m_dir.path());
        QCOMPARE(g_lastIconPath, InDir("six.ico").toStdString());

        // The reference file is written straight from the cursor with frame index 5 and compared
        // byte for byte, which shows both that the right frame was saved and that its format is
        // right.
        const peekar::IconPtr icon = peekar::ExtractIcon(path, 0);
        QVERIFY(icon);
        const std::string expected = InDir("expected.ico").toStdString();
        QCOMPARE(peekar::WriteIconFrameFile(*icon, 5, expected), 1);
        QCOMPARE(ReadAll(InDir("six.ico")), ReadAll(QString::fromStdString(expected)));
        QFile::remove(QString::fromStdString(expected));

        // A name with an extension stays as typed; a box past the last frame saves nothing.
        dialogs.saveAnswers.push_back(InDir("seven.bin").toStdString());
        dialog.OnLButtonDblClk(IconCentre(3));
        QVERIFY(QFileInfo::exists(InDir("seven.bin")));
        QVERIFY(!QFileInfo::exists(InDir("seven.bin.ico")));
    }

    void saveAllWritesNumberedFilesAndSaysWhich() {
        const std::string path = Ani("walk-src.ani", 8);
        FakeDialogs dialogs;
        QTemporaryDir out;
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        dialog.OnInitDialog();
        // The name is a pattern, not a file: the extension is cut off, then the frame index from 0
        // and an upper-case .ICO are added, so walk.ico becomes walk0.ICO to walk7.ICO.
        dialogs.saveAnswers.push_back((out.path() + QStringLiteral("/walk.ico")).toStdString());
        dialog.SaveAllFrames();
        for (int i = 0; i < 8; ++i) {
            const QString name = out.path() + QStringLiteral("/walk%1.ICO").arg(i);
            // QFileInfo gives size 0 for a missing file, so this checks that the file exists as
            // well as its length.
            QVERIFY2(QFileInfo(name).size() == qint64(peekar::kIconFileBytes), qPrintable(name));
        }
        QVERIFY(!QFileInfo::exists(out.path() + QStringLiteral("/walk8.ICO")));
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("保存ファイル名情報"));
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("walk0.ICO～walk7.ICOとして保存されました。"));
        // After saving all frames the last icon path is the chosen name without its extension,
        // unlike a single save, which keeps the full file name.
        QCOMPARE(g_lastIconPath, (out.path() + QStringLiteral("/walk")).toStdString());
    }

    // In full colour a frame keeps its own images: each frame of this cursor
    // is a 256 x 256 PNG cursor, saved as a 256 x 256 image.
    void fullColourSavesKeepEachFramesImages() {
        const std::string path = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/sdl-rgbrgb.ani";
        const peekar::CursorFrameImages source = peekar::ReadCursorFrameImages(path);
        FakeDialogs dialogs;
        QTemporaryDir out;
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        dialog.OnInitDialog();
        QCOMPARE(dialog.FrameCount(), 6);
        // The image counts are checked before element 0 is read, as reading it from an empty
        // vector is undefined. A failed check returns from the lambda, not from the test function
        // around it.
        auto expectFrame = [&](const QString& file, int step) {
            const std::vector<peekar::IconBitmap> saved =
                peekar::ExtractIconImages(file.toStdString(), 0);
            const std::vector<peekar::IconBitmap> want = source.Step(step);
            QCOMPARE(saved.size(), std::size_t(1));
            QCOMPARE(want.size(), std::size_t(1));
            QCOMPARE(saved[0].width, 256);
            QCOMPARE(saved[0].height, 256);
            QVERIFY2(saved[0].colour == want[0].colour, qPrintable(file));
        };

        dialogs.saveAnswers.push_back((out.path() + QStringLiteral("/one")).toStdString());
        // Index into the types offered: 1 is the full-colour entry, second in the list checked
        // below. Each save takes an answer of its own, so the type is queued again for saving all.
        dialogs.typeAnswers.push_back(1);
        dialog.OnLButtonDblClk(IconCentre(1));
        QCOMPARE(dialogs.saves.size(), std::size_t(1));
        QCOMPARE(dialogs.saves[0].types,
                 QStringList({QStringLiteral(" (*.ico)"),
                              QStringLiteral("アイコンファイル（フルカラー） (*.ico)")}));
        expectFrame(out.path() + QStringLiteral("/one.ico"), 1);

        dialogs.saveAnswers.push_back((out.path() + QStringLiteral("/rgb.ico")).toStdString());
        dialogs.typeAnswers.push_back(1);
        dialog.SaveAllFrames();
        for (int i = 0; i < 6; ++i) expectFrame(out.path() + QStringLiteral("/rgb%1.ICO").arg(i), i);
        QVERIFY(!QFileInfo::exists(out.path() + QStringLiteral("/rgb6.ICO")));
        // Two saves were made but one message is expected: saving a single frame reports nothing.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("rgb0.ICO～rgb5.ICOとして保存されました。"));
    }

    void saveAllWithoutFramesStillReports() {
        FakeDialogs dialogs;
        QTemporaryDir out;
        CCursorFramesDlg dialog;
        dialog.OnInitDialog();
        QCOMPARE(dialog.FrameCount(), 0);
        QVERIFY(!dialog.ScrollBar()->isEnabled());
        // The file name is asked for even with no frames to write, so an answer has to be waiting.
        dialogs.saveAnswers.push_back((out.path() + QStringLiteral("/none.ico")).toStdString());
        dialog.SaveAllFrames();
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        // Both names around the wave dash are empty, as there is no first or last file to name.
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("～として保存されました。"));
    }

    void cancellingTheSaveDialogWritesNothing() {
        const std::string path = Ani("cancel.ani", 3);
        FakeDialogs dialogs;
        CCursorFramesDlg dialog;
        dialog.m_path = path;
        dialog.OnInitDialog();
        // The path is global and may hold a value left by an earlier test function, so it is
        // compared with its value before the calls.
        const std::string before = g_lastIconPath;
        // No answer is queued, which the fake dialogs treat as a cancel. The two recorded saves
        // show that both ways of saving did ask.
        dialog.SaveAllFrames();
        dialog.OnLButtonDblClk(IconCentre(0));
        QCOMPARE(dialogs.saves.size(), std::size_t(2));
        QVERIFY(dialogs.messages.empty());
        QCOMPARE(g_lastIconPath, before);
    }
};

// Makes the QApplication that the widgets need, then runs the private slots. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FramesDialogTest)
#include "frames_dlg_test.moc"
