// The viewer's icon grid: layout, the selection mark, hit-testing, clicks
// and double-clicks by kind, pages, and the window's own rules (no close by
// the window manager, the rectangle stored at destruction).
#include <QTest>

#include "model/file_kind.h"
#include "viewer_test_support.h"

using peekar::ViewerToPanel::WmCommand;
using peekar::ViewerToPanel::WmMoveSelection;
using peekar::ViewerToPanel::WmPageDrawn;
using peekar::ViewerToPanel::WmPlaySelected;
using peekar::ViewerToPanel::WmSysCommand;

namespace {

// Builds n paths in a folder that is not meant to exist, so the grid has entries to lay out but no
// icon to extract from them. The index is part of the name, which lets a test tell from a title or
// an opened path which entry was used: Paths(3, ".x") ends with /nowhere/entry2.x.
std::vector<std::string> Paths(int n, const char* ext) {
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) paths.push_back("/nowhere/entry" + std::to_string(i) + ext);
    return paths;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot named like another with _data added fills
// that test's table of rows. Nearly all tests build their own ViewerHarness, set the client size,
// entries, kind and selection, call ShowFrom and then Paint, and only then look at pixels, the
// mark, the title or the posted messages. Nothing carries over from one test or row to the next.
class ViewerGridTest : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyWithoutVisibleRange();
    void layoutOfA400By300Client();
    void hitTesting_data();
    void hitTesting();
    void selectionMarkAndTitle();
    void markStaysOffWhenSelectionBeforePage();
    void clickSelectsOnlyEntries_data();
    void clickSelectsOnlyEntries();
    void doubleClickByKind_data();
    void doubleClickByKind();
    void pagingFiftyEntriesOnFourByFive();
    void lastPageEndsAtLastEntry();
    void pageDrawnOnlyForIconAndCursorKinds_data();
    void pageDrawnOnlyForIconAndCursorKinds();
    void mediaKindsDrawOneTypeIconPerEntry();
    void resizeKeepsFirstIndex();
    void emptyClientHasNoCells();
    void keysArePostedToPanel();
    void closeRequestIsIgnored();
    void restoringViewerRestoresPanel();
    void destructionStoresRectangle();
};

void ViewerGridTest::startsEmptyWithoutVisibleRange() {
    ViewerHarness h;
    // The outputs start at -5 so that the zeros below prove GetVisibleRange writes both of them
    // even when it returns false.
    int first = -5, last = -5;
    QVERIFY(!h.view->GetVisibleRange(first, last));
    QCOMPARE(first, 0);
    QCOMPARE(last, 0);
    const QImage shown = h.Paint();
    const std::uint32_t bg = h.view->WindowColour();
    QCOMPARE(Pixel(shown, 0, 0), bg);
    QCOMPARE(Pixel(shown, shown.width() / 2, shown.height() / 2), bg);
    QCOMPARE(Pixel(shown, shown.width() - 1, shown.height() - 1), bg);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar"));
}

// Cells repeat every 42 pixels, a 10 pixel gap followed by a 32 pixel icon, and only whole cells
// count: 400 / 42 gives 9 columns and 300 / 42 gives 7 rows. Cells are numbered row by row, so
// cell 10 is row 1, column 1 with its icon at 10 + 42 = 52, and cell 62 is the last one, row 6,
// column 8.
void ViewerGridTest::layoutOfA400By300Client() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    int rows = 0, columns = 0;
    h.view->GetGridSize(rows, columns);
    QCOMPARE(columns, 9);
    QCOMPARE(rows, 7);
    QCOMPARE(h.view->CellOrigin(0), QPoint(10, 10));
    QCOMPARE(h.view->CellOrigin(10), QPoint(52, 52));
    QCOMPARE(h.view->CellOrigin(62), QPoint(10 + 8 * 42, 10 + 6 * 42));
}

