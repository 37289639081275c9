// The viewer's still pictures: growing the window to a picture, the scroll
// bars it needs, scrolling in fifths of the range, the JPEGs libjpeg decodes,
// and what a picture that cannot be shown, or no entry at all, leaves on the
// screen: never the previous picture, but one line that says why.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdlib>

#include "model/file_kind.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"

namespace {

// A colour that tells the column and row of a picture pixel apart.
std::uint32_t Coded(int x, int y) {
    // Red carries the low eight bits of the column, green the rest of it and blue the low eight
    // bits of the row. Column 659, row 5 gives 0x930205. Without the green part, columns 256 apart
    // would look alike in the 1000-pixel-wide picture. Rows do repeat every 256, so a wrong offset
    // that is off by exactly 256 rows would not be noticed.
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(x >> 8) << 8) |
           static_cast<std::uint32_t>(y & 0xFF);
}

// Painted pixels are compared with their alpha byte set, while Coded and the plain 0xRRGGBB
// constants leave it zero, so an expected colour has to pass through here before the comparison.
std::uint32_t Opaque(std::uint32_t rgb) { return rgb | 0xFF000000u; }

}  // namespace

// Qt Test calls each private slot by name and runs it once per row of the slot with the same name
// plus _data. Every case builds its own ViewerHarness, so no viewer state passes from one row to
// the next; only the files in m_dir do.
class ViewerPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void growsToPicture_data();
    void growsToPicture();
    void scrollBarsPerDirection_data();
    void scrollBarsPerDirection();
    void scrollStepsAreFifthsOfTheRange_data();
    void scrollStepsAreFifthsOfTheRange();
    void userScrollThroughTheBar();
    void pictureThatCannotBeShownSaysWhy_data();
    void pictureThatCannotBeShownSaysWhy();
    void noEntryClearsPictureAndTitle_data();
    void noEntryClearsPictureAndTitle();
    void indexPastTheEndLoadsNothing();
    void jpegsOfLibjpegAreShown();
    void gifExtentHoldsEveryFrame();
    void jpegIsShownAndBrokenJpegReportsDone();
    void reducesOnlyOnPaletteScreens_data();
    void reducesOnlyOnPaletteScreens();
    void imageKindFormatsAreShown_data();
    void imageKindFormatsAreShown();

private:
    // One directory serves all cases and rows and is removed with the test object. Files written
    // by one row are still there for the next, so a name that stands for a missing file must not
    // be written by any other case.
    QTemporaryDir m_dir;
    // Only joins the name to the directory; nothing is created. The caller writes the file, or
    // leaves it out where its absence is the point.
    std::string File(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // A 50 x 50 red picture of the kind.
    std::string GoodPicture(int kind);
};

// The client area starts at 400 x 300, and each side should end as the larger of itself and the
// picture's side: 500 x 120 gives 500 x 300, because the width grows and the height stays.
void ViewerPicturesTest::growsToPicture_data() {
    QTest::addColumn<QSize>("picture");
    // expected client size; (-1, -1): the window, frame included, reaches the
    // right and bottom edges of the screen's available area and no further
    QTest::addColumn<QSize>("client");
    QTest::newRow("smaller picture: unchanged") << QSize(100, 100) << QSize(400, 300);
    QTest::newRow("wider picture: grows across") << QSize(500, 120) << QSize(500, 300);
    QTest::newRow("taller picture: grows down") << QSize(150, 420) << QSize(400, 420);
    QTest::newRow("larger both ways") << QSize(520, 410) << QSize(520, 410);
    // (-1, -1): 300 pixels more than the screen each way
    QTest::newRow("larger than the screen: capped") << QSize(-1, -1) << QSize(-1, -1);
}

void ViewerPicturesTest::growsToPicture() {
    QFETCH(QSize, picture);
    QFETCH(QSize, client);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    // The screen is known only once the view exists, so the data row can't hold this size. Adding
    // 300 to the full screen geometry makes the picture larger than the available area in both
    // directions.
    if (picture.width() < 0) picture = h.view->screen()->geometry().size() + QSize(300, 300);
    const std::string path = File("grow.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, picture.width(), picture.height(),
                                      [](int, int) { return 0x336699u; }));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    const QRect before = h.view->geometry();
    // The second argument turns on fitting the window to the picture; the scroll bar cases pass 0
    // and expect an unchanged geometry.
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 1, nullptr)), 1);
    h.Paint();
    h.Paint();
    // Growth moves only the right and bottom edges, so the top left corner has to be where it was.
    QCOMPARE(h.view->geometry().topLeft(), before.topLeft());
    if (client.width() < 0) {
        const QRect area = h.view->screen()->availableGeometry();
        // The frame is part of the limit, hence frameGeometry and not geometry. The retrying
        // checks are needed because a window system may apply a new size only after the call that
        // asked for it has returned.
        QTRY_COMPARE(h.view->frameGeometry().bottomRight(), area.bottomRight());
        // What still does not fit gets scroll bars.
        QTRY_VERIFY(h.view->ScrollBarShown(Qt::Horizontal));
        QTRY_VERIFY(h.view->ScrollBarShown(Qt::Vertical));
    } else {
        QTRY_COMPARE(h.view->ClientSize(), client);
        QVERIFY(!h.view->ScrollBarShown(Qt::Horizontal));
        QVERIFY(!h.view->ScrollBarShown(Qt::Vertical));
    }
    // The same picture again never shrinks the window.
    const QRect grown = h.view->geometry();
    // By now the window may be larger than the picture, as with 100 x 100 in a 400 x 300 client,
    // so a fit that also shrank would show up in the geometry compared below.
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 1, nullptr)), 1);
    h.Paint();
    QCOMPARE(h.view->geometry(), grown);
}

