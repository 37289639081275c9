// Whether the program may open its windows: decided from the environment
// before the toolkit would abort on an unreachable display.
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/display_check.h"

namespace {

// Binds a Unix socket at `path`, as a display server does.
int ListenAt(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    if (fd < 0 || p.size() >= int(sizeof addr.sun_path)) return -1;
    std::memcpy(addr.sun_path, p.constData(), p.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    return fd;
}

void SetOrUnset(const char* name, const QString& value) {
    if (value.isNull())
        ::unsetenv(name);
    else
        ::setenv(name, value.toLocal8Bit().constData(), 1);
}

}  // namespace

class AppDisplayCheckTest : public QObject {
    Q_OBJECT

private slots:
    void displayFromEnvironment_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("problem");
        const QString none;
        QTest::newRow("nothing") << none << none << none << "no display found";
        QTest::newRow("explicit platform") << "offscreen" << none << none << "";
        QTest::newRow("local X without a server") << none << ":4711" << none << "the display :4711 cannot be reached";
        QTest::newRow("screen number too") << none << ":4711.0" << none << "the display :4711.0 cannot be reached";
        QTest::newRow("remote X is trusted") << none << "otherhost:0" << none << "";
        QTest::newRow("wayland socket present") << none << none << "wl-test" << "";
        QTest::newRow("wayland socket absent") << none << none << "wl-none" << "the display wl-none cannot be reached";
        QTest::newRow("dead X but live wayland") << none << ":4711" << "wl-test" << "";
    }
    void displayFromEnvironment() {
        QFETCH(QString, platform);
        QFETCH(QString, x);
        QFETCH(QString, wayland);
        QFETCH(QString, problem);
        QTemporaryDir runtime;
        const int fd = ListenAt(runtime.filePath(QStringLiteral("wl-test")));
        QVERIFY(fd >= 0);
        const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                    qgetenv("XDG_RUNTIME_DIR")};
        SetOrUnset("QT_QPA_PLATFORM", platform);
        SetOrUnset("DISPLAY", x);
        SetOrUnset("WAYLAND_DISPLAY", wayland);
        SetOrUnset("XDG_RUNTIME_DIR", runtime.path());
        const std::string got = peekar::DisplayProblem();
        qputenv("QT_QPA_PLATFORM", saved[0]);
        qputenv("DISPLAY", saved[1]);
        qputenv("WAYLAND_DISPLAY", saved[2]);
        qputenv("XDG_RUNTIME_DIR", saved[3]);
        ::close(fd);
        QCOMPARE(QString::fromStdString(got), problem);
    }
};

QTEST_MAIN(AppDisplayCheckTest)
#include "app_display_check_test.moc"