// Each cell owns the gap above and to the left of its icon, so the cell follows from dividing by
// 42: (42, 42) is row 1, column 1, cell 9 + 1 = 10. Nine columns end at x = 377 and seven rows at
// y = 293, hence the rows on both sides of these limits; anything beyond gives -1 and does not
// wrap into the next row.
void ViewerGridTest::hitTesting_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("cell");
    QTest::newRow("first icon") << QPoint(10, 10) << 0;
    QTest::newRow("gap before first icon belongs to it") << QPoint(0, 0) << 0;
    QTest::newRow("cell 10 icon") << QPoint(52, 52) << 10;
    QTest::newRow("gap above and left of cell 10") << QPoint(42, 42) << 10;
    QTest::newRow("last pixel of cell 0 row") << QPoint(41, 41) << 0;
    QTest::newRow("last full column") << QPoint(377, 10) << 8;
    QTest::newRow("strip right of last column") << QPoint(378, 10) << -1;
    QTest::newRow("right edge") << QPoint(399, 10) << -1;
    QTest::newRow("last full row") << QPoint(10, 293) << 54;
    QTest::newRow("strip below last row") << QPoint(10, 294) << -1;
    QTest::newRow("bottom right corner") << QPoint(399, 299) << -1;
}

// No entries are set here: CellAt depends on the client size alone and also reports cells that
// hold no entry. Whether a cell can be selected is tested with the clicks below.
void ViewerGridTest::hitTesting() {
    QFETCH(QPoint, point);
    QFETCH(int, cell);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    QCOMPARE(h.view->CellAt(point), cell);
}

void ViewerGridTest::selectionMarkAndTitle() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries(Paths(70, ".ico"));
    h.view->SetKind(peekar::FileKind::Icon);
    h.list.selection = 10;
    h.view->ShowFrom(0);
    const QImage shown = h.Paint();
    QCOMPARE(h.view->MarkCell(), 10);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar - /nowhere/entry10.ico"));
    const std::uint32_t black = 0xFF000000u;
    const std::uint32_t bg = h.view->WindowColour();
    // The frame runs from (49, 49) to (87, 87), 3 pixels wide.
    for (int i = 49; i <= 86; ++i) {
        QCOMPARE(Pixel(shown, i, 49), black);
        QCOMPARE(Pixel(shown, i, 86), black);
        QCOMPARE(Pixel(shown, 49, i), black);
        QCOMPARE(Pixel(shown, 86, i), black);
    }
    // One pixel to either side of the centre line must be black as well, which makes the left side
    // 48 to 50 and the right side 85 to 87.
    for (int d : {-1, 1}) {
        QCOMPARE(Pixel(shown, 49 + d, 60), black);
        QCOMPARE(Pixel(shown, 86 + d, 60), black);
    }
    // Inside the frame the (unextractable) icon's cell is empty; outside it too.
    QCOMPARE(Pixel(shown, 52, 52), bg);
    // The last pixel of the icon area, 52 + 31 = 83. Together with (52, 52) it shows that the
    // frame does not eat into the icon, while 46 and 89 lie just beyond the frame.
    QCOMPARE(Pixel(shown, 83, 83), bg);
    QCOMPARE(Pixel(shown, 46, 60), bg);
    QCOMPARE(Pixel(shown, 89, 60), bg);
    // Moving the selection moves the mark without a rebuild.
    h.list.selection = 0;
    // DrawSelection has to clear the old frame as well as draw the new one: (49, 60) goes back to
    // the background, and cell 0 gets its left side at 10 - 3 = 7.
    h.view->DrawSelection();
    const QImage moved = h.Paint();
    QCOMPARE(h.view->MarkCell(), 0);
    QCOMPARE(Pixel(moved, 49, 60), bg);
    QCOMPARE(Pixel(moved, 7, 20), black);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar - /nowhere/entry0.ico"));
    // Still one message after two paints, so moving the mark has not drawn the page again.
    QCOMPARE(h.Count(WmPageDrawn), 1);
}

// The page starts at 63, the first entry after a full page of 9 x 7 cells, so entry 3 lies before
// it. The mark cell must then be -1 and the title must name no entry, even though the list still
// has a selection.
void ViewerGridTest::markStaysOffWhenSelectionBeforePage() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries(Paths(100, ".ico"));
    h.view->SetKind(peekar::FileKind::Icon);
    h.list.selection = 3;
    h.view->ShowFrom(63);
    const QImage shown = h.Paint();
    QCOMPARE(h.view->MarkCell(), -1);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar"));
    QCOMPARE(Pixel(shown, 7, 20), h.view->WindowColour());
}

