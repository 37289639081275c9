// What moves by itself in the viewer, all on its one timer: GIF frames with
// their own delays, animated cursors in the grid, and the automatic
// scrolling of large pictures during a slideshow with its done flag. The
// timer is driven by calling its handler; one test lets the real timer run.
#include <QTemporaryDir>
#include <QTest>

#include "model/file_kind.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// A frame delay (hundredths of a second) long enough that the real timer
// never steps a frame while a test drives the steps itself.
constexpr int kLong = 6000;

// Four cursor frames of distinct colours.
const std::vector<std::uint32_t> kFrameColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

}  // namespace

class ViewerAnimationTest : public QObject {
    Q_OBJECT
private slots:
    void gifPlaysEachFrameForItsDelayAndLoops();
    void gifPlaysOnceInSlideshow();
    void singleFrameGifHasNoTimer();
    void scrollingRestartsGifOnClearedBackground();
    void gifShowsEarlierFramesThroughTransparentPixels();
    void gifDisposal_data();
    void gifDisposal();
    void gifFrameWithoutBitmapIsSkipped();
    void frameDelayGivesTheTimerInterval_data();
    void frameDelayGivesTheTimerInterval();
    void scrolledGifShowsTheCanvasAtTheBarsPositions();
    void animatedCursorLearnsItsFrameCount();
    void speedChangeTakesEffectAtNextTick();
    void minimisedViewerPausesCursors();
    void realTimerStepsCursors();
    void unextractableIconLeavesItsCellEmpty();
    void largePictureScrollsInHalfSecondSteps_data();
    void largePictureScrollsInHalfSecondSteps();
    void pictureThatFitsIsDoneAtFirstPaint();
    void noTimerOutsideSlideshow();

private:
    QTemporaryDir m_dir;
    std::string File(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string ThreeFrameGif();
};

std::string ViewerAnimationTest::ThreeFrameGif() {
    // Logical screen 40 x 20: red left half, green right half, a blue bar
    // across the middle; delays of one, two and three times kLong.
    const std::string path = File("three.gif");
    if (!QFile::exists(QString::fromStdString(path))) {
        viewer_fixtures::WriteGif(path, 40, 20,
                                  {{0, 0, 20, 20, 0, kLong}, {20, 0, 20, 20, 1, 2 * kLong},
                                   {10, 5, 20, 10, 2, 3 * kLong}});
    }
    return path;
}

void ViewerAnimationTest::gifPlaysEachFrameForItsDelayAndLoops() {
    ViewerHarness h;
    h.SetEntries({ThreeFrameGif()});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    const std::uint32_t bg = h.view->WindowColour();
    struct Expect {
        int period;  // ms the frame stays
        std::uint32_t left, right, middle;
    };
    const Expect expected[] = {
        {10 * kLong, kRed, bg, kRed},      // frame 0
        {20 * kLong, kRed, kGreen, kRed},  // frame 1 over frame 0
        {30 * kLong, kRed, kGreen, kBlue}, // frame 2 over both
        {10 * kLong, kRed, bg, kRed},      // frame 0 again, on a cleared background
        {20 * kLong, kRed, kGreen, kRed},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        if (i > 0) h.view->OnTimer(h.view->TimerId());
        const QImage shown = h.Paint();
        QVERIFY(h.view->TimerId() != 0);
        QCOMPARE(h.view->TimerPeriod(), expected[i].period);
        QCOMPARE(Pixel(shown, 2, 2), expected[i].left);
        QCOMPARE(Pixel(shown, 37, 2), expected[i].right);
        QCOMPARE(Pixel(shown, 15, 10), expected[i].middle);
    }
}

void ViewerAnimationTest::gifPlaysOnceInSlideshow() {
    ViewerHarness h;
    h.SetEntries({ThreeFrameGif()});
    h.view->SetKind(peekar::FileKind::Gif);
    std::atomic<int> done{0};
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, &done, 0)), 1);
    for (int frame = 0; frame < 3; ++frame) {
        if (frame > 0) h.view->OnTimer(h.view->TimerId());
        h.Paint();
        QCOMPARE(done.load(), frame == 2 ? 1 : 0);
        QCOMPARE(h.view->TimerId() != 0, frame < 2);
    }
    // The last frame stays; nothing more is drawn while the flag reads 1.
    const QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 15, 10), kBlue);
    QCOMPARE(Pixel(shown, 37, 2), kGreen);
    QCOMPARE(h.view->TimerId(), 0);
}

