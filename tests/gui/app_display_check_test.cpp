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
    // There is no listen call, so the descriptor is bound only: bind creates the socket file, and
    // a connect to it would be refused. The caller closes the returned descriptor.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // The zeroed `addr` supplies the terminator, so one byte of sun_path must stay free: where it
    // holds 108 bytes, a path of 107 fits and one of 108 gives -1.
    if (fd < 0 || p.size() >= int(sizeof addr.sun_path)) return -1;
    std::memcpy(addr.sun_path, p.constData(), p.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    return fd;
}

// A null string removes the variable, while an empty but non-null one would set it to an empty
// value.
void SetOrUnset(const char* name, const QString& value) {
    if (value.isNull())
        ::unsetenv(name);
    else
        ::setenv(name, value.toLocal8Bit().constData(), 1);
}

// Sets the display variables for one case, XDG_RUNTIME_DIR to `runtime`,
// and puts back what they were when it ends.
class DisplayEnvironment {
public:
    DisplayEnvironment(const QString& platform, const QString& x, const QString& wayland, const QString& runtime) {
        SetOrUnset("QT_QPA_PLATFORM", platform);
        SetOrUnset("DISPLAY", x);
        SetOrUnset("WAYLAND_DISPLAY", wayland);
        SetOrUnset("XDG_RUNTIME_DIR", runtime);
    }
    ~DisplayEnvironment() {
        for (int i = 0; i < 4; ++i) qputenv(kNames[i], m_saved[i]);
    }

private:
    static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    // These initializers run before the constructor's body, so they hold the values from before
    // the first SetOrUnset. Their order must match kNames, because the destructor pairs the two by
    // index.
    const QByteArray m_saved[4] = {qgetenv(kNames[0]), qgetenv(kNames[1]), qgetenv(kNames[2]), qgetenv(kNames[3])};
};

}  // namespace

class AppDisplayCheckTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs displayFromEnvironment once for each row here. An empty `problem` means no
    // complaint; other texts must match to the letter.
    void displayFromEnvironment_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("problem");
        // A default-made QString is null and stays null when copied through the table, so
        // SetOrUnset removes the variable in these rows.
        const QString none;
        QTest::newRow("nothing") << none << none << none << "no display found";
        QTest::newRow("explicit platform") << "offscreen" << none << none << "";
        QTest::newRow("local X without a server") << none << ":4711" << none << "the display :4711 cannot be reached";
        QTest::newRow("screen number too") << none << ":4711.0" << none << "the display :4711.0 cannot be reached";
        QTest::newRow("remote X is trusted") << none << "otherhost:0" << none << "";
        QTest::newRow("wayland socket present") << none << none << "wl-test" << "";
        // The test binds wl-test alone in a fresh runtime folder, so this name leads to no file
        // there.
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
        std::string got;
        {
            // The changed environment lasts just for this block, and the descriptor is closed
            // right after it: a failing QCOMPARE returns from the function at once and would skip
            // a later close.
            const DisplayEnvironment environment(platform, x, wayland, runtime.path());
            got = peekar::DisplayProblem();
        }
        ::close(fd);
        QCOMPARE(QString::fromStdString(got), problem);
    }

    // Which platform Qt is asked for: X11 wherever an X display is
    // reachable (XWayland in a Wayland session too), else Wayland with a
    // note, and never a platform that is not installed.
    void platformFromEnvironment_data() {
        // An empty `chosen` means that no platform is asked for, and `refused` tells the two
        // causes apart: false when the environment already names one, true when nothing usable was
        // found.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("waylandInstalled");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<bool>("refused");
        const QString none;
        QTest::newRow("X only") << none << "otherhost:0" << none << true << "xcb" << false << false;
        QTest::newRow("Wayland session with XWayland") << none << "otherhost:0" << "wl-test" << true << "xcb" << false << false;
        QTest::newRow("Wayland without X") << none << none << "wl-test" << true << "wayland" << true << false;
        QTest::newRow("Wayland, dead X") << none << ":4711" << "wl-test" << true << "wayland" << true << false;
        // Same displays as in "Wayland without X", but with the platform not installed the choice
        // turns from wayland with a note into a refusal.
        QTest::newRow("Wayland without X or the Wayland platform") << none << none << "wl-test" << false << "" << false << true;
        QTest::newRow("explicit platform kept") << "offscreen" << none << "wl-test" << false << "" << false << false;
        QTest::newRow("no display at all") << none << none << none << true << "" << false << true;
    }
    void platformFromEnvironment() {
        QFETCH(QString, platform);
        QFETCH(QString, x);
        QFETCH(QString, wayland);
        QFETCH(bool, waylandInstalled);
        QFETCH(QString, chosen);
        QFETCH(bool, noted);
        QFETCH(bool, refused);
        QTemporaryDir runtime;
        const int fd = ListenAt(runtime.filePath(QStringLiteral("wl-test")));
        QVERIFY(fd >= 0);
        peekar::PlatformChoice got;
        {
            const DisplayEnvironment environment(platform, x, wayland, runtime.path());
            got = peekar::ChoosePlatform(waylandInstalled);
        }
        ::close(fd);
        QCOMPARE(QString::fromStdString(got.platform), chosen);
        QCOMPARE(!got.note.empty(), noted);
        QCOMPARE(!got.problem.empty(), refused);
        QVERIFY(got.note.find('\n') == std::string::npos);
    }
};

// The application object exists before the first row runs, so a QT_QPA_PLATFORM set by a row does
// not change the platform this process already uses.
QTEST_MAIN(AppDisplayCheckTest)
#include "app_display_check_test.moc"