// At 9 columns (60, 60) and (45, 45) both fall in row 1, column 1, cell 10. The strips are outside
// the grid, since 390 / 42 is 9 and 296 / 42 is 7, one past the last column and row. In the last
// row the cell exists, but with 5 entries there is nothing in it to select.
void ViewerGridTest::clickSelectsOnlyEntries_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("selected");
    QTest::newRow("icon of cell 10") << 70 << QPoint(60, 60) << 10;
    QTest::newRow("gap counts for the following cell") << 70 << QPoint(45, 45) << 10;
    QTest::newRow("strip right of the grid") << 70 << QPoint(390, 60) << -1;
    QTest::newRow("strip below the grid") << 70 << QPoint(60, 296) << -1;
    QTest::newRow("cell past the last entry") << 5 << QPoint(60, 60) << -1;
}

void ViewerGridTest::clickSelectsOnlyEntries() {
    QFETCH(int, entries);
    QFETCH(QPoint, point);
    QFETCH(int, selected);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries(Paths(entries, ".ico"));
    h.view->SetKind(peekar::FileKind::Icon);
    h.view->ShowFrom(0);
    h.Paint();
    QTest::mouseClick(h.view->Client(), Qt::LeftButton, {}, point);
    QCOMPARE(h.list.selection, selected);
    // The mark and the page count are read after another paint, so a redraw caused by the click
    // would show up in the count.
    h.Paint();
    QCOMPARE(h.view->MarkCell(), selected);
    QCOMPARE(h.Count(WmPageDrawn), 1);  // a click only moves the mark
}

void ViewerGridTest::doubleClickByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("command");   // command run on the viewer, 0 none
    QTest::addColumn<bool>("opens");    // opened in the registered program
    QTest::addColumn<bool>("plays");    // play posted to the panel
    QTest::newRow("icon file opens") << peekar::FileKind::Icon << ".ico" << 0 << true << false;
    QTest::newRow("icon in a program is extracted")
        << peekar::FileKind::Icon << ".exe" << int(CViewWnd::IdExtractIcon) << false << false;
    QTest::newRow("animated cursor shows all frames")
        << peekar::FileKind::Cursor << ".ani" << int(CViewWnd::IdAllFrames) << false << false;
    QTest::newRow("still cursor does nothing") << peekar::FileKind::Cursor << ".cur" << 0 << false
                                               << false;
    QTest::newRow("wave plays") << peekar::FileKind::Wave << ".wav" << 0 << false << true;
    QTest::newRow("midi plays") << peekar::FileKind::Midi << ".mid" << 0 << false << true;
    QTest::newRow("avi plays") << peekar::FileKind::Avi << ".avi" << 0 << false << true;
    QTest::newRow("video plays") << peekar::FileKind::Video << ".mpg" << 0 << false << true;
    QTest::newRow("bitmap opens the selection") << peekar::FileKind::Bitmap << ".bmp" << 0 << true
                                                << false;
    QTest::newRow("gif does nothing") << peekar::FileKind::Gif << ".gif" << 0 << false << false;
    QTest::newRow("jpeg does nothing") << peekar::FileKind::Jpeg << ".jpg" << 0 << false << false;
}