// The first row is the boundary: a picture of exactly the client size needs no bar. In the
// one-direction rows the other side is far below the client's, so the room taken by the one bar
// does not call for a second.
void ViewerPicturesTest::scrollBarsPerDirection_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    QTest::newRow("fits") << QSize(400, 300) << false << false;
    QTest::newRow("wider") << QSize(600, 100) << true << false;
    QTest::newRow("taller") << QSize(100, 700) << false << true;
    QTest::newRow("both") << QSize(800, 800) << true << true;
}

void ViewerPicturesTest::scrollBarsPerDirection() {
    QFETCH(QSize, picture);
    QFETCH(bool, across);
    QFETCH(bool, down);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const QRect before = h.view->geometry();
    const std::string path = File("bars.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, picture.width(), picture.height(),
                                      [](int, int) { return 0x808080u; }));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 1);
    h.Paint();
    h.Paint();
    QCOMPARE(h.view->geometry(), before);  // FitToPicture off: the window keeps its size
    QCOMPARE(h.view->ScrollBarShown(Qt::Horizontal), across);
    QCOMPARE(h.view->ScrollBarShown(Qt::Vertical), down);
    // The needs are a bit mask, 1 for across and 2 for down, so the picture too large both ways
    // gives 3.
    QCOMPARE(h.view->ScrollNeeds(), (across ? 1 : 0) | (down ? 2 : 0));
    QCOMPARE(h.view->Extent(), QRect(0, 0, picture.width(), picture.height()));
    QVERIFY(!h.view->StoredDib().empty());
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(path));
    int first = -1, last = -1;
    // The visible range belongs to views that show several entries; for a single still picture the
    // call has to return false.
    QVERIFY(!h.view->GetVisibleRange(first, last));
}

// Positions run from 0 to 100, and line and page steps are both a fifth of that, 20. Going down
// from 90 would give 110 and is held at 100. The thumb column matters only for the two thumb
// codes; the other rows pass 0.
void ViewerPicturesTest::scrollStepsAreFifthsOfTheRange_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<int>("to");
    QTest::newRow("line down") << 0 << int(CViewWnd::SbLineDown) << 0 << 20;
    QTest::newRow("page down") << 20 << int(CViewWnd::SbPageDown) << 0 << 40;
    QTest::newRow("line up") << 40 << int(CViewWnd::SbLineUp) << 0 << 20;
    QTest::newRow("page up") << 20 << int(CViewWnd::SbPageUp) << 0 << 0;
    QTest::newRow("line up at the start stays") << 0 << int(CViewWnd::SbLineUp) << 0 << 0;
    QTest::newRow("line down clamps at the end") << 90 << int(CViewWnd::SbLineDown) << 0 << 100;
    QTest::newRow("thumb track") << 0 << int(CViewWnd::SbThumbTrack) << 73 << 73;
    QTest::newRow("thumb position clamps") << 0 << int(CViewWnd::SbThumbPosition) << 150 << 100;
    QTest::newRow("top is ignored") << 40 << int(CViewWnd::SbTop) << 0 << 40;
    QTest::newRow("bottom is ignored") << 40 << int(CViewWnd::SbBottom) << 0 << 40;
    QTest::newRow("end scroll") << 40 << int(CViewWnd::SbEndScroll) << 0 << 40;
}

void ViewerPicturesTest::scrollStepsAreFifthsOfTheRange() {
    QFETCH(int, from);
    QFETCH(int, code);
    QFETCH(int, thumb);
    QFETCH(int, to);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("wide.bmp");
    // A width of 1000 against a client of 400 leaves 600 columns to scroll over, and the height of
    // 100 fits, so only the horizontal bar appears.
    QVERIFY(viewer_fixtures::WriteBmp(path, 1000, 100, Coded));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 1);
    h.Paint();
    h.Paint();
    QVERIFY(h.view->ScrollBarShown(Qt::Horizontal));
    // The horizontal bar takes height, not width. The offsets below count on the full 400 columns,
    // so this is checked first.
    QCOMPARE(h.view->ClientSize().width(), 400);
    // The start position is set through the same handler as the step under test, so a fault in
    // thumb positioning shows up here and not as a wrong step.
    if (from != 0) h.view->OnScroll(Qt::Horizontal, CViewWnd::SbThumbPosition, from);
    QCOMPARE(h.view->ScrollPos(Qt::Horizontal), from);
    h.view->OnScroll(Qt::Horizontal, code, thumb);
    QCOMPARE(h.view->ScrollPos(Qt::Horizontal), to);
    const QImage shown = h.Paint();
    // The picture's offset is (picture - client) x position / range.
    const int offset = (1000 - 400) * to / 100;
    // For position 73 the offset is 600 * 73 / 100 = 438, so the leftmost pixel must be column 438
    // and the rightmost column 837. At position 100 the rightmost is column 999, the last of the
    // picture. Checking both ends also rules out a stretched picture.
    QCOMPARE(Pixel(shown, 0, 5), Opaque(Coded(offset, 5)));
    QCOMPARE(Pixel(shown, 399, 5), Opaque(Coded(offset + 399, 5)));
    // Below the picture only the background shows.
    QCOMPARE(Pixel(shown, 10, 150), h.view->WindowColour());
}

