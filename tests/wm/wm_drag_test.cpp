// Dragging out of the program into another program, with the real pointer
// (XTest through xdotool) on a display with a window manager: the receiver,
// a plain Qt window in a process of its own that accepts drops, reads every
// format at its drop event, after the drag has ended on the sending side.
// The file list (text/uri-list, text/plain) and a picture (the image and
// image/bmp as well) must arrive with their bytes.
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "codecs/packed_dib.h"
#include "transfer/clipboard_drag.h"
#include "transfer/drop_blocks.h"
#include "viewer/dialog_provider.h"
#include "viewer/picture_transfer.h"
#include "x11_probe.h"

using wm_test::Xdotool;

namespace {

constexpr int kWait = 15000;

// The receiving program: prints "READY x y" (the centre of its window on the
// screen) once shown, then one line per format of the drop, "FORMAT name
// size", an "IMAGE w h" line when the data holds a picture, and "DROPPED".
class DropTarget : public QWidget {
public:
    DropTarget() {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("drop target"));
        setGeometry(700, 300, 300, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        const QMimeData* data = event->mimeData();
        for (const QString& format : data->formats())
            std::printf("FORMAT %s %lld %s\n", qPrintable(format), static_cast<long long>(data->data(format).size()),
                        data->data(format).left(200).toHex().constData());
        if (data->hasImage()) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            std::printf("IMAGE %d %d\n", image.width(), image.height());
        }
        std::printf("DROPPED\n");
        std::fflush(stdout);
        event->acceptProposedAction();
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    }
};

int RunDropTarget(int argc, char** argv) {
    QApplication app(argc, argv);
    DropTarget target;
    target.show();
    QTimer ready;
    // Once the window manager has placed it.
    QObject::connect(&ready, &QTimer::timeout, &target, [&] {
        if (!target.isVisible() || target.frameGeometry() == target.geometry()) return;
        ready.stop();
        const QPoint centre = target.mapToGlobal(target.rect().center());
        std::printf("READY %d %d\n", centre.x(), centre.y());
        std::fflush(stdout);
    });
    ready.start(50);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}

// A window that starts `drag` when the left button goes down in it.
class DragSource : public QWidget {
public:
    explicit DragSource(std::function<void(QWidget*)> drag) : m_drag(std::move(drag)) {
        setGeometry(100, 300, 300, 300);
    }
    bool dragged = false;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || dragged) return;
        dragged = true;
        m_drag(this);
    }

private:
    std::function<void(QWidget*)> m_drag;
};

}  // namespace

class WmDragTest : public QObject {
    Q_OBJECT
private slots:
    void droppedDataArrivesWithItsBytes_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("files from the result list") << false;
        QTest::newRow("a picture from the viewer") << true;
    }
    void droppedDataArrivesWithItsBytes() {
        QFETCH(bool, picture);
        const std::string path = "/pictures/\x82\xA0 photo.bmp";
        QProcess target;
        target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        target.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--drop-target")});
        QVERIFY(target.waitForStarted());
        QByteArray output;
        QPoint drop;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                output += target.readAllStandardOutput();
                const int at = output.indexOf("READY ");
                if (at < 0 || output.indexOf('\n', at) < 0) return false;
                const QList<QByteArray> parts = output.mid(at, output.indexOf('\n', at) - at).split(' ');
                drop = QPoint(parts.value(1).toInt(), parts.value(2).toInt());
                return true;
            }(),
            kWait);

        DragSource source([&](QWidget* from) {
            if (picture) {
                const peekar::PackedDib dib = peekar::MakeIconDib("/nowhere/none.ico", 0, 0x3366CC);
                peekar::Dialogs().Drag(from, peekar::MakeTransferData(peekar::MakeTextBlock(path), dib,
                                                                      peekar::MakeDropFile(path)));
            } else {
                peekar::DragFilesOut(from, {path});
            }
        });
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        QTRY_VERIFY_WITH_TIMEOUT(source.frameGeometry() != source.geometry(), kWait);
        const QPoint start = source.mapToGlobal(source.rect().center());
        const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        QVERIFY(Xdotool(QStringList{QStringLiteral("mousemove")} + at(start)));
        // The pointer's way once the drag runs: over the receiver, a little
        // wiggle there, then the button comes up.
        const std::vector<QStringList> steps = {
            QStringList{QStringLiteral("mousemove")} + at(start + QPoint(20, 0)),
            QStringList{QStringLiteral("mousemove")} + at((start + drop) / 2),
            QStringList{QStringLiteral("mousemove")} + at(drop - QPoint(10, 0)),
            QStringList{QStringLiteral("mousemove")} + at(drop),
            QStringList{QStringLiteral("mousemove")} + at(drop + QPoint(2, 2)),
            {QStringLiteral("mouseup"), QStringLiteral("1")},
        };
        std::size_t next = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!source.dragged || next >= steps.size()) return;
            Xdotool(steps[next++]);
        });
        driver.start(150);
        QVERIFY(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(next >= steps.size(), kWait);
        // The receiver reads the data after the drop, from this process.
        QTRY_VERIFY_WITH_TIMEOUT((output += target.readAllStandardOutput()).contains("DROPPED"), kWait);
        driver.stop();
        target.waitForFinished(5000);

        QMap<QString, QByteArray> formats;  // name -> "size hex"
        int imageWidth = 0;
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.value(0) == "FORMAT") formats[QString::fromLatin1(parts.value(1))] = parts.value(2) + ' ' + parts.value(3);
            if (parts.value(0) == "IMAGE") imageWidth = parts.value(1).toInt();
        }
        const QByteArray uriList = "file:///pictures/%82%A0%20photo.bmp\r\n";
        QVERIFY2(formats.contains(QStringLiteral("text/uri-list")), output.constData());
        QCOMPARE(formats.value(QStringLiteral("text/uri-list")),
                 QByteArray::number(uriList.size()) + ' ' + uriList.toHex());
        // The text goes through the display's text conversions: it arrives,
        // with the bytes the display makes of a name that is not UTF-8.
        QVERIFY2(formats.contains(QStringLiteral("text/plain")), output.constData());
        // Every MIME type offered arrives with bytes (X11's own target names,
        // such as BITMAP, are no data a Qt program offers).
        for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
            if (!it.key().contains(u'/')) continue;
            QVERIFY2(!it.value().startsWith("0 "), qPrintable(it.key() + QStringLiteral(" arrived empty")));
        }
        if (picture) {
            QCOMPARE(imageWidth, 32);
            QVERIFY2(formats.contains(QStringLiteral("image/bmp")), output.constData());
        }
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--drop-target") == 0) return RunDropTarget(argc, argv);
    QApplication app(argc, argv);
    WmDragTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wm_drag_test.moc"