void ViewerGridTest::doubleClickByKind() {
    QFETCH(int, kind);
    QFETCH(QString, ext);
    QFETCH(int, command);
    QFETCH(bool, opens);
    QFETCH(bool, plays);
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    // The temporary byte array lives until the end of this statement, which is long enough because
    // Paths copies the extension into its strings.
    h.SetEntries(Paths(20, ext.toUtf8().constData()));
    std::vector<int> commands;
    for (int id : {int(CViewWnd::IdExtractIcon), int(CViewWnd::IdAllFrames)}) {
        // The id is captured by value because the loop variable is gone by the time the handler
        // runs; the vector is captured by reference so that both handlers record into the same
        // list.
        h.view->SetCommandHandler(id, [&commands, id] { commands.push_back(id); });
    }
    h.view->SetKind(kind);
    // The selection starts on an entry other than the one clicked, so the test can tell a click
    // that selects from one that does not.
    h.list.selection = 4;
    h.view->ShowFrom(0);
    h.Paint();
    const QPoint cell1(60, 20);
    QTest::mouseClick(h.view->Client(), Qt::LeftButton, {}, cell1);
    QTest::mouseDClick(h.view->Client(), Qt::LeftButton, {}, cell1);
    // Handles events still waiting in the queue, so that the checks below also see effects that
    // arrive late.
    QCoreApplication::processEvents();
    // The three picture kinds do not use the grid, so a click at cell 1 leaves the selection at 4.
    // A double-click on a bitmap therefore opens entry4.bmp, whereas an icon file opens
    // entry1.ico, the entry under the mouse.
    const bool grid = kind != peekar::FileKind::Bitmap && kind != peekar::FileKind::Gif &&
                      kind != peekar::FileKind::Jpeg;
    const int expectedSelection = grid ? 1 : 4;
    QCOMPARE(h.list.selection, expectedSelection);
    if (command != 0) {
        QCOMPARE(commands, std::vector<int>{command});
    } else {
        QVERIFY(commands.empty());
    }
    const std::string entry = "/nowhere/entry" + std::to_string(expectedSelection) + ext.toStdString();
    QCOMPARE(h.opened, opens ? std::vector<std::string>{entry} : std::vector<std::string>{});
    QCOMPARE(h.Count(WmPlaySelected), plays ? 1 : 0);
}

// The client is an exact multiple of the cell size, so a page holds 4 x 5 = 20 entries. The page
// from 40 would run to 59 but stops at 49, the last of 50 entries. Going back to 20 and 0 must
// give the same ranges as on the way forward.
void ViewerGridTest::pagingFiftyEntriesOnFourByFive() {
    ViewerHarness h;
    QVERIFY(h.SetClient(5 * 42, 4 * 42));
    int rows = 0, columns = 0;
    h.view->GetGridSize(rows, columns);
    QCOMPARE(rows, 4);
    QCOMPARE(columns, 5);
    h.SetEntries(Paths(50, ".ico"));
    h.view->SetKind(peekar::FileKind::Icon);
    struct Step {
        int first;
        int last;
    };
    const Step steps[] = {{0, 19}, {20, 39}, {40, 49}, {20, 39}, {0, 19}};
    int pages = 0;
    for (const Step& step : steps) {
        h.list.selection = step.first;
        h.view->ShowFrom(step.first);
        h.Paint();
        ++pages;
        int first = -1, last = -1;
        QVERIFY(h.view->GetVisibleRange(first, last));
        QCOMPARE(first, step.first);
        QCOMPARE(last, step.last);
        // Each ShowFrom adds exactly one message, also when it returns to a page shown before.
        QCOMPARE(h.Count(WmPageDrawn), pages);
        // The mark cell counts from the page's first entry, and the selection is that entry, so it
        // is 0 on every page.
        QCOMPARE(h.view->MarkCell(), 0);
    }
}

void ViewerGridTest::lastPageEndsAtLastEntry() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries(Paths(10, ".ico"));
    h.view->SetKind(peekar::FileKind::Cursor);
    struct Case {
        int first;
        int last;
    };
    // A first index past the end draws an empty page: last = first - 1.
    for (const Case c : {Case{0, 9}, Case{7, 9}, Case{10, 9}, Case{25, 24}}) {
        h.view->ShowFrom(c.first);
        h.Paint();
        int first = -1, last = -1;
        // The call succeeds for an empty page too, so a caller has to compare last with first;
        // true only means that a page has been drawn.
        QVERIFY(h.view->GetVisibleRange(first, last));
        QCOMPARE(first, c.first);
        QCOMPARE(last, c.last);
    }
}

// Wave and video use the grid too, yet post nothing, so the message does not simply mean that a
// grid was painted. The kind -1 stands for no kind at all.
void ViewerGridTest::pageDrawnOnlyForIconAndCursorKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("posts");
    QTest::newRow("icon") << peekar::FileKind::Icon << 1;
    QTest::newRow("cursor") << peekar::FileKind::Cursor << 1;
    QTest::newRow("wave") << peekar::FileKind::Wave << 0;
    QTest::newRow("video") << peekar::FileKind::Video << 0;
    QTest::newRow("bitmap") << peekar::FileKind::Bitmap << 0;
    QTest::newRow("none") << -1 << 0;
}