// The scroll step cases call OnScroll directly; this one drives the real QScrollBar, so it also
// covers the link between the bar's actions and the view.
void ViewerPicturesTest::userScrollThroughTheBar() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("tall.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, 100, 800, Coded));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 1);
    h.Paint();
    h.Paint();
    QScrollBar* vertical = nullptr;
    // The view may own a bar for each direction, so the vertical one is picked by its orientation
    // and not by its place in the list.
    for (QScrollBar* bar : h.view->findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Vertical) vertical = bar;
    }
    QVERIFY(vertical);
    // triggerAction takes the same route as a click on the bar. The step and the page each add 20,
    // giving 20 and then 40.
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 20);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 40);
    // Jumping to the maximum corresponds to the bottom code, which the view ignores, so the
    // position has to remain 40.
    vertical->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 40);
    const QImage shown = h.Paint();
    // Position 100 would put the bottom edge at the window's bottom; 40 is 40% of the way.
    const int offset = (800 - 300) * 40 / 100;
    // The offset is 500 * 40 / 100 = 200. The top row is picture row 200 and the last client row
    // is 499, whose blue part is 499 - 256 = 243. Row 299 is still picture because a width of 100
    // needs no horizontal bar.
    QCOMPARE(Pixel(shown, 3, 0), Opaque(Coded(3, offset)));
    QCOMPARE(Pixel(shown, 3, 299), Opaque(Coded(3, offset + 299)));
}

namespace {

// Starts the show call that belongs to the kind and waits for its outcome: 1 when a picture is
// shown, 0 when not. Any kind not listed is treated as a GIF. ShowGif takes the done counter
// second and the other calls take it last, so the arguments can't be lined up alike.
int Show(CViewWnd& view, int kind, int index, std::atomic<int>* done) {
    switch (kind) {
        case peekar::FileKind::Bitmap: return WaitShown(view, view.ShowBitmap(index, 0, done));
        case peekar::FileKind::Jpeg: return WaitShown(view, view.ShowJpeg(index, 0, done));
        case peekar::FileKind::Image: return WaitShown(view, view.ShowImage(index, 0, done));
        default: return WaitShown(view, view.ShowGif(index, done, 0));
    }
}

// The rectangle of the pixels that are not the background.
QRect Drawn(const QImage& image, std::uint32_t background) {
    // Starts as a null rectangle and is united with a 1 x 1 rectangle for every differing pixel,
    // so the result is the bounding box. It stays empty when all pixels are background, which
    // callers use to test that nothing was drawn.
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Pixel(image, x, y) != background) drawn |= QRect(x, y, 1, 1);
        }
    }
    return drawn;
}

// Each int is cut to its low eight bits, which lets callers mix values such as 0xFF with character
// constants without narrowing errors in the braces.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// The CRC-32 of a PNG chunk (type and data).
std::uint32_t Crc32(const QByteArray& bytes) {
    // This is the bitwise form of the reflected CRC-32: start with all ones, shift right, and
    // invert at the end. For the four bytes IEND it gives 0xAE426082.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0xFF would widen to 0xFFFFFFFF and disturb the
        // upper 24 bits; the cast keeps it to the low eight.
        crc ^= static_cast<std::uint8_t>(ch);
        // The subtraction makes a mask without a branch: a low bit of 1 gives all ones and applies
        // the polynomial, a low bit of 0 gives zero and leaves just the shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// PNG stores numbers with the highest byte first, so 100000 becomes 00 01 86 A0.
void PutBe32(QByteArray& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.append(char((v >> shift) & 0xFF));
}

// The input must begin with the four-letter type. The stored length leaves the type out but the
// checksum covers it: IHDR with its 13 data bytes is passed as 17 and written with length 13, and
// IEND alone gets length 0.
void AppendChunk(QByteArray& png, const QByteArray& typeAndData) {
    PutBe32(png, static_cast<std::uint32_t>(typeAndData.size() - 4));
    png.append(typeAndData);
    PutBe32(png, Crc32(typeAndData));
}

// A PNG whose header declares a width x height RGB picture, with pixel data
// that is no zlib stream.
QByteArray PngWithBrokenData(std::uint32_t width, std::uint32_t height) {
    // The explicit length keeps the signature at eight bytes. The chunks that follow have correct
    // lengths and checksums, so a reader gets past the structure and fails only on the compressed
    // data.
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header("IHDR");
    PutBe32(header, width);
    PutBe32(header, height);
    // Eight bits per channel, colour type 2 (RGB), then the standard compression and filter
    // methods and no interlacing.
    header.append(Bytes({8, 2, 0, 0, 0}));
    AppendChunk(png, header);
    AppendChunk(png, QByteArray("IDATnot zlib data"));
    AppendChunk(png, QByteArray("IEND"));
    return png;
}

// An uncompressed true-colour TGA 2.0 file (the footer Qt's reader wants),
// bottom row first. Its first bytes would do for a cursor file's header:
// only its name tells it apart.
QByteArray Tga(int width, int height, std::uint32_t rgb) {
    // The 18-byte header holds image type 2, width and height with the low byte first, 24 bits per
    // pixel, and a descriptor of 0, which puts the first row at the bottom.
    QByteArray tga = Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width & 0xFF, width >> 8, height & 0xFF,
                            height >> 8, 24, 0});
    // Pixels are stored blue, green, red. All have one colour, so the row order can't be seen in
    // the result.
    for (int i = 0; i < width * height; ++i)
        tga.append(Bytes({int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)}));
    // The footer is 26 bytes: two zero offsets of four bytes each, 17 characters of signature and
    // a closing zero. That zero is appended by itself because appending a C string stops before
    // its terminator.
    tga.append(QByteArray(8, '\0'));
    tga.append("TRUEVISION-XFILE.");
    tga.append('\0');
    return tga;
}

}  // namespace

