// Deleting into the trash where the trash is missing or cannot be written.
// GIO reads HOME and XDG_DATA_HOME once per process, so each case deletes
// in a child forked from this process, which never calls GIO itself; the
// child reports what DeleteFiles returned and which message boxes it showed.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "model/native_path.h"
#include "panel/file_delete.h"
#include "panel/file_removal.h"
#include "panel/message_box.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int result = -1;
    std::vector<QString> boxes;  // caption, a tab, then the text
    std::string errors;          // what the child wrote on stderr
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs DeleteFiles(path, to the trash) in a child whose HOME is `home`, with
// XDG_DATA_HOME unset and `workDir` as its working folder; every question is
// answered yes. The child's stderr goes to `errorsFile`.
Outcome TrashInChild(const std::string& home, const std::string& workDir, const std::string& path,
                     const std::string& errorsFile) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (!std::freopen(errorsFile.c_str(), "w", stderr)) ::_exit(1);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        QByteArray report;
        if (::chdir(workDir.c_str()) == 0) {
            peekar::SetMessageBoxFunction([&](QWidget*, const QString& text, const QString& caption,
                                              QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
                report += (caption + u'\t' + text).toUtf8() + '\0';
                return buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
            });
            report.prepend(QByteArray::number(peekar::DeleteFiles(nullptr, {path}, 1)) + '\0');
        }
        std::fflush(stderr);
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = ::write(pipeFds[1], report.constData() + done, static_cast<std::size_t>(report.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome;
    const QList<QByteArray> parts = report.split('\0');
    if (parts.size() < 2) return outcome;
    outcome.result = parts[0].toInt();
    outcome.errors = ReadFile(errorsFile);
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) outcome.boxes.push_back(QString::fromUtf8(parts[i]));
    return outcome;
}

}  // namespace

class PanelTrashTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    int m_case = 0;

    // A fresh home (without .local), an empty working folder and a folder
    // holding `name` and the file named with what `name` becomes as text.
    struct Scene {
        std::string home, work, folder, file, twin, errors;
    };
    Scene MakeScene(const std::string& name) {
        Scene s;
        const std::string base = QFile::encodeName(m_root.path()).toStdString() + "/case" + std::to_string(++m_case);
        s.home = base + "/home";
        s.work = base + "/work";
        s.folder = base + "/pictures";
        s.errors = base + "/stderr.txt";
        for (const std::string& d : {s.home, s.work, s.folder}) fs::create_directories(d);
        s.file = s.folder + "/" + name;
        WriteFile(s.file, "the file");
        const std::string twinName = QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(name))).toStdString();
        if (twinName != name) {
            s.twin = s.folder + "/" + twinName;
            WriteFile(s.twin, "its twin");
        }
        return s;
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }
    // QDir cannot remove names that are not UTF-8; the standard library can.
    void cleanupTestCase() { fs::remove_all(QFile::encodeName(m_root.path()).toStdString()); }

    // The home trash is made where the home has none, and the file goes into
    // it with its .trashinfo.
    void homeTrashIsMadeWhenMissing_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain name") << QByteArray("photo.jpg") << QByteArray("photo.jpg");
        QTest::newRow("Shift_JIS bytes") << QByteArray("\x82\xA0.jpg") << QByteArray("%82%A0.jpg");
    }
    void homeTrashIsMadeWhenMissing() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, escaped);
        const Scene s = MakeScene(name.toStdString());
        const Outcome outcome = TrashInChild(s.home, s.work, s.file, s.errors);
        QCOMPARE(outcome.result, 1);
        QCOMPARE(outcome.boxes.size(), std::size_t(1));  // the question alone
        const std::string trash = s.home + "/.local/share/Trash";
        QVERIFY(!fs::exists(s.file));
        QCOMPARE(ReadFile(trash + "/files/" + name.toStdString()), std::string("the file"));
        const std::string info = ReadFile(trash + "/info/" + name.toStdString() + ".trashinfo");
        QVERIFY2(info.rfind("[Trash Info]\n", 0) == 0, info.c_str());
        QVERIFY2(info.find("\nPath=") != std::string::npos, info.c_str());
        QVERIFY2(info.find("/pictures/" + escaped.toStdString() + "\n") != std::string::npos, info.c_str());
        QVERIFY2(info.find("\nDeletionDate=") != std::string::npos, info.c_str());
        if (!s.twin.empty()) QCOMPARE(ReadFile(s.twin), std::string("its twin"));
        QVERIFY(fs::is_empty(s.work));
    }

    // The common reasons are told in Japanese; the system's own words (here
    // GIO's English) never reach the box, whatever the reason.
    void failureTextsAreJapaneseOnly_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("reason");
        using F = peekar::RemovalFault;
        QTest::newRow("no permission") << int(F::AccessDenied) << true << QStringLiteral("アクセスが拒否されました。");
        QTest::newRow("no space") << int(F::NoSpace) << true << QStringLiteral("ディスクの空き領域が足りません。");
        QTest::newRow("no trash on this file system")
            << int(F::NotSupported) << true << QStringLiteral("このファイルシステムではごみ箱を使えません。");
        QTest::newRow("trash folder unusable") << int(F::NoTrash) << true << QStringLiteral("ごみ箱に書き込めません。");
        QTest::newRow("anything else, for good") << int(F::Other) << false << QStringLiteral("エラーが発生しました。");
    }
    void failureTextsAreJapaneseOnly() {
        QFETCH(int, fault);
        QFETCH(bool, trash);
        QFETCH(QString, reason);
        peekar::RemovalResult result;
        result.fault = static_cast<peekar::RemovalFault>(fault);
        result.detail = "Unable to find or create trash directory for /x/photo.jpg: Not a directory";
        const QString text = peekar::RemovalFailureText("/x/photo.jpg", trash, result);
        const QString head = trash ? QStringLiteral("'photo.jpg' をごみ箱に移せません: ")
                                   : QStringLiteral("'photo.jpg' を削除できません: ");
        QCOMPARE(text, head + reason);
    }

    // Where the trash cannot be written (a file stands where one of its
    // folders belongs, which holds for root too), the file stays untouched,
    // the user is told, and no stand-in trash appears anywhere.
    void unwritableTrashLeavesTheFile_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("blocked");
        for (const char* blocked : {"Trash", "Trash/files", "Trash/info"}) {
            QTest::addRow("%s is a file, plain name", blocked) << QByteArray("photo.jpg") << QString::fromLatin1(blocked);
            QTest::addRow("%s is a file, Shift_JIS bytes", blocked) << QByteArray("\x82\xA0.jpg") << QString::fromLatin1(blocked);
        }
    }
    void unwritableTrashLeavesTheFile() {
        QFETCH(QByteArray, name);
        QFETCH(QString, blocked);
        const Scene s = MakeScene(name.toStdString());
        const std::string share = s.home + "/.local/share";
        const std::string blocker = share + "/" + blocked.toStdString();
        fs::create_directories(fs::path(blocker).parent_path());
        WriteFile(blocker, "in the way");

        const Outcome outcome = TrashInChild(s.home, s.work, s.file, s.errors);
        QCOMPARE(outcome.result, 0);
        QCOMPARE(ReadFile(s.file), std::string("the file"));
        if (!s.twin.empty()) QCOMPARE(ReadFile(s.twin), std::string("its twin"));
        QCOMPARE(outcome.boxes.size(), std::size_t(2));
        const QString shown = peekar::FromNativePath(name.toStdString());
        // Japanese only; GIO's English words go to stderr, on one line.
        QCOMPARE(outcome.boxes[1], QStringLiteral("ファイルの削除エラー\t'%1' をごみ箱に移せません: ごみ箱に書き込めません。").arg(shown));
        QVERIFY2(outcome.errors.find("cannot move to the trash") != std::string::npos, outcome.errors.c_str());
        QVERIFY2(outcome.errors.find("directory") != std::string::npos, outcome.errors.c_str());
        QCOMPARE(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1);
        QCOMPARE(ReadFile(blocker), std::string("in the way"));
        QVERIFY(fs::is_empty(s.work));
        for (const char* sub : {"/Trash/files", "/Trash/info"}) {
            if (fs::is_directory(share + sub)) QVERIFY2(fs::is_empty(share + sub), sub);
        }
    }
};

QTEST_GUILESS_MAIN(PanelTrashTest)
#include "panel_trash_test.moc"
