// The viewer's still pictures: growing the window to a picture, the scroll
// bars it needs, scrolling in fifths of the range, and what an unreadable
// file leaves on the screen.
#include <QColor>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "app/file_kind.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"

namespace {

// A colour that tells the column and row of a picture pixel apart.
std::uint32_t Coded(int x, int y) {
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(x >> 8) << 8) |
           static_cast<std::uint32_t>(y & 0xFF);
}

std::uint32_t Opaque(std::uint32_t rgb) { return rgb | 0xFF000000u; }

}  // namespace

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
    void unreadableBitmapKeepsOldPictureUntilFullRedraw();
    void indexPastTheEndLoadsNothing();
    void gifExtentHoldsEveryFrame();
    void jpegIsShownAndBrokenJpegReportsDone();
    void reducesOnlyOnPaletteScreens_data();
    void reducesOnlyOnPaletteScreens();

private:
    QTemporaryDir m_dir;
    std::string File(const char* name) const { return m_dir.filePath(name).toStdString(); }
};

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
    if (picture.width() < 0) picture = h.view->screen()->geometry().size() + QSize(300, 300);
    const std::string path = File("grow.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, picture.width(), picture.height(),
                                      [](int, int) { return 0x336699u; }));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    const QRect before = h.view->geometry();
    QCOMPARE(h.view->ShowBitmap(0, 1, nullptr), 1);
    h.Paint();
    h.Paint();
    QCOMPARE(h.view->geometry().topLeft(), before.topLeft());
    if (client.width() < 0) {
        const QRect area = h.view->screen()->availableGeometry();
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
    QCOMPARE(h.view->ShowBitmap(0, 1, nullptr), 1);
    h.Paint();
    QCOMPARE(h.view->geometry(), grown);
}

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
    QCOMPARE(h.view->ShowBitmap(0, 0, nullptr), 1);
    h.Paint();
    h.Paint();
    QCOMPARE(h.view->geometry(), before);  // FitToPicture off: the window keeps its size
    QCOMPARE(h.view->ScrollBarShown(Qt::Horizontal), across);
    QCOMPARE(h.view->ScrollBarShown(Qt::Vertical), down);
    QCOMPARE(h.view->ScrollNeeds(), (across ? 1 : 0) | (down ? 2 : 0));
    QCOMPARE(h.view->Extent(), QRect(0, 0, picture.width(), picture.height()));
    QVERIFY(!h.view->StoredDib().empty());
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(path));
    int first = -1, last = -1;
    QVERIFY(!h.view->GetVisibleRange(first, last));
}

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
    QVERIFY(viewer_fixtures::WriteBmp(path, 1000, 100, Coded));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(h.view->ShowBitmap(0, 0, nullptr), 1);
    h.Paint();
    h.Paint();
    QVERIFY(h.view->ScrollBarShown(Qt::Horizontal));
    QCOMPARE(h.view->ClientSize().width(), 400);
    if (from != 0) h.view->OnScroll(Qt::Horizontal, CViewWnd::SbThumbPosition, from);
    QCOMPARE(h.view->ScrollPos(Qt::Horizontal), from);
    h.view->OnScroll(Qt::Horizontal, code, thumb);
    QCOMPARE(h.view->ScrollPos(Qt::Horizontal), to);
    const QImage shown = h.Paint();
    // The picture's offset is (picture - client) x position / range.
    const int offset = (1000 - 400) * to / 100;
    QCOMPARE(Pixel(shown, 0, 5), Opaque(Coded(offset, 5)));
    QCOMPARE(Pixel(shown, 399, 5), Opaque(Coded(offset + 399, 5)));
    // Below the picture only the background shows.
    QCOMPARE(Pixel(shown, 10, 150), h.view->WindowColour());
}

void ViewerPicturesTest::userScrollThroughTheBar() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("tall.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, 100, 800, Coded));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(h.view->ShowBitmap(0, 0, nullptr), 1);
    h.Paint();
    h.Paint();
    QScrollBar* vertical = nullptr;
    for (QScrollBar* bar : h.view->findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Vertical) vertical = bar;
    }
    QVERIFY(vertical);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 20);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 40);
    vertical->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 40);
    const QImage shown = h.Paint();
    // Position 100 would put the bottom edge at the window's bottom; 40 is 40% of the way.
    const int offset = (800 - 300) * 40 / 100;
    QCOMPARE(Pixel(shown, 3, 0), Opaque(Coded(3, offset)));
    QCOMPARE(Pixel(shown, 3, 299), Opaque(Coded(3, offset + 299)));
}