void ViewerAnimationTest::singleFrameGifHasNoTimer() {
    ViewerHarness h;
    const std::string path = File("one.gif");
    QVERIFY(viewer_fixtures::WriteGif(path, 10, 10, {{0, 0, 10, 10, 2, 50}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    std::atomic<int> done{0};
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, &done, 0)), 1);
    QCOMPARE(Pixel(h.Paint(), 5, 5), kBlue);
    QCOMPARE(h.view->TimerId(), 0);
    QCOMPARE(done.load(), 1);

    // A file with no decodable frame is still shown (nothing) and is done at once.
    const std::string broken = File("broken.gif");
    QVERIFY(viewer_fixtures::WriteFile(broken, QByteArray("GIF89a\x01")));
    h.SetEntries({broken});
    done = 0;
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, &done, 0)), 1);
    h.Paint();
    QCOMPARE(done.load(), 1);
    QCOMPARE(h.view->TimerId(), 0);
}

void ViewerAnimationTest::scrollingRestartsGifOnClearedBackground() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("tall.gif");
    QVERIFY(viewer_fixtures::WriteGif(path, 40, 600,
                                      {{0, 0, 20, 600, 0, kLong}, {20, 0, 20, 20, 1, 2 * kLong}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    h.Paint();
    h.Paint();
    QVERIFY(h.view->ScrollBarShown(Qt::Vertical));
    h.view->OnTimer(h.view->TimerId());
    QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 25, 5), kGreen);
    QCOMPARE(h.view->TimerPeriod(), 20 * kLong);
    h.view->OnScroll(Qt::Vertical, CViewWnd::SbLineDown, 0);
    shown = h.Paint();
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 20);
    QCOMPARE(h.view->FrameIndex(), 1);         // frame 0 was drawn again
    QCOMPARE(h.view->TimerPeriod(), 10 * kLong);
    QCOMPARE(Pixel(shown, 25, 5), h.view->WindowColour());  // frame 1 cleared away
    QCOMPARE(Pixel(shown, 5, 5), kRed);
}