// Returns the path, or an empty string when the file could not be written. Any kind other than
// bitmap, image and GIF gets the JPEG. Each call writes the file again under the same name.
std::string ViewerPicturesTest::GoodPicture(int kind) {
    const auto red = [](int, int) { return 0xFF0000u; };
    if (kind == peekar::FileKind::Bitmap) {
        const std::string path = File("good.bmp");
        return viewer_fixtures::WriteBmp(path, 50, 50, red) ? path : std::string();
    }
    if (kind == peekar::FileKind::Image) {
        const std::string path = File("good.png");
        QImage png(50, 50, QImage::Format_RGB32);
        png.fill(QColor(255, 0, 0));
        return png.save(QString::fromStdString(path), "PNG") ? path : std::string();
    }
    if (kind == peekar::FileKind::Gif) {
        const std::string path = File("good.gif");
        // The frame covers the whole 50 x 50 screen and uses colour 0, which this fixture paints
        // red.
        return viewer_fixtures::WriteGif(path, 50, 50, {{0, 0, 50, 50, 0, 10}}) ? path : std::string();
    }
    const std::string path = File("good.jpg");
    QImage photo(50, 50, QImage::Format_RGB32);
    photo.fill(QColor(255, 0, 0));
    return photo.save(QString::fromStdString(path), "JPG", 100) ? path : std::string();
}