void ViewerGridTest::pageDrawnOnlyForIconAndCursorKinds() {
    QFETCH(int, kind);
    QFETCH(int, posts);
    ViewerHarness h;
    h.SetEntries(Paths(3, ".x"));
    h.view->SetKind(kind);
    h.view->ShowFrom(0);
    h.Paint();
    QCOMPARE(h.Count(WmPageDrawn), posts);
}

void ViewerGridTest::mediaKindsDrawOneTypeIconPerEntry() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries(Paths(3, ".wav"));
    h.view->SetKind(peekar::FileKind::Wave);
    h.view->ShowFrom(0);
    const QImage shown = h.Paint();
    const QImage first = shown.copy(10, 10, 32, 32);
    QVERIFY(first != QImage(32, 32, QImage::Format_RGB32));
    // The cells are compared with each other below, and three blank cells would be equal as well.
    // Finding one pixel that differs from the background rules that out.
    bool drawnOn = false;
    for (int y = 0; y < 32 && !drawnOn; ++y)
        for (int x = 0; x < 32 && !drawnOn; ++x)
            drawnOn = Pixel(first, x, y) != h.view->WindowColour();
    QVERIFY(drawnOn);
    QCOMPARE(shown.copy(52, 10, 32, 32), first);
    QCOMPARE(shown.copy(94, 10, 32, 32), first);
    // The fourth cell has no entry.
    const QImage empty = shown.copy(136, 10, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) QCOMPARE(Pixel(empty, x, y), h.view->WindowColour());
}

// The resize cuts the page from 63 cells to 20. It keeps 30 as the first entry, without rounding
// it to a multiple of the page size, so the range becomes 30 to 49, and the page is drawn a second
// time.
void ViewerGridTest::resizeKeepsFirstIndex() {
    ViewerHarness h;
    QVERIFY(h.SetClient(400, 300));
    h.SetEntries(Paths(200, ".ico"));
    h.view->SetKind(peekar::FileKind::Icon);
    h.view->ShowFrom(30);
    h.Paint();
    QVERIFY(h.SetClient(5 * 42, 4 * 42));
    h.Paint();
    int first = -1, last = -1;
    QVERIFY(h.view->GetVisibleRange(first, last));
    QCOMPARE(first, 30);
    QCOMPARE(last, 49);
    QCOMPARE(h.Count(WmPageDrawn), 2);
}

void ViewerGridTest::emptyClientHasNoCells() {
    ViewerHarness h;
    // One pixel short of the 42 a row needs, so there are no rows although 9 columns still fit.
    // With no cells at all, every point must give -1.
    QVERIFY(h.SetClient(400, 41));
    int rows = -1, columns = -1;
    h.view->GetGridSize(rows, columns);
    QCOMPARE(rows, 0);
    QCOMPARE(columns, 9);
    QCOMPARE(h.view->CellAt(QPoint(5, 5)), -1);
    QCOMPARE(h.view->CellAt(QPoint(60, 20)), -1);
    h.SetEntries(Paths(5, ".ico"));
    h.view->SetKind(peekar::FileKind::Icon);
    h.list.selection = 2;
    h.view->ShowFrom(0);
    const QImage shown = h.Paint();
    int first = -1, last = -1;
    QVERIFY(h.view->GetVisibleRange(first, last));
    // Zero cells from entry 0 give last = 0 + 0 - 1, the same form of empty range as for a page
    // past the end.
    QCOMPARE(last, -1);
    // The title and the mark cell follow the selection; no mark is drawn.
    QCOMPARE(h.view->MarkCell(), 2);
    QCOMPARE(h.view->windowTitle(), QStringLiteral("Peekar - /nowhere/entry2.ico"));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) QCOMPARE(Pixel(shown, x, y), h.view->WindowColour());
}