void ViewerAnimationTest::gifShowsEarlierFramesThroughTransparentPixels() {
    ViewerHarness h;
    const std::string path = File("see-through.gif");
    // A red screen, then a 4 x 2 rectangle of green and transparent black
    // pixels in a checkerboard.
    std::vector<int> checker;
    for (int i = 0; i < 8; ++i) checker.push_back((i + i / 4) % 2 ? 3 : 1);
    QVERIFY(viewer_fixtures::WriteGif(path, 40, 20,
                                      {{0, 0, 40, 20, 0, kLong}, {10, 5, 4, 2, 0, kLong, 0, 3, checker}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    h.Paint();
    h.view->OnTimer(h.view->TimerId());
    const QImage shown = h.Paint();
    for (int i = 0; i < 8; ++i) {
        const int x = 10 + i % 4, y = 5 + i / 4;
        QCOMPARE(Pixel(shown, x, y), checker[std::size_t(i)] == 1 ? kGreen : kRed);
    }
    QCOMPARE(Pixel(shown, 20, 10), kRed);
}

void ViewerAnimationTest::gifDisposal_data() {
    QTest::addColumn<int>("disposal");
    QTest::addColumn<bool>("background");  // the rectangle shows the window colour
    QTest::addColumn<std::uint32_t>("colour");
    QTest::newRow("0 leaves the frame") << 0 << false << kGreen;
    QTest::newRow("1 leaves the frame") << 1 << false << kGreen;
    QTest::newRow("2 clears to the background") << 2 << true << 0u;
    QTest::newRow("3 restores the frame before") << 3 << false << kRed;
}

// A red screen, a green rectangle with the disposal method under test, then
// a blue one elsewhere: what the green rectangle shows with the blue frame.
void ViewerAnimationTest::gifDisposal() {
    QFETCH(int, disposal);
    QFETCH(bool, background);
    QFETCH(std::uint32_t, colour);
    ViewerHarness h;
    const std::string path = File("disposal.gif");
    QVERIFY(viewer_fixtures::WriteGif(path, 40, 20,
                                      {{0, 0, 40, 20, 0, kLong},
                                       {10, 5, 8, 4, 1, kLong, disposal},
                                       {30, 0, 4, 4, 2, kLong}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    h.Paint();
    h.view->OnTimer(h.view->TimerId());
    QCOMPARE(Pixel(h.Paint(), 12, 6), kGreen);
    h.view->OnTimer(h.view->TimerId());
    const QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 12, 6), background ? h.view->WindowColour() : colour);
    QCOMPARE(Pixel(shown, 31, 1), kBlue);
    QCOMPARE(Pixel(shown, 5, 5), kRed);
    // The next pass starts on a cleared canvas.
    h.view->OnTimer(h.view->TimerId());
    QCOMPARE(Pixel(h.Paint(), 31, 1), kRed);
}

void ViewerAnimationTest::gifFrameWithoutBitmapIsSkipped() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("huge-middle.gif");
    // The middle frame is far over the memory budget: counted, never decoded.
    QVERIFY(viewer_fixtures::WriteGif(path, 40, 20,
                                      {{0, 0, 40, 20, 0, kLong}, {0, 0, 65535, 65535, 1, 2 * kLong, 0, -1, {1, 1}},
                                       {30, 0, 4, 4, 2, kLong}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    QCOMPARE(h.view->Extent(), QRect(0, 0, 65535, 65535));
    QCOMPARE(Pixel(h.Paint(), 5, 5), kRed);
    h.view->OnTimer(h.view->TimerId());
    QCOMPARE(Pixel(h.Paint(), 5, 5), kRed);  // nothing drawn for it
    QCOMPARE(h.view->TimerPeriod(), 20 * kLong);  // but its delay counts
    h.view->OnTimer(h.view->TimerId());
    const QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 31, 1), kBlue);
    QCOMPARE(Pixel(shown, 5, 5), kRed);
    QCOMPARE(h.view->FrameIndex(), 0);
}

void ViewerAnimationTest::frameDelayGivesTheTimerInterval_data() {
    QTest::addColumn<int>("delay");     // hundredths of a second, as stored
    QTest::addColumn<int>("period");    // ms asked for
    QTest::addColumn<int>("interval");  // ms the timer runs at
    QTest::newRow("0: the shortest interval") << 0 << 0 << 10;
    QTest::newRow("1") << 1 << 10 << 10;
    QTest::newRow("7") << 7 << 70 << 70;
}

void ViewerAnimationTest::frameDelayGivesTheTimerInterval() {
    QFETCH(int, delay);
    QFETCH(int, period);
    QFETCH(int, interval);
    ViewerHarness h;
    const std::string path = File("delay.gif");
    QVERIFY(viewer_fixtures::WriteGif(path, 10, 10, {{0, 0, 10, 10, 0, delay}, {0, 0, 10, 10, 1, kLong}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    // Painted without running events, so that the timer cannot tick before it is read.
    h.view->Client()->repaint();
    QCOMPARE(h.view->FrameIndex(), 1);
    QVERIFY(h.view->TimerId() != 0);
    QCOMPARE(h.view->TimerPeriod(), period);
    QCOMPARE(RegisteredInterval(h.view, h.view->TimerId()), interval);
}

// The composed picture scrolls as a still picture does: a frame drawn
// after a scroll lands where its rectangle lies in the shifted picture.
void ViewerAnimationTest::scrolledGifShowsTheCanvasAtTheBarsPositions() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("scrolled.gif");
    QVERIFY(viewer_fixtures::WriteGif(path, 40, 600,
                                      {{0, 0, 40, 600, 0, kLong}, {0, 100, 40, 20, 1, kLong}}));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Gif);
    QCOMPARE(WaitShown(*h.view, h.view->ShowGif(0, nullptr, 0)), 1);
    h.Paint();
    h.Paint();
    QVERIFY(h.view->ScrollBarShown(Qt::Vertical));
    h.view->OnScroll(Qt::Vertical, CViewWnd::SbLineDown, 0);
    h.Paint();
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 20);
    h.view->OnTimer(h.view->TimerId());
    // (600 - 300) x 20 / 100 = 60 rows scrolled: rows 100-119 show at 40-59.
    const QImage shown = h.Paint();
    QCOMPARE(Pixel(shown, 5, 39), kRed);
    QCOMPARE(Pixel(shown, 5, 40), kGreen);
    QCOMPARE(Pixel(shown, 5, 59), kGreen);
    QCOMPARE(Pixel(shown, 5, 60), kRed);
}

void ViewerAnimationTest::animatedCursorLearnsItsFrameCount() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string ani = File("four.ani");
    QVERIFY(viewer_fixtures::WriteAni(ani, kFrameColours));
    const std::string still = File("still.ico");
    QVERIFY(viewer_fixtures::WriteIco(still, 0x808080));
    h.SetEntries({still, ani});
    h.view->SetKind(peekar::FileKind::Cursor);
    h.view->SetSpeed(200);
    h.view->ShowFrom(0);
    QImage shown = h.Paint();
    QCOMPARE(h.view->AnimatedCursorCount(), std::size_t{1});
    QCOMPARE(h.view->TimerPeriod(), 200);
    // The grid itself draws frame 0 of the cursor in cell 1.
    const QPoint cell = h.view->CellOrigin(1) + QPoint(16, 16);
    QCOMPARE(Pixel(shown, cell.x(), cell.y()), 0xFFFF0000u);
    QCOMPARE(h.view->AnimatedCursorLastStep(0), 0);
    // Each tick draws the next step, 0 to 3. The fifth tries step 4, which
    // does not draw: step 3 is then known to be the last, and frame 0 is
    // drawn in the same tick. From then on the cursor wraps from 3 to 0.
    struct Tick {
        int frame;     // the frame shown after the tick
        int lastStep;  // the last step known after it
    };
    const Tick ticks[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 3},
                          {1, 3}, {2, 3}, {3, 3}, {0, 3}, {1, 3}};
    for (const Tick& tick : ticks) {
        h.view->OnTimer(h.view->TimerId());
        shown = h.Paint();
        QCOMPARE(Pixel(shown, cell.x(), cell.y()), kFrameColours[std::size_t(tick.frame)] | 0xFF000000u);
        QCOMPARE(h.view->AnimatedCursorLastStep(0), tick.lastStep);
        // The still icon next to it does not move.
        const QPoint other = h.view->CellOrigin(0) + QPoint(16, 16);
        QCOMPARE(Pixel(shown, other.x(), other.y()), 0xFF808080u);
    }
}

void ViewerAnimationTest::speedChangeTakesEffectAtNextTick() {
    ViewerHarness h;
    const std::string ani = File("speed.ani");
    QVERIFY(viewer_fixtures::WriteAni(ani, kFrameColours));
    h.SetEntries({ani});
    h.view->SetKind(peekar::FileKind::Cursor);
    h.view->SetSpeed(200);
    h.view->ShowFrom(0);
    h.Paint();
    QCOMPARE(h.view->TimerPeriod(), 200);
    h.view->SetSpeed(0);  // the fastest slider position
    QCOMPARE(h.view->TimerPeriod(), 200);
    h.view->OnTimer(h.view->TimerId());
    QCOMPARE(h.view->TimerPeriod(), 0);
    QVERIFY(h.view->TimerId() != 0);
    QCOMPARE(RegisteredInterval(h.view, h.view->TimerId()), 10);  // the shortest interval
    h.view->SetSpeed(700);
    h.view->OnTimer(h.view->TimerId());
    QCOMPARE(h.view->TimerPeriod(), 700);

    // Icons never animate: no timer for the icon kind.
    h.view->SetKind(peekar::FileKind::Icon);
    h.view->ShowFrom(0);
    h.Paint();
    QCOMPARE(h.view->TimerId(), 0);
}

void ViewerAnimationTest::minimisedViewerPausesCursors() {
    ViewerHarness h;
    const std::string ani = File("pause.ani");
    QVERIFY(viewer_fixtures::WriteAni(ani, kFrameColours));
    h.SetEntries({ani});
    h.view->SetKind(peekar::FileKind::Cursor);
    h.view->ShowFrom(0);
    h.Paint();
    const QPoint cell = h.view->CellOrigin(0) + QPoint(16, 16);
    h.view->OnTimer(h.view->TimerId());  // step 0
    h.view->OnTimer(h.view->TimerId());  // step 1
    QCOMPARE(Pixel(h.view->BackBufferImage(), cell.x(), cell.y()), 0xFF00FF00u);
    h.view->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(h.view->isMinimized());
    h.view->OnTimer(h.view->TimerId());
    h.view->OnTimer(h.view->TimerId());
    QCOMPARE(Pixel(h.view->BackBufferImage(), cell.x(), cell.y()), 0xFF00FF00u);
    h.view->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!h.view->isMinimized());
    h.Paint();
    if (h.view->TimerId() != 0) h.view->OnTimer(h.view->TimerId());
    QVERIFY(Pixel(h.view->BackBufferImage(), cell.x(), cell.y()) != h.view->WindowColour());
}

void ViewerAnimationTest::realTimerStepsCursors() {
    ViewerHarness h;
    const std::string ani = File("real.ani");
    QVERIFY(viewer_fixtures::WriteAni(ani, kFrameColours));
    h.SetEntries({ani});
    h.view->SetKind(peekar::FileKind::Cursor);
    h.view->SetSpeed(10);
    h.view->ShowFrom(0);
    h.Paint();
    const QPoint cell = h.view->CellOrigin(0) + QPoint(16, 16);
    // Frame 3 (yellow) is only ever drawn by the timer.
    QTRY_COMPARE(Pixel(h.view->BackBufferImage(), cell.x(), cell.y()), 0xFFFFFF00u);
}

void ViewerAnimationTest::unextractableIconLeavesItsCellEmpty() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string red = File("red.ico");
    const std::string blue = File("blue.ico");
    const std::string broken = File("broken.ico");
    QVERIFY(viewer_fixtures::WriteIco(red, 0xFF0000));
    QVERIFY(viewer_fixtures::WriteIco(blue, 0x0000FF));
    QVERIFY(viewer_fixtures::WriteFile(broken, QByteArray("\0\0\1\0", 4)));
    h.SetEntries({red, broken, File("missing.ico"), blue});
    h.view->SetKind(peekar::FileKind::Icon);
    h.view->ShowFrom(0);
    const QImage shown = h.Paint();
    const auto centre = [&](int cell) {
        const QPoint p = h.view->CellOrigin(cell) + QPoint(16, 16);
        return Pixel(shown, p.x(), p.y());
    };
    QCOMPARE(centre(0), kRed);
    QCOMPARE(centre(1), h.view->WindowColour());
    QCOMPARE(centre(2), h.view->WindowColour());
    QCOMPARE(centre(3), kBlue);  // keeps its place
    int first = -1, last = -1;
    QVERIFY(h.view->GetVisibleRange(first, last));
    QCOMPARE(last, 3);
}