// The content column has three meanings: a null array leaves the file missing, a single slash asks
// for a folder of that name, and anything else is written as the file. An empty but non-null array
// would create an empty file, so a missing file has to be given as QByteArray().
void ViewerPicturesTest::pictureThatCannotBeShownSaysWhy_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // null: no such file
    QTest::addColumn<int>("fault");
    using F = peekar::PictureFault;
    const int bmp = peekar::FileKind::Bitmap;
    const int jpeg = peekar::FileKind::Jpeg;
    const int gif = peekar::FileKind::Gif;
    const int image = peekar::FileKind::Image;

    // A file of 70 bytes whose header is consistent: 14 bytes of file header, 40 of info header
    // and 16 of pixels. Only the declared sides are out of bounds; at four bytes per pixel they
    // would need 40 GB.
    QByteArray hugeBmp("BM");  // 100000 x 100000, 24 bits
    viewer_fixtures::Put32(hugeBmp, 70);
    viewer_fixtures::Put32(hugeBmp, 0);
    viewer_fixtures::Put32(hugeBmp, 54);
    viewer_fixtures::Put32(hugeBmp, 40);
    viewer_fixtures::Put32(hugeBmp, 100000);
    viewer_fixtures::Put32(hugeBmp, 100000);
    viewer_fixtures::Put16(hugeBmp, 1);
    viewer_fixtures::Put16(hugeBmp, 24);
    for (int i = 0; i < 6; ++i) viewer_fixtures::Put32(hugeBmp, 0);
    hugeBmp.append(QByteArray(16, '\x40'));
    // A baseline frame of 65500 x 65500 after a JFIF segment.
    const QByteArray hugeJpeg =
        Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,
               0xFF, 0xC0, 0, 17, 8, 0xFF, 0xDC, 0xFF, 0xDC, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0,
               0xFF, 0xD9});
    // A lossless frame (SOF3): neither decoder reads it.
    const QByteArray lossless =
        Bytes({0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9});
    // 0x99 is none of the block markers GIF defines (0x21, 0x2C and 0x3B), so a reader gets
    // through the header and the 10 x 10 screen and fails at the first block.
    QByteArray brokenGif("GIF89a");  // screen descriptor, then a block that does not exist
    brokenGif.append(Bytes({10, 0, 10, 0, 0, 0, 0, 0x99, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The screen descriptor says 10 x 10 and only the image block is huge, so the limit has to be
    // applied to the frames and not just to the screen size.
    QByteArray hugeGif("GIF89a");  // one 65535 x 65535 image
    hugeGif.append(Bytes({10, 0, 10, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0,
                          2, 2, 0x4C, 0x01, 0, 0x3B}));

    QTest::newRow("BMP: no such file") << bmp << "missing.bmp" << QByteArray() << int(F::CannotRead);
    // The name exists but can't be read as a file, so it has to give the same fault as a missing
    // one and not the fault for damaged content.
    QTest::newRow("BMP: a folder") << bmp << "folder.bmp" << QByteArray("/") << int(F::CannotRead);
    QTest::newRow("BMP: damaged") << bmp << "broken.bmp" << QByteArray("BM this is not a bitmap")
                                  << int(F::Damaged);
    QTest::newRow("BMP: too large") << bmp << "huge.bmp" << hugeBmp << int(F::TooLarge);
    QTest::newRow("JPEG: no such file") << jpeg << "missing.jpg" << QByteArray() << int(F::CannotRead);
    // Just the start and end markers: a JPEG by its first bytes, but with no frame to decode.
    QTest::newRow("JPEG: damaged") << jpeg << "broken.jpg" << QByteArray("\xFF\xD8\xFF\xD9")
                                   << int(F::Damaged);
    QTest::newRow("JPEG: type not supported") << jpeg << "lossless.jpg" << lossless
                                              << int(F::UnsupportedJpeg);
    // The end marker follows the frame header at once, so there are no pixel data either. The
    // expected fault is still the size, about 17 GB at four bytes per pixel, which requires the
    // declared sides to be judged before the data.
    QTest::newRow("JPEG: too large") << jpeg << "huge.jpg" << hugeJpeg << int(F::TooLarge);
    QTest::newRow("GIF: no such file") << gif << "missing.gif" << QByteArray() << int(F::CannotRead);
    // Four bytes are less than the six-byte signature. The file itself can be read, so the fault
    // is damage and not a failed read.
    QTest::newRow("GIF: too short") << gif << "short.gif" << QByteArray("GIF8") << int(F::Damaged);
    QTest::newRow("GIF: damaged") << gif << "broken.gif" << brokenGif << int(F::Damaged);
    QTest::newRow("GIF: too large") << gif << "huge.gif" << hugeGif << int(F::TooLarge);
    QTest::newRow("image: no such file") << image << "missing.png" << QByteArray() << int(F::CannotRead);
    QTest::newRow("image: a folder") << image << "folder.webp" << QByteArray("/") << int(F::CannotRead);
    QTest::newRow("image: not a picture") << image << "text.png" << QByteArray("this is not a picture")
                                          << int(F::Damaged);
    QTest::newRow("image: PNG with broken pixel data") << image << "cut.png" << PngWithBrokenData(40, 30)
                                                       << int(F::Damaged);
    // Its pixel data are as broken as in the row above; only the sides differ. The size therefore
    // has to win over the damage.
    QTest::newRow("image: too large") << image << "huge.png" << PngWithBrokenData(100000, 100000)
                                      << int(F::TooLarge);
}

// Shows a good picture, then the bad one, then the good one again in the same view, so that
// anything left over in either direction is caught.
void ViewerPicturesTest::pictureThatCannotBeShownSaysWhy() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, fault);
    ViewerHarness h;
    QVERIFY(h.SetClient(600, 300));
    const QRect window = h.view->geometry();
    const std::string good = GoodPicture(kind);
    QVERIFY(!good.empty());
    std::string bad = File(name.toUtf8().constData());
    if (content == "/") {
        QVERIFY(QDir().mkpath(QString::fromStdString(bad)));
    } else if (!content.isNull()) {
        QVERIFY(viewer_fixtures::WriteFile(bad, content));
    }
    h.SetEntries({good, bad});
    h.view->SetKind(kind);
    QCOMPARE(Show(*h.view, kind, 0, nullptr), 1);
    // Makes sure that the good picture really was on the screen; otherwise the later check that it
    // has gone would prove nothing.
    QVERIFY(Pixel(h.Paint(), 10, 10) != h.view->WindowColour());

    std::atomic<int> done{0};
    Show(*h.view, kind, 1, &done);
    // A failed picture counts as done as soon as the wait ends, before any paint, whereas a good
    // one is counted with its paint.
    QCOMPARE(done.load(), 1);  // a slideshow waiting for it goes on at once
    // The title follows the line onto the screen, never before it.
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(good));
    QCOMPARE(int(h.view->ShownFault()), fault);
    QVERIFY(h.view->Extent().isEmpty());
    // Nothing of the previous picture, at once: one centred line instead.
    const QImage shown = h.Paint();
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(bad));
    QCOMPARE(Pixel(shown, 10, 10), h.view->WindowColour());
    const QRect line = Drawn(shown, h.view->WindowColour());
    QVERIFY2(!line.isEmpty(), "no line drawn");
    // The good picture is 50 pixels high, so a limit of 40 tells a line of text from remains of
    // that picture and also rules out wrapped text.
    QVERIFY2(line.height() < 40, qPrintable(QStringLiteral("%1 px high").arg(line.height())));
    // Centred: the margins left and right, and above and below, are about
    // the same (the ink of a full-width bracket sits off its centre).
    const int across = line.left() - (600 - 1 - line.right());
    // Each difference compares two opposite margins. The last column is 599, so ink from column
    // 200 to 401 has margins of 200 and 198 and gives 2; 0 would be exactly centred.
    const int down = line.top() - (300 - 1 - line.bottom());
    QVERIFY2(line.left() > 20 && std::abs(across) <= 16 && std::abs(down) <= 8,
             qPrintable(QStringLiteral("line at %1,%2 %3 x %4")
                            .arg(line.left()).arg(line.top()).arg(line.width()).arg(line.height())));
    QCOMPARE(h.view->geometry(), window);  // the window keeps its size
    // A resize keeps the line.
    QVERIFY(h.SetClient(620, 300));
    QVERIFY(!Drawn(h.Paint(), h.view->WindowColour()).isEmpty());

    // The next picture that can be shown replaces the line.
    QCOMPARE(Show(*h.view, kind, 0, nullptr), 1);
    QCOMPARE(int(h.view->ShownFault()), int(peekar::PictureFault::None));
    // An exact 50 x 50 box at the origin shows both that the picture is back and that no pixel of
    // the text is left beside it.
    QCOMPARE(Drawn(h.Paint(), h.view->WindowColour()), QRect(0, 0, 50, 50));
}