void ViewerGridTest::keysArePostedToPanel() {
    ViewerHarness h;
    h.view->Client()->setFocus();
    struct Case {
        Qt::Key key;
        PostedMessage posted;
    };
    const Case cases[] = {
        {Qt::Key_Up, {WmMoveSelection, -1}},
        {Qt::Key_Down, {WmMoveSelection, 1}},
        {Qt::Key_S, {WmCommand, 1009}},
        {Qt::Key_P, {WmCommand, 1010}},
    };
    for (const Case& c : cases) {
        h.posted.clear();
        QTest::keyClick(h.view->Client(), c.key);
        // The whole list is compared, so a key that posts its message twice, or a second message
        // with it, fails the test.
        QCOMPARE(h.posted, std::vector<PostedMessage>{c.posted});
    }
    h.posted.clear();
    QTest::keyClick(h.view->Client(), Qt::Key_X);
    QVERIFY(h.posted.empty());
    // The version command goes to the panel's about box.
    h.view->OnCommand(CViewWnd::IdVersion);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument,
    // as the preprocessor does not group by braces.
    QCOMPARE(h.posted, (std::vector<PostedMessage>{{WmSysCommand, 16}}));
}

// QWidget::close returns false when the window refuses the close event. The viewer refuses until
// AllowClose has been called, so code that really wants to close it must call that first.
void ViewerGridTest::closeRequestIsIgnored() {
    ViewerHarness h;
    QVERIFY(!h.view->close());
    QVERIFY(h.view->isVisible());
    QVERIFY(!(h.view->windowFlags() & Qt::WindowCloseButtonHint));
    h.view->AllowClose();
    QVERIFY(h.view->close());
}

void ViewerGridTest::restoringViewerRestoresPanel() {
    ViewerHarness h;
    QWidget panel;
    panel.resize(100, 100);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    h.view->Attach(&h.list, &h.iconIndexes, &panel);
    panel.setWindowState(Qt::WindowMinimized);
    h.view->setWindowState(Qt::WindowMinimized);
    // Both windows must be seen minimised before the viewer is restored; otherwise the last check
    // could pass because the panel had never been minimised. The checks retry because a window
    // manager may apply state changes with a delay.
    QTRY_VERIFY(panel.isMinimized());
    QTRY_VERIFY(h.view->isMinimized());
    h.view->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!h.view->isMinimized());
    QTRY_VERIFY(!panel.isMinimized());
}

void ViewerGridTest::destructionStoresRectangle() {
    peekar::AppSettings settings;
    QRect placed;
    {
        CViewWnd view(settings);
        view.Create(QRect(30, 40, 333, 222));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The rectangle is the outer one, the platform's window frame included.
        QTRY_COMPARE(view.frameGeometry(), QRect(30, 40, 333, 222));
        // Requires a window frame, since without one the outer and inner rectangles would be equal
        // and the test could not tell which of them was stored.
        QVERIFY(view.geometry() != view.frameGeometry());
        placed = view.frameGeometry();
        view.AllowClose();
    }
    QCOMPARE(settings.VLeft, placed.left());
    QCOMPARE(settings.VTop, placed.top());
    // The stored right and bottom edges are exclusive: 30 + 333 = 363, where QRect::right() would
    // give 362. This is why right minus left gives the full width below.
    QCOMPARE(settings.VRight, placed.left() + placed.width());
    QCOMPARE(settings.VBottom, placed.top() + placed.height());
    QCOMPARE(settings.VRight - settings.VLeft, 333);
    QCOMPARE(settings.VBottom - settings.VTop, 222);

    // A minimised viewer leaves the stored rectangle alone.
    peekar::AppSettings untouched;
    // Values that the rectangle placed below cannot produce, so any write by the destructor would
    // be noticed.
    untouched.VLeft = 1;
    untouched.VTop = 2;
    untouched.VRight = 3;
    untouched.VBottom = 4;
    {
        CViewWnd view(untouched);
        view.Create(QRect(30, 40, 333, 222));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(view.isMinimized());
        view.AllowClose();
    }
    QCOMPARE(untouched.VLeft, 1);
    QCOMPARE(untouched.VTop, 2);
    QCOMPARE(untouched.VRight, 3);
    QCOMPARE(untouched.VBottom, 4);
}

// Supplies a main that creates the application object, which must exist before any widget, and
// then runs the slots. The moc include after it is needed because the Q_OBJECT class is defined in
// a source file and not in a header.
QTEST_MAIN(ViewerGridTest)
#include "viewer_grid_test.moc"
