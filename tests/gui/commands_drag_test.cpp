// Dragging an entry out of the viewer: the 5-pixel threshold, the entry
// under the press point, what each kind offers, and the drag the platform
// runs: a copy only, shown with cursor 146.
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "model/file_kind.h"
#include "app/resources.h"
#include "commands_dialogs.h"
#include "viewer_fixtures.h"
#include "viewer_test_support.h"

namespace {

// `sendEvent` delivers synchronously: the target's handler has finished when this returns, so
// callers can check the outcome on the next line.
void Send(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Sends one press and a single jump to `to`, with no release afterwards. With `held` false, the
// move reports no button down, as if the release had gone unnoticed.
void PressAndMove(ViewerHarness& h, QPoint press, QPoint to, bool held = true) {
    Send(h.view->Client(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    Send(h.view->Client(), QEvent::MouseMove, to, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
}

QList<QUrl> Urls(const QString& path) { return {QUrl::fromLocalFile(path)}; }

}  // namespace

class CommandsDragTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    // Holds the picture files the tests write, apart from the settings home above.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        UseTemporaryHome(m_home);
    }

    // The distance is the sum of both axes, not the straight line: 3 across and 2 down gives 5 and
    // drags, though it is only about 3.6 pixels away, while 2 and 2 gives 4 and does not. Signs
    // are ignored, so 4 left and 1 up also makes 5.
    void aDragStartsAtFivePixels_data() {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("drags");
        QTest::newRow("4 across") << QPoint(4, 0) << true << false;
        QTest::newRow("2 and 2") << QPoint(2, 2) << true << false;
        QTest::newRow("3 across 2 down") << QPoint(3, 2) << true << true;
        QTest::newRow("5 up") << QPoint(0, -5) << true << true;
        QTest::newRow("4 left 1 up") << QPoint(-4, -1) << true << true;
        // A sum of 40 is well past the threshold, so only the missing button can hold the drag
        // back.
        QTest::newRow("far without the button") << QPoint(20, 20) << false << false;
    }
    void aDragStartsAtFivePixels() {
        QFETCH(QPoint, move);
        QFETCH(bool, held);
        QFETCH(bool, drags);
        // Registers itself as the dialog provider, so a drag lands in `drags` instead of starting
        // a platform loop. Declared before the harness, it is destroyed after it and stays
        // registered for the view's whole life.
        FakeDialogs dialogs;
        ViewerHarness h;
        // The test does not create these files; the drag is expected to work from the entry's name
        // alone.
        h.SetEntries({"/music/a.wav", "/music/b.wav"});
        h.view->SetKind(peekar::FileKind::Wave);
        h.view->ShowFrom(0);
        h.Paint();
        // A point 16 pixels inside the second cell, so the expected file is `b.wav`; taking the
        // first entry by default would fail.
        const QPoint press = h.view->CellOrigin(1) + QPoint(16, 16);
        PressAndMove(h, press, press + move, held);
        // QCOMPARE wants the same type on both sides, hence the conversion to `std::size_t`.
        QCOMPARE(dialogs.drags.size(), std::size_t(drags ? 1 : 0));
        if (!drags) return;
        const QMimeData& data = *dialogs.drags[0];
        // Media files are offered as the file alone.
        QCOMPARE(data.urls(), Urls(QStringLiteral("/music/b.wav")));
        QVERIFY(!data.hasImage());
    }

    // The URI of a name that is not UTF-8 carries the name's bytes.
    void aDragKeepsTheBytesOfTheName() {
        FakeDialogs dialogs;
        ViewerHarness h;
        // 0x82 cannot begin a UTF-8 sequence, so a detour through QString could replace these
        // bytes and the link would no longer name the file.
        h.SetEntries({"/music/\x82\xA0.wav"});
        h.view->SetKind(peekar::FileKind::Wave);
        h.view->ShowFrom(0);
        h.Paint();
        const QPoint press = h.view->CellOrigin(0) + QPoint(16, 16);
        PressAndMove(h, press, press + QPoint(0, 6));
        QCOMPARE(dialogs.drags.size(), std::size_t(1));
        // Compares the raw list rather than `urls()`, so the escapes themselves are checked: each
        // byte becomes one percent code, and the line ends in CR LF as the format requires.
        QCOMPARE(dialogs.drags[0]->data(QStringLiteral("text/uri-list")), QByteArray("file:///music/%82%A0.wav\r\n"));
    }

    void aGridDragTakesTheCellUnderThePress() {
        FakeDialogs dialogs;
        ViewerHarness h;
        const QString icon = m_dir.path() + QStringLiteral("/green.ico");
        QVERIFY(viewer_fixtures::WriteIco(icon.toStdString(), 0x00FF00));
        // Only the first icon is written to disk. Taking the second cell by mistake would show up
        // in both the link and the picture.
        h.SetEntries({icon.toStdString(), "/icons/other.ico"});
        h.view->SetKind(peekar::FileKind::Icon);
        h.view->ShowFrom(0);
        h.Paint();
        const QPoint press = h.view->CellOrigin(0) + QPoint(16, 16);
        // Over the second cell by the time the pointer has moved far enough.
        PressAndMove(h, press, h.view->CellOrigin(1) + QPoint(16, 16));
        QCOMPARE(dialogs.drags.size(), std::size_t(1));
        const QMimeData& data = *dialogs.drags[0];
        QCOMPARE(data.urls(), Urls(icon));
        // If no image was offered, the cast gives a null one and the size check below fails.
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QCOMPARE(image.size(), QSize(32, 32));
        // The mask drops the alpha byte, leaving only the colour to compare.
        QCOMPARE(image.pixel(16, 16) & 0xFFFFFFu, 0x00FF00u);
    }

    void noDragFromAnEmptyCellOrAPictureNotShown() {
        FakeDialogs dialogs;
        ViewerHarness h;
        h.SetEntries({"/music/only.mid"});
        h.view->SetKind(peekar::FileKind::Midi);
        h.view->ShowFrom(0);
        h.Paint();
        // There is one entry, so cell 1 has a position but no file behind it.
        const QPoint empty = h.view->CellOrigin(1) + QPoint(16, 16);
        // Moves 10 pixels, twice the threshold, so the empty cell is the only reason left for no
        // drag.
        PressAndMove(h, empty, empty + QPoint(10, 0));
        QVERIFY(dialogs.drags.empty());

        // The second case reuses the harness: the file is never written, so the view has an entry
        // selected but no picture to show.
        h.SetEntries({m_dir.path().toStdString() + "/missing.bmp"});
        h.list.selection = 0;
        h.view->SetKind(peekar::FileKind::Bitmap);
        // Waits for loading to end before the mouse moves. The result 0 is the failed case; the
        // readable picture further down gives 1.
        QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 0);
        PressAndMove(h, QPoint(10, 10), QPoint(30, 30));
        QVERIFY(dialogs.drags.empty());
    }

    void aPictureDragOffersTheFileAndThePicture() {
        FakeDialogs dialogs;
        ViewerHarness h;
        const std::string path = m_dir.path().toStdString() + "/drag.bmp";
        // A single colour throughout, so the pixel checked later does not depend on row order.
        QVERIFY(viewer_fixtures::WriteBmp(path, 6, 4, [](int, int) { return 0x123456u; }));
        h.SetEntries({path});
        h.list.selection = 0;
        h.view->SetKind(peekar::FileKind::Bitmap);
        QCOMPARE(WaitShown(*h.view, h.view->ShowBitmap(0, 0, nullptr)), 1);
        // Presses inside the 6 by 4 picture and ends 6 pixels lower, beyond its bottom edge: what
        // counts is where the press was.
        PressAndMove(h, QPoint(2, 2), QPoint(2, 8));
        QCOMPARE(dialogs.drags.size(), std::size_t(1));
        const QMimeData& data = *dialogs.drags[0];
        QCOMPARE(data.urls(), Urls(QString::fromStdString(path)));
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QCOMPARE(image.size(), QSize(6, 4));
        // The last column and row, which together with the size shows that the picture reaches its
        // far corner.
        QCOMPARE(image.pixel(5, 3) & 0xFFFFFFu, 0x123456u);
        // The same picture must also be available as a BMP file, recognised by its two-byte
        // signature.
        QVERIFY(data.data(QStringLiteral("image/bmp")).startsWith("BM"));
    }

    // The drag the platform is asked to run: copying is the only action
    // offered and preferred, and a copy is shown with cursor 146, any other
    // action with the platform's own cursor.
    void theDragOffersOnlyACopyShownWithCursor146() {
        // Has to come before the `:/res` path is used; an unregistered resource would load as a
        // null pixmap, which the check below catches.
        peekar::EnsureResources();
        const QImage cursor146 = QPixmap(QStringLiteral(":/res/cursor146.xpm")).toImage();
        QVERIFY(!cursor146.isNull());
        // No `FakeDialogs` here: the drag goes through the regular provider, so that a real QDrag
        // exists to be examined.
        ViewerHarness h;
        h.SetEntries({"/music/a.wav"});
        h.view->SetKind(peekar::FileKind::Wave);
        h.view->ShowFrom(0);
        h.Paint();
        // Where the platform runs a drag loop of its own, it is cancelled.
        QTimer cancel;
        connect(&cancel, &QTimer::timeout, this, [] { QDrag::cancel(); });
        // Started before the mouse events because a platform drag loop would block inside
        // `PressAndMove`. The timer can fire only from such a loop and ends it after about 50 ms;
        // without a loop it never fires.
        cancel.start(50);
        const QPoint press = h.view->CellOrigin(0) + QPoint(16, 16);
        PressAndMove(h, press, press + QPoint(0, 8));
        cancel.stop();
        // The drag object stays until the events after the drag have run.
        const QDrag* drag = h.view->findChild<QDrag*>();
        // Looked up among the view's children, so this relies on the drag being parented to the
        // view or to a widget in it.
        QVERIFY(drag);
        QCOMPARE(drag->supportedActions(), Qt::DropActions(Qt::CopyAction));
        QCOMPARE(drag->defaultAction(), Qt::CopyAction);
        // QImage equality also depends on the pixel format, so both sides are brought to the same
        // one first.
        QCOMPARE(drag->dragCursor(Qt::CopyAction).toImage().convertToFormat(QImage::Format_ARGB32),
                 cursor146.convertToFormat(QImage::Format_ARGB32));
        // IgnoreAction is included because it stands for a place that refuses the drop, where the
        // copy cursor would mislead.
        for (Qt::DropAction other : {Qt::MoveAction, Qt::LinkAction, Qt::IgnoreAction})
            QVERIFY(drag->dragCursor(other).isNull());
        QCOMPARE(drag->mimeData()->urls(), Urls(QStringLiteral("/music/a.wav")));
    }
};

QTEST_MAIN(CommandsDragTest)
#include "commands_drag_test.moc"