void ViewerAnimationTest::largePictureScrollsInHalfSecondSteps_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("vertical");    // the bar's position at each paint
    QTest::addColumn<QList<int>>("horizontal");  // empty: no bar
    // In a 400 x 300 client: (900 - 300) / (300 x 0.2) = 10 steps of 10 each.
    QTest::newRow("down only") << 100 << 900 << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}
                               << QList<int>{};
    // Down 10 steps, across (500 - 400) / 80 = 1.25: the larger, 10, for both.
    QTest::newRow("diagonal, down larger") << 500 << 900
                                           << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}
                                           << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    // Across (1000 - 400) / 80 = 7.5, down (400 - 300) / 60 = 1.67: 7 steps of
    // 100 / 7 = 14 for both, the last one clamped at the end.
    QTest::newRow("diagonal, across larger") << 1000 << 400
                                             << QList<int>{0, 14, 28, 42, 56, 70, 84, 98, 100}
                                             << QList<int>{0, 14, 28, 42, 56, 70, 84, 98, 100};
}

void ViewerAnimationTest::largePictureScrollsInHalfSecondSteps() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, vertical);
    QFETCH(QList<int>, horizontal);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("large.bmp");
    // Each pixel tells where it lies in the picture.
    QVERIFY(viewer_fixtures::WriteBmp(path, width, height,
                                      [](int x, int y) { return std::uint32_t(x) << 12 | std::uint32_t(y); }));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    std::atomic<int> done{0};
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, &done)), 1);
    h.Paint();
    h.Paint();
    QVERIFY(h.view->ScrollBarShown(Qt::Vertical));
    QCOMPARE(h.view->ScrollBarShown(Qt::Horizontal), !horizontal.isEmpty());
    // The bars took their room from the client: give it back.
    QVERIFY(h.SetClient(400, 300));
    h.Paint();
    for (qsizetype i = 0; i < vertical.size(); ++i) {
        if (i > 0) h.view->OnTimer(h.view->TimerId());
        const QImage shown = h.Paint();
        const int vpos = vertical[i];
        const int hpos = horizontal.isEmpty() ? 0 : horizontal[i];
        QCOMPARE(h.view->ScrollPos(Qt::Vertical), vpos);
        QCOMPARE(h.view->ScrollPos(Qt::Horizontal), hpos);
        const int xoff = (width - 400) * hpos / 100;
        const int yoff = (height - 300) * vpos / 100;
        QCOMPARE(Pixel(shown, 0, 0), 0xFF000000u | std::uint32_t(xoff) << 12 | std::uint32_t(yoff));
        const bool last = i == vertical.size() - 1;
        QCOMPARE(done.load(), last ? 1 : 0);
        QCOMPARE(h.view->TimerId() != 0, !last);
        if (!last) QCOMPARE(h.view->TimerPeriod(), 500);
    }
    // The flag is forgotten once set: later paints leave it alone.
    done = 0;
    QVERIFY(h.SetClient(390, 300));
    h.Paint();
    QCOMPARE(done.load(), 0);
}

void ViewerAnimationTest::pictureThatFitsIsDoneAtFirstPaint() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("small.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, 50, 40, [](int, int) { return 0x123456u; }));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    std::atomic<int> done{0};
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, &done)), 1);
    QCOMPARE(done.load(), 0);  // set by the paint, not by the load
    h.Paint();
    QCOMPARE(done.load(), 1);
    QCOMPARE(h.view->TimerId(), 0);
}

void ViewerAnimationTest::noTimerOutsideSlideshow() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    const std::string path = File("big.bmp");
    QVERIFY(viewer_fixtures::WriteBmp(path, 100, 900, [](int, int) { return 0x00AA00u; }));
    h.SetEntries({path});
    h.view->SetKind(peekar::FileKind::Bitmap);
    QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 1);
    h.Paint();
    h.Paint();
    QCOMPARE(h.view->TimerId(), 0);
    QCOMPARE(h.view->ScrollPos(Qt::Vertical), 0);
}

QTEST_MAIN(ViewerAnimationTest)
#include "viewer_animation_test.moc"