void ViewerPicturesTest::noEntryClearsPictureAndTitle_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("BMP") << int(peekar::FileKind::Bitmap);
    QTest::newRow("JPEG") << int(peekar::FileKind::Jpeg);
    QTest::newRow("GIF") << int(peekar::FileKind::Gif);
    QTest::newRow("image") << int(peekar::FileKind::Image);
}

// A search without results shows the entry past the end: the picture of the
// search before and its title go.
void ViewerPicturesTest::noEntryClearsPictureAndTitle() {
    QFETCH(int, kind);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string good = GoodPicture(kind);
    h.SetEntries({good});
    h.view->SetKind(kind);
    QCOMPARE(Show(*h.view, kind, 0, nullptr), 1);
    QVERIFY(Pixel(h.Paint(), 10, 10) != h.view->WindowColour());

    // With the list emptied, index 0 is already past the end, which is what the viewer gets after
    // a search that found nothing.
    h.SetEntries({});
    QCOMPARE(Show(*h.view, kind, 0, nullptr), 0);
    // The title falls back to the program's name without waiting for a paint, unlike the title of
    // a picture or of a fault line.
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar"));
    QVERIFY(h.view->Extent().isEmpty());
    QVERIFY(h.view->StoredDib().empty());
    // Having no entry is not a fault, so no explaining line may be drawn and the window is plain
    // background.
    QCOMPARE(int(h.view->ShownFault()), int(peekar::PictureFault::None));
    QVERIFY(Drawn(h.Paint(), h.view->WindowColour()).isEmpty());
}

void ViewerPicturesTest::indexPastTheEndLoadsNothing() {
    ViewerHarness h;
    const std::string good = File("one.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(good, 20, 20, [](int, int) { return 0x00FF00u; }));
    h.SetEntries({good});
    h.view->SetKind(peekar::FileKind::Bitmap);
    std::atomic<int> done{0};
    // The three calls try the first index past the end, one further out, and a negative one.
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(1, 0, &done)), 0);
    QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(5, 0, &done)), 0);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(-1, &done, 0)), 0);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar"));
    // An index without an entry leaves the counter alone, in contrast to an entry whose picture
    // can't be shown, which counts as done.
    QCOMPARE(done.load(), 0);
    QCOMPARE(Pixel(h.Paint(), 5, 5), h.view->WindowColour());
}

void ViewerPicturesTest::gifExtentHoldsEveryFrame() {
    ViewerHarness h;
    const std::string path = File("offset.gif");
    QVERIFY(viewer_fixtures::WriteGif(path, 60, 50,
                                      {{5, 6, 10, 10, 0, 10}, {30, 20, 12, 25, 1, 10}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    // The extent reaches from the origin to the farthest frame edges: 30 + 12 = 42 across and 20 +
    // 25 = 45 down. It is neither the 60 x 50 screen size nor the box that starts at the first
    // frame's corner.
    QCOMPARE(h.view->Extent(), QRect(0, 0, 42, 45));
    QVERIFY(!h.view->StoredDib().empty());
    const QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 5, 6), 0xFFFF0000u);
    // One pixel left of the first frame is inside the extent but covered by no frame, so the
    // window's background must show through.
    QCOMPARE(Pixel(shown, 4, 6), h.view->WindowColour());
}

void ViewerPicturesTest::jpegIsShownAndBrokenJpegReportsDone() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string good = File("photo.jpg");
    const std::string bad = File("broken.jpg");
    QImage photo(120, 80, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    QVERIFY(photo.save(QString::fromStdString(good), "JPG", 95));
    QVERIFY(viewer_fixtures::WriteFile(bad, QByteArray("\xFF\xD8\xFF\xD9")));
    h.SetEntries({good, bad});
    h.view->SetKind(peekar::FileKind::Jpeg);
    std::atomic<int> done{0};
    QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(0, 0, &done)), 1);
    QCOMPARE(h.view->Extent(), QRect(0, 0, 120, 80));
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar"));  // not before its paint
    QVERIFY(!h.view->StoredDib().empty());
    const QColor shown = QColor::fromRgb(Pixel(h.Paint(), 60, 40));
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(good));
    // JPEG is lossy, so each channel may differ by up to 7 from the colour that was written.
    QVERIFY2(std::abs(shown.red() - 200) < 8 && std::abs(shown.green() - 40) < 8 &&
                 std::abs(shown.blue() - 40) < 8,
             qPrintable(shown.name()));
    QCOMPARE(Pixel(h.Paint(), 200, 150), h.view->WindowColour());
    // Two paints have happened by now and the counter is still 1, so later paints of the same
    // picture do not count again.
    QCOMPARE(done.load(), 1);  // fits the window: done at its first paint

    done = 0;
    // The counter was set back to zero just before, so the 1 checked next comes from the broken
    // file alone and needs no paint.
    QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(1, 0, &done)), 0);
    QCOMPARE(done.load(), 1);
    QVERIFY(h.view->Extent().isEmpty());
    h.Paint();
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(bad));
}