void ViewerPicturesTest::unreadableBitmapKeepsOldPictureUntilFullRedraw() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string good = File("red.bmp");
    const std::string bad = File("broken.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(good, 50, 50, [](int, int) { return 0xFF0000u; }));
    QVERIFY(viewer_fixtures::WriteFile(bad, QByteArray("BM this is not a bitmap")));
    h.SetEntries({good, bad});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(h.view->ShowBitmap(0, 0, nullptr), 1);
    QCOMPARE(Pixel(h.Paint(), 10, 10), 0xFFFF0000u);

    std::atomic<int> done{0};
    QCOMPARE(h.view->ShowBitmap(1, 0, &done), 0);
    QCOMPARE(done.load(), 1);  // a slideshow waiting for it goes on at once
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(bad));
    QVERIFY(h.view->Extent().isEmpty());
    QCOMPARE(Pixel(h.Paint(), 10, 10), 0xFFFF0000u);  // not redrawn yet

    QVERIFY(h.SetClient(410, 300));  // a resize rebuilds the content
    QCOMPARE(Pixel(h.Paint(), 10, 10), h.view->WindowColour());
}

void ViewerPicturesTest::indexPastTheEndLoadsNothing() {
    ViewerHarness h;
    const std::string good = File("one.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(good, 20, 20, [](int, int) { return 0x00FF00u; }));
    h.SetEntries({good});
    h.view->SetKind(peekar::FileKind::Bitmap);
    std::atomic<int> done{0};
    QCOMPARE(h.view->ShowBitmap(1, 0, &done), 0);
    QCOMPARE(h.view->ShowJpeg(5, 0, &done), 0);
    QCOMPARE(h.view->ShowGif(-1, &done, 0), 0);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar"));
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
    QCOMPARE(h.view->ShowGif(0, nullptr, 0), 1);
    QCOMPARE(h.view->Extent(), QRect(0, 0, 42, 45));
    QVERIFY(!h.view->StoredDib().empty());
    const QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 5, 6), 0xFFFF0000u);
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
    QCOMPARE(h.view->ShowJpeg(0, 0, &done), 1);
    QCOMPARE(h.view->Extent(), QRect(0, 0, 120, 80));
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(good));
    QVERIFY(!h.view->StoredDib().empty());
    const QColor shown = QColor::fromRgb(Pixel(h.Paint(), 60, 40));
    QVERIFY2(std::abs(shown.red() - 200) < 8 && std::abs(shown.green() - 40) < 8 &&
                 std::abs(shown.blue() - 40) < 8,
             qPrintable(shown.name()));
    QCOMPARE(Pixel(h.Paint(), 200, 150), h.view->WindowColour());
    QCOMPARE(done.load(), 1);  // fits the window: done at its first paint

    done = 0;
    QCOMPARE(h.view->ShowJpeg(1, 0, &done), 0);
    QCOMPARE(done.load(), 1);
    QVERIFY(h.view->Extent().isEmpty());
    QCOMPARE(h.view->windowTitle(), QString::fromStdString(bad));
}

namespace {

int g_reduceSeen = -1;

int RecordReduce(const std::string&, peekar::Raster* bitmap, const peekar::DeviceContext*,
                 peekar::Palette*, int reduce, const std::string*, peekar::PackedDib*) {
    g_reduceSeen = reduce;
    *bitmap = peekar::Raster{4, 4, std::vector<std::uint32_t>(16, 0xFF000000u)};
    return 1;
}

int RecordReduceJpeg(const std::string& path, const peekar::DeviceContext* dc,
                     peekar::Raster* bitmap, peekar::Palette* palette, int reduce,
                     const std::string* copyPath, peekar::PackedDib* dib) {
    RecordReduce(path, bitmap, dc, palette, reduce, copyPath, dib);
    return 0;
}

}  // namespace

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
    peekar::PictureDecoders decoders;
    decoders.readBmp = &RecordReduce;
    decoders.readJpeg = &RecordReduceJpeg;
    h.view->SetPictureDecoders(decoders);
    h.SetEntries({"/nowhere/a.bmp"});
    for (int kind : {peekar::FileKind::Bitmap, peekar::FileKind::Jpeg}) {
        g_reduceSeen = -1;
        h.view->SetKind(kind);
        const int shown = kind == peekar::FileKind::Bitmap ? h.view->ShowBitmap(0, 0, nullptr)
                                                           : h.view->ShowJpeg(0, 0, nullptr);
        QCOMPARE(shown, 1);
        QCOMPARE(g_reduceSeen, reduce);
    }
}

QTEST_MAIN(ViewerPicturesTest)
#include "viewer_pictures_test.moc"
