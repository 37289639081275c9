// Pictures are decoded off the user-interface thread: a step cancels the
// decode under way and is acted on while it runs, the panel's display-done
// event follows the paint that shows the picture, the entries next to the
// shown one are decoded ahead within the budget (and dropped when the list
// changes), and an allocation that fails shows the "too large" line.
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <thread>

#include "codecs/size_budget.h"
#include "panel/viewer_link.h"
#include "panel_fixture.h"
#include "viewer/picture_decoders.h"
#include "viewer/picture_loader.h"
#include "viewer/raster_blit.h"
#include "viewer_test_support.h"

using namespace panel_test;
using namespace peekar;

namespace {

// A stand-in JPEG decoder. A path with "slow" in it is held until the test
// releases it or the decode is cancelled (both counted); one with "nomem"
// fails to allocate. Every other path gives a small one-colour picture.
std::atomic<int> g_slowStarted{0};
std::atomic<int> g_slowCancelled{0};
std::atomic<bool> g_release{false};

peekar::PictureFault StandIn(const std::string& path, const peekar::DeviceContext&, int,
                             peekar::StillPicture& out, const peekar::DecodeCancelFlag* cancel) {
    if (path.find("nomem") != std::string::npos) throw std::bad_alloc();
    if (path.find("slow") != std::string::npos) {
        ++g_slowStarted;
        while (!g_release.load()) {
            if (peekar::DecodeCancelled(cancel)) {
                ++g_slowCancelled;
                return peekar::PictureFault::Cancelled;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    out.picture = peekar::MakeRaster(8, 8, 0xFF204080u);
    return peekar::PictureFault::None;
}

peekar::PictureDecoders StandInDecoders() {
    peekar::PictureDecoders decoders = peekar::DefaultPictureDecoders();
    decoders.readJpeg = &StandIn;
    return decoders;
}

void ResetStandIn() {
    g_slowStarted = 0;
    g_slowCancelled = 0;
    g_release = false;
}

// The entry whose picture the viewer shows (its title is the entry's path).
int ShownEntry(const CPanelDlg& panel) {
    const std::string title = g_viewWnd->windowTitle().toStdString();
    for (int i = 0; i < panel.resultList()->GetCount(); ++i)
        if (panel.resultList()->GetText(i) == title) return i;
    return -1;
}

}  // namespace

class ViewerLoadingTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempHome> m_home;

    // A panel searched over `names` (JPEG entries; the stand-in decodes them).
    void SearchJpegs(CPanelDlg& panel, const std::string& folder, const std::vector<std::string>& names) {
        MakeTree(folder, names);
        g_viewWnd->SetPictureDecoders(StandInDecoders());
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        StartSearch(panel, folder, FileKind::Jpeg);
        PANEL_WAIT(CountMessages(handled, peekar::WM_SEARCHDONE) == 1);
    }

private slots:
    void initTestCase() { m_home = std::make_unique<TempHome>(); }
    void init() { ResetStandIn(); }
    void cleanup() { g_release = true; }

    // Down pressed in the viewer while the first picture decodes: the key
    // is acted on, that decode is cancelled and the next entry is shown.
    // The held decode never ends by itself, so a viewer that decoded on its
    // own thread could not take the key at all.
    void keyCancelsTheDecodeUnderWay() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        SearchJpegs(panel, m_home->path() + "/key", {"a-slow.jpg", "b.jpg"});
        PANEL_WAIT(g_slowStarted.load() == 1);
        QCOMPARE(ShownEntry(panel), -1);
        QTest::keyClick(g_viewWnd->Client(), Qt::Key_Down);
        PANEL_WAIT(ShownEntry(panel) == 1);
        QCOMPARE(g_slowCancelled.load(), 1);
        QCOMPARE(panel.resultList()->GetCurSel(), 1);
        QCOMPARE(g_viewWnd->ShowResult(), 1);
    }

    // The slideshow's display-done event: not while the picture decodes,
    // not when it is handed to the screen, only once it has been painted;
    // the title changes with that paint.
    void displayDoneOnlyAfterThePaint() {
        AppSettings s = Settings(m_home->path());
        CPanelDlg panel(s);
        SearchJpegs(panel, m_home->path() + "/done", {"a.jpg", "b-slow.jpg"});
        PANEL_WAIT(ShownEntry(panel) == 0);
        g_displayDone->Reset();
        panel.resultList()->SetCurSel(1);
        panel.OnCommand(PanelId::ResultList, static_cast<int>(peekar::LBN_SELCHANGE));
        PANEL_WAIT(g_slowStarted.load() == 1);
        QCoreApplication::processEvents();
        QVERIFY(!g_displayDone->IsSet());
        g_release = true;
        QCOMPARE(WaitShown(*g_viewWnd, 1), 1);
        QVERIFY(!g_displayDone->IsSet());  // handed over, not yet painted
        QCOMPARE(ShownEntry(panel), 0);
        PANEL_WAIT(g_displayDone->IsSet());
        QCOMPARE(ShownEntry(panel), 1);
    }

    // A step onto a neighbour decoded ahead shows it at once, without a
    // decode; the picture left behind stays as the new neighbour.
    void neighbourDecodedAheadIsShownAtOnce() {
        ViewerHarness h;
        h.view->SetPictureDecoders(StandInDecoders());
        h.SetEntries({"/pictures/a.jpg", "/pictures/b.jpg", "/pictures/c.jpg"});
        h.view->SetKind(FileKind::Jpeg);
        QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(0, 0, nullptr)), 1);
        h.Paint();
        QTRY_COMPARE(h.view->NeighbourIndexes(), std::vector<int>{1});
        QCOMPARE(h.view->ShowJpeg(1, 0, nullptr), 1);
        QVERIFY(!h.view->PictureDecoding());
        QCOMPARE(h.view->ShowResult(), 1);
        h.Paint();
        QCOMPARE(h.view->windowTitle(), QStringLiteral("/pictures/b.jpg"));
        QTRY_COMPARE(h.view->NeighbourIndexes(), (std::vector<int>{0, 2}));
        QCOMPARE(h.view->ShowDecodes(), std::vector<int>{0});
        // Back again: the one behind is shown from memory too.
        QCOMPARE(h.view->ShowJpeg(0, 0, nullptr), 1);
        QVERIFY(!h.view->PictureDecoding());
        QCOMPARE(h.view->ShowDecodes(), std::vector<int>{0});
    }

    // Nothing is decoded ahead when three pictures of the shown one's size
    // would pass the share of the budget, or when the system is short of
    // memory.
    void neighboursOnlyWithinTheBudget_data() {
        QTest::addColumn<quint64>("budget");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("room for three") << quint64(64) * 1024 * 1024 << quint64(8) << true;
        QTest::newRow("budget for two only") << quint64(2 * 8 * 8 * 4 * 2) << quint64(8) << false;
        QTest::newRow("memory short") << quint64(64) * 1024 * 1024 << quint64(0) << false;
    }
    void neighboursOnlyWithinTheBudget() {
        QFETCH(quint64, budget);
        QFETCH(quint64, available);
        QFETCH(bool, ahead);
        peekar::ScopedPictureBudget scoped(budget);
        ViewerHarness h;
        h.view->SetPictureDecoders(StandInDecoders());
        h.view->SetMemoryProbe([available] { return available << 30; });
        h.SetEntries({"/pictures/a.jpg", "/pictures/b.jpg"});
        h.view->SetKind(FileKind::Jpeg);
        QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(0, 0, nullptr)), 1);
        h.Paint();
        QVERIFY(!h.view->PictureLoading());
        QCOMPARE(h.view->NeighbourIndexes(true).empty(), !ahead);
    }

    // A new search and a deletion drop what was decoded ahead for the old
    // list, before anything of the new list is shown.
    void neighboursDroppedWhenTheListChanges() {
        AppSettings s = Settings(m_home->path());
        s.UseDustBox = 0;
        CPanelDlg panel(s);
        const std::string folder = m_home->path() + "/change";
        SearchJpegs(panel, folder, {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"});
        PANEL_WAIT(ShownEntry(panel) == 0);
        panel.resultList()->SetCurSel(1);
        panel.OnCommand(PanelId::ResultList, static_cast<int>(peekar::LBN_SELCHANGE));
        PANEL_WAIT(ShownEntry(panel) == 1 && g_viewWnd->NeighbourIndexes() == (std::vector<int>{0, 2}));

        MessageBoxes boxes;
        panel.OnCommand(ID_DELETEFILE);
        QCOMPARE(boxes.shown.size(), 1u);
        // p2 now stands at 1 and is decoded anew; p0 is not kept either.
        QVERIFY(g_viewWnd->NeighbourIndexes(true).empty());
        QCOMPARE(g_viewWnd->ShowDecodes().back(), 1);
        PANEL_WAIT(ShownEntry(panel) == 1 && g_viewWnd->NeighbourIndexes() == (std::vector<int>{0, 2}));

        StartSearch(panel, folder, FileKind::Jpeg);
        QVERIFY(g_viewWnd->NeighbourIndexes(true).empty());
        QSignalSpy handled(&panel, &CPanelDlg::messageHandled);
        PANEL_WAIT(CountMessages(handled, peekar::WM_SEARCHDONE) == 1);
    }

    // A picture whose memory cannot be had shows the line that says it is
    // too large, and the window goes on.
    void allocationFailureShowsTheLine() {
        ViewerHarness h;
        h.view->SetPictureDecoders(StandInDecoders());
        h.SetEntries({"/pictures/a-nomem.jpg", "/pictures/b.jpg"});
        h.view->SetKind(FileKind::Jpeg);
        std::atomic<int> done{0};
        QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(0, 0, &done)), 0);
        QCOMPARE(int(h.view->ShownFault()), int(peekar::PictureFault::TooLarge));
        QCOMPARE(done.load(), 1);
        const QImage shown = h.Paint();
        QCOMPARE(h.view->windowTitle(), QStringLiteral("/pictures/a-nomem.jpg"));
        bool drawn = false;  // the line's text, centred
        for (int x = 0; x < shown.width() && !drawn; ++x)
            drawn = Pixel(shown, x, shown.height() / 2) != h.view->WindowColour();
        QVERIFY(drawn);
        QCOMPARE(WaitShown(*h.view, h.view->ShowJpeg(1, 0, nullptr)), 1);
    }

    // The real decoder under an address-space limit smaller than the
    // picture (within the budget): the decode says "too large" and the
    // process goes on. Run in a child, so the limit binds only there.
    // A photo whose EXIF Orientation says "turn clockwise" is shown turned
    // (and copied and dragged out as shown) while the option is on, as
    // stored while it is off; a damaged EXIF block changes nothing.
    void photosShowUprightWhileTheOptionIsOn_data() {
        QTest::addColumn<bool>("orient");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("reduce");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("on") << true << false << 0 << QSize(8, 16);
        QTest::newRow("on, palette screen") << true << false << 1 << QSize(8, 16);
        QTest::newRow("off") << false << false << 0 << QSize(16, 8);
        QTest::newRow("on, damaged block") << true << true << 0 << QSize(16, 8);
    }
    void photosShowUprightWhileTheOptionIsOn() {
        QFETCH(bool, orient);
        QFETCH(bool, damaged);
        QFETCH(int, reduce);
        QFETCH(QSize, shown);
        // 16 x 8: the left half red, the right half blue.
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 16; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
        const QString file = QString::fromStdString(m_home->path()) + "/turned.jpg";
        QVERIFY(image.save(file, "JPG", 100));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // An EXIF block after the start marker: big-endian TIFF, Orientation 6.
        const char exif[] = "\xFF\xE1\x00\x22" "Exif\0\0" "MM\x00\x2A\x00\x00\x00\x08"
                            "\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                            "\x00\x00\x00\x00";
        QByteArray block(exif, 36);
        if (damaged) block[13] = 0x2B;  // not 42
        bytes.insert(2, block);
        f.seek(0);
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();

        peekar::LoadJob job;
        job.index = 0;
        job.path = file.toStdString();
        job.decoder = peekar::PictureDecoder::Jpeg;
        job.decoders = peekar::DefaultPictureDecoders();
        job.dc.paletteScreen = reduce == 1;
        job.reduce = reduce;
        job.orient = orient;
        const peekar::DecodedPicture out = peekar::DecodePicture(job, nullptr);
        QCOMPARE(int(out.fault), int(peekar::PictureFault::None));
        QCOMPARE(QSize(out.still.picture.width, out.still.picture.height), shown);
        // Turned clockwise, the red half is on top.
        const std::uint32_t top = out.still.picture.at(shown.width() / 2, 1);
        const std::uint32_t bottom = out.still.picture.at(shown.width() / 2, shown.height() - 2);
        if (shown.height() == 16) {
            QVERIFY2(qRed(top) > 200 && qBlue(top) < 60, "red on top");
            QVERIFY2(qBlue(bottom) > 200 && qRed(bottom) < 60, "blue below");
        }
        // What copy and drag-out hand out has the shown sides.
        const peekar::PackedDib dib = out.still.dib.empty()
                                          ? peekar::StillPictureDib(peekar::PictureDecoder::Jpeg, job.path, out.still.picture)
                                          : out.still.dib;
        QVERIFY(dib.bytes.size() >= 40);
        const peekar::BitmapInfoHeader header = peekar::BitmapInfoHeader::Read(dib.bytes.data());
        QCOMPARE(QSize(header.biWidth, std::abs(header.biHeight)), shown);
    }

    void realDecodeUnderAnAddressSpaceLimit() {
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(QColor(10, 120, 200));
        const QString file = QString::fromStdString(m_home->path()) + "/huge.jpg";
        QVERIFY(small.save(file, "JPG", 90));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
        QVERIFY(sof > 0);
        // Declared 20000 x 20000: 1.6 GB of screen pixels.
        bytes[sof + 5] = char(20000 >> 8);
        bytes[sof + 6] = char(20000 & 0xFF);
        bytes[sof + 7] = char(20000 >> 8);
        bytes[sof + 8] = char(20000 & 0xFF);
        f.seek(0);
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();

        peekar::LoadJob job;
        job.index = 0;
        job.path = file.toStdString();
        job.decoder = peekar::PictureDecoder::Jpeg;
        job.decoders = peekar::DefaultPictureDecoders();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            peekar::gPictureBudgetForTest.store(16ull << 30);
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512ull << 20);
            const rlimit rl{limit, limit};
            if (pages == 0 || setrlimit(RLIMIT_AS, &rl) != 0) _exit(100);
            const peekar::DecodedPicture out = peekar::DecodePicture(job, nullptr);
            _exit(static_cast<int>(out.fault));
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the child ended by a signal");
        QCOMPARE(WEXITSTATUS(status), int(peekar::PictureFault::TooLarge));
    }
};

QTEST_MAIN(ViewerLoadingTest)
#include "viewer_loading_test.moc"