// Progressive and CMYK files, which our own decoder refuses, are shown.
void ViewerPicturesTest::jpegsOfLibjpegAreShown() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string progressive = File("progressive.jpg");
    QImage photo(90, 70, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 200));
    QImageWriter writer(QString::fromStdString(progressive), "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(95);
    QVERIFY(writer.write(photo));
    QFile written(QString::fromStdString(progressive));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Looks for the progressive frame marker. If the writer had ignored the setting, the file
    // would be baseline and the case would pass without testing what it is for. Inside compressed
    // data an 0xFF byte is followed by a zero or a restart marker, so the pixels can't produce
    // this pair.
    QVERIFY2(written.readAll().contains("\xFF\xC2"), "not written as a progressive file");
    const std::string cmyk = std::string(PEEKAR_TEST_DATA_DIR) + "/jpeg/32x32x8_cmyk_interleaved.jpg";
    h.SetEntries({progressive, cmyk});
    h.view->SetKind(peekar::FileKind::Jpeg);

    QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(0, 0, nullptr)), 1);
    QCOMPARE(h.view->Extent(), QRect(0, 0, 90, 70));
    QVERIFY(!h.view->StoredDib().empty());
    const QColor shown = QColor::fromRgb(Pixel(h.Paint(), 45, 35));
    QVERIFY2(std::abs(shown.red() - 40) < 8 && std::abs(shown.green() - 90) < 8 &&
                 std::abs(shown.blue() - 200) < 8,
             qPrintable(shown.name()));

    QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(1, 0, nullptr)), 1);
    QCOMPARE(h.view->Extent(), QRect(0, 0, 32, 32));
    QCOMPARE(int(h.view->ShownFault()), int(peekar::PictureFault::None));
    // The colours of the CMYK file are not checked, only that something is drawn and that nothing
    // lies outside its 32 x 32 pixels.
    const QRect drawn = Drawn(h.Paint(), h.view->WindowColour());
    QVERIFY(!drawn.isEmpty() && QRect(0, 0, 32, 32).contains(drawn));
}

namespace {

// Written by the decoding worker, read once the picture is shown.
std::atomic<int> g_reduceSeen{-1};

// Notes the reduce value it is handed and returns a small black picture without opening the path,
// which is why the entry can name a file that does not exist.
peekar::PictureFault RecordReduce(const std::string&, const peekar::DeviceContext&, int reduce,
                                  peekar::StillPicture& out, const peekar::DecodeCancelFlag*) {
    g_reduceSeen = reduce;
    // The pixel count has to match the sides: 4 x 4 = 16.
    out.picture = peekar::Raster{4, 4, peekar::RasterPixels(16, 0xFF000000u)};
    return peekar::PictureFault::None;
}

}  // namespace

// Reduction needs both conditions, a palette screen and the setting switched on; each of the other
// two rows lacks one of them.
void ViewerPicturesTest::reducesOnlyOnPaletteScreens_data() {
    QTest::addColumn<bool>("paletteScreen");
    QTest::addColumn<int>("reduceColor");
    QTest::addColumn<int>("reduce");
    QTest::newRow("true colour, reduce set") << false << 1 << 0;
    QTest::newRow("palette screen, reduce set") << true << 1 << 1;
    QTest::newRow("palette screen, reduce off") << true << 0 << 0;
}

void ViewerPicturesTest::reducesOnlyOnPaletteScreens() {
    QFETCH(bool, paletteScreen);
    QFETCH(int, reduceColor);
    QFETCH(int, reduce);
    ViewerHarness h;
    h.settings.ReduceColor = reduceColor;
    h.view->SetPaletteScreen(paletteScreen);
    // Only the two readers used below are set, so another kind must not be shown in this case
    // without giving it a reader too.
    peekar::PictureDecoders decoders;
    decoders.readBmp = &RecordReduce;
    decoders.readJpeg = &RecordReduce;
    h.view->SetPictureDecoders(decoders);
    h.SetEntries({"/nowhere/a.bmp"});
    for (int kind : {peekar::FileKind::Bitmap, peekar::FileKind::Jpeg}) {
        // Set to a value no row expects, so a show that never reached the decoder can't pass on
        // the result of the kind before it.
        g_reduceSeen = -1;
        h.view->SetKind(kind);
        const int shown = kind == peekar::FileKind::Bitmap ? WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr))
                                                           : WaitShown(*h.view, h.view->ShowJpeg(0, 0, nullptr));
        QCOMPARE(shown, 1);
        QCOMPARE(g_reduceSeen.load(), reduce);
    }
}

// When format is set, Qt writes the picture in that format whatever the file name says, which is
// how the last row gets a PNG named .tga. When it is empty, content is written as it stands.
void ViewerPicturesTest::imageKindFormatsAreShown_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");  // Qt's writer; empty: `content` is the file
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("transparent");    // the left half is transparent
    QTest::newRow("PNG") << "p.png" << QByteArray("PNG") << QByteArray() << false;
    QTest::newRow("PNG with alpha: over white") << "a.png" << QByteArray("PNG") << QByteArray() << true;
    QTest::newRow("WebP, lossless") << "w.webp" << QByteArray("WEBP") << QByteArray() << false;
    QTest::newRow("TIFF") << "t.tif" << QByteArray("TIFF") << QByteArray() << false;
    QTest::newRow("PPM") << "m.ppm" << QByteArray("PPM") << QByteArray() << false;
    QTest::newRow("XPM") << "x.xpm" << QByteArray("XPM") << QByteArray() << false;
    QTest::newRow("TGA") << "g.tga" << QByteArray() << Tga(50, 40, 0x3366CC) << false;
    QTest::newRow("a PNG named .tga: read by its content") << "named.tga" << QByteArray("PNG") << QByteArray()
                                                           << false;
}

// The tenth kind shows each format Qt's plugins read as the picture kinds
// show theirs: the window's picture, its extent, the title and the DIB the
// copy and drag commands hand out.
void ViewerPicturesTest::imageKindFormatsAreShown() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, content);
    QFETCH(bool, transparent);
    const std::string path = File(name.toUtf8().constData());
    // The TGA row builds its file from the same colour, so the two constants have to be changed
    // together.
    const std::uint32_t rgb = 0x3366CC;
    if (format.isEmpty()) {
        QVERIFY(viewer_fixtures::WriteFile(path, content));
    } else {
        QImage picture(50, 40, QImage::Format_ARGB32);
        picture.fill(QColor::fromRgb(rgb));
        if (transparent) {
            // The transparent pixels are black underneath. If the alpha were dropped, the left
            // half would come out black and not the expected white.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 25; ++x) picture.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        QImageWriter writer(QString::fromStdString(path), format);
        if (format == "WEBP") writer.setQuality(100);  // lossless
        // Opaque rows are converted to a format without alpha first, so that only the transparent
        // row writes an alpha channel.
        QVERIFY2(writer.write(transparent ? picture : picture.convertToFormat(QImage::Format_RGB32)),
                 qPrintable(writer.errorString()));
    }
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Image);
    QCOMPARE(WaitShown(*h.view, h.view->ShowImage(0, 0, nullptr)), 1);
    QCOMPARE(int(h.view->ShownFault()), int(peekar::PictureFault::None));
    QCOMPARE(h.view->Extent(), QRect(0, 0, 50, 40));
    const QImage shown = h.Paint();
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(path));  // once it is on screen
    // Column 40 lies in the half that is opaque in every row, and column 10 in the half that may
    // be transparent.
    QCOMPARE(Pixel(shown, 40, 20), Opaque(rgb));
    QCOMPARE(Pixel(shown, 10, 20), transparent ? 0xFFFFFFFFu : Opaque(rgb));
    QCOMPARE(Pixel(shown, 60, 20), h.view->WindowColour());  // beside the picture
    // The copy: a 24-bit DIB of the picture as shown, bottom row first.
    const peekar::PackedDib dib = h.view->StoredDib();
    // A row takes 50 * 3 = 150 bytes and is padded to a multiple of four, 152. With 40 rows and
    // the 40-byte header that makes 6120 bytes.
    QCOMPARE(dib.bytes.size(), std::size_t(40 + 152 * 40));
    const peekar::BitmapInfoHeader header = peekar::BitmapInfoHeader::Read(dib.bytes.data());
    QCOMPARE(header.biWidth, 50);
    // A positive height marks the rows as stored from the bottom up; a top-down DIB would have -40
    // here.
    QCOMPARE(header.biHeight, 40);
    QCOMPARE(int(header.biBitCount), 24);
    // Skips the header and 40 pixels of three bytes each, landing on column 40 of the bottom row,
    // in the half that is opaque in every row. The bytes there are in blue, green, red order.
    const std::uint8_t* right = dib.bytes.data() + 40 + 40 * 3;
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(right), 3), Bytes({0xCC, 0x66, 0x33}));
}

// Supplies main, which creates the application object and runs the slots. The moc output has to be
// included after the class because the class with Q_OBJECT is declared in a source file and not in
// a header.
QTEST_MAIN(ViewerPicturesTest)
#include "viewer_pictures_test.moc"
