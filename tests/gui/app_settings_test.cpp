// Settings storage: defaults, round trip, the LastAccessPath check and its
// bytes, values of the wrong type, lines that are no settings, files that
// cannot be settings, and a write that cannot complete leaving the old file.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "model/app_settings_store.h"

using peekar::AppSettings;

namespace {

// Runs loading and saving against files in one temporary folder and checks the fields, the notice
// lines a load returns and the success flag a save returns. Most cases write raw text or save a
// settings object, load the file into an object filled with wrong values beforehand, and compare
// the fields with an Expected. A shared counter gives the files fresh names. Two cases also lower
// the file-size limit of the whole process, so they must restore it before a check can end the
// case early.
struct Expected {
    int VTop, VBottom, VLeft, VRight, CTop, CLeft, TopMost;
    int MainListFullPath, FitToPicture, AutoScroll, UseDustBox, ReduceColor;
    std::string LastAccessPath;
    // Last in the struct and with a default, so that a list of thirteen values, as in kDefaults,
    // may leave it out.
    int ExifOrientation = 1;
};

// QCOMPARE returns from this helper alone: a mismatch is recorded as a failure, but the calling
// case carries on with its next line.
void Compare(const AppSettings& s, const Expected& e) {
    QCOMPARE(s.VTop, e.VTop);
    QCOMPARE(s.VBottom, e.VBottom);
    QCOMPARE(s.VLeft, e.VLeft);
    QCOMPARE(s.VRight, e.VRight);
    QCOMPARE(s.CTop, e.CTop);
    QCOMPARE(s.CLeft, e.CLeft);
    QCOMPARE(s.TopMost, e.TopMost);
    QCOMPARE(s.MainListFullPath, e.MainListFullPath);
    QCOMPARE(s.FitToPicture, e.FitToPicture);
    QCOMPARE(s.AutoScroll, e.AutoScroll);
    QCOMPARE(s.UseDustBox, e.UseDustBox);
    QCOMPARE(s.ReduceColor, e.ReduceColor);
    QCOMPARE(s.LastAccessPath, e.LastAccessPath);
    QCOMPARE(s.ExifOrientation, e.ExifOrientation);
}

// The values go by position, in the order of the struct. CTop and CLeft default to -1, whereas the
// four viewer edges default to 0.
const Expected kDefaults = {0, 0, 0, 0, -1, -1, 1, 1, 0, 1, 1, 1, ""};

// Gives an object in which 77 and "/stale" match none of the defaults, so a field that a load
// fails to set shows up in the comparison.
AppSettings Scrambled() {
    AppSettings s;
    s.VTop = s.VBottom = s.VLeft = s.VRight = s.CTop = s.CLeft = s.TopMost = 77;
    s.MainListFullPath = s.FitToPicture = s.AutoScroll = s.UseDustBox = s.ReduceColor = 77;
    s.ExifOrientation = 77;
    s.LastAccessPath = "/stale";
    return s;
}

// Settings hold paths as bytes in the file system's encoding, so a QString path is converted
// before it is stored or compared.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The notice lines of a load, one after the other.
std::string Joined(const std::vector<std::string>& lines) {
    // An empty result means there were no notices, and a result without a line break means there
    // was at most one; the cases below rely on both.
    std::string all;
    for (const std::string& line : lines) all += (all.empty() ? "" : "\n") + line;
    return all;
}

// Messages Qt writes while a case runs.
QStringList g_qtMessages;
// Ignores the message type, so a debug line counts just as much as a warning.
void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& text) { g_qtMessages.push_back(text); }

}  // namespace

class AppSettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_fileNo = 0;

    // A fresh file name per case: the INI reader caches files by name.
    QString NextFile() { return m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_fileNo)); }
    // Gives an empty path if the file cannot be opened. On success the file is closed on return,
    // so the text is on disk before the caller loads it.
    QString WriteRaw(const QByteArray& text) {
        const QString path = NextFile();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(text);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // QDir cannot remove names that are not UTF-8; the standard library can.
    void cleanupTestCase() { std::filesystem::remove_all(Native(m_dir.path())); }

    void firstRunGivesEveryDefault() {
        AppSettings s = Scrambled();
        // The parent folder is missing too, so the load has to manage without either.
        peekar::LoadSettings(s, m_dir.filePath(QStringLiteral("missing/peekar.ini")));
        Compare(s, kDefaults);
    }

    void everyKeyRoundTrips() {
        // A folder name with spaces, a comma, mixed case and Japanese.
        const QString folder = m_dir.filePath(QStringLiteral("Photos, 2024/写真 ABC"));
        // The folder must exist, because a load drops a path that leads to no folder.
        QVERIFY(QDir().mkpath(folder));
        AppSettings s;
        // Includes both ends of the int range. The smallest is written as -2147483647 - 1 because
        // 2147483648 by itself does not fit an int.
        s.VTop = 11, s.VBottom = 622, s.VLeft = -33, s.VRight = 2147483647;
        s.CTop = -2147483647 - 1, s.CLeft = 5, s.TopMost = 0;
        // Each flag is the opposite of its default, so a key left out of the save or the load
        // would come back as the default and fail.
        s.MainListFullPath = 0, s.FitToPicture = 1, s.AutoScroll = 0, s.UseDustBox = 0, s.ReduceColor = 0;
        s.ExifOrientation = 0;
        s.LastAccessPath = Native(folder);
        const QString file = NextFile();
        QVERIFY(peekar::SaveSettings(s, file));
        AppSettings back = Scrambled();
        peekar::LoadSettings(back, file);
        Compare(back, {11, 622, -33, 2147483647, -2147483647 - 1, 5, 0, 0, 1, 0, 0, 0, Native(folder), 0});
    }

    void savedFileHasBothSectionsAndEveryKey() {
        const QString file = m_dir.filePath(QStringLiteral("new/folder/peekar.ini"));
        // The two parent folders do not exist yet, so the save has to create them.
        QVERIFY(peekar::SaveSettings(AppSettings{}, file));
        QSettings raw(file, QSettings::IniFormat);
        QCOMPARE(raw.childGroups(), (QStringList{"Option", "WinPos"}));
        raw.beginGroup(QStringLiteral("WinPos"));
        // The count together with the names below pins the exact set of keys. A new setting needs
        // both changed.
        QCOMPARE(raw.childKeys().size(), 7);
        for (const char* k : {"VTop", "VBottom", "VLeft", "VRight", "CTop", "CLeft", "TopMost"})
            QVERIFY2(raw.contains(QLatin1String(k)), k);
        raw.endGroup();
        raw.beginGroup(QStringLiteral("Option"));
        QCOMPARE(raw.childKeys().size(), 7);
        for (const char* k : {"MainListFullPath", "FitToPicture", "AutoScroll", "UseDustBox", "ReduceColor",
                              "ExifOrientation", "LastAccessPath"})
            QVERIFY2(raw.contains(QLatin1String(k)), k);
        QCOMPARE(raw.value(QStringLiteral("CTop"), 0).toInt(), 0);  // groups kept apart
    }

    void lastAccessPathIsCheckedOnLoad_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        const QString folder = m_dir.filePath(QStringLiteral("MixedCase Folder"));
        const QString file = m_dir.filePath(QStringLiteral("plain.txt"));
        QDir().mkpath(folder);
        // Opening for writing creates an empty file, which gives the table a path that exists but
        // is no folder.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QTest::newRow("folder keeps its case") << folder << folder;
        QTest::newRow("trailing separator kept") << folder + u'/' << folder + u'/';
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("a file") << file << QString();
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("gone")) << QString();
        // Upper-casing changes the temporary folder's part of the path as well. On a
        // case-sensitive file system the result names nothing, and the load must not look for a
        // folder that differs in case alone.
        QTest::newRow("other case of a folder") << folder.toUpper() << QString();
        QTest::newRow("relative") << QStringLiteral("tmp") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void lastAccessPathIsCheckedOnLoad() {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        const QString file = NextFile();
        {
            // Scoped so that the file is written before it is loaded.
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(QStringLiteral("Option/LastAccessPath"), stored);
        }
        AppSettings s = Scrambled();
        peekar::LoadSettings(s, file);
        // A refused path has to load as empty; the "/stale" put there beforehand must not remain.
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(s.LastAccessPath)), loaded);
    }

    void wrongTypesGiveDefaults() {
        // Mixes values that must be refused with some that must not. "1.5" and "0x10" are no plain
        // decimal integers, and an unquoted comma makes "1, 2" a list, so all three give defaults.
        // The quoted " 1 " is accepted with its blanks.
        const QString file = WriteRaw(
            "[WinPos]\n"
            "VTop=abc\n"
            "VBottom=1.5\n"
            "VLeft=-5\n"
            "VRight=4294967296\n"
            "CTop=1, 2\n"
            "CLeft=\n"
            "TopMost=@Invalid()\n"
            "[Option]\n"
            "MainListFullPath=0x10\n"
            "FitToPicture=\" 1 \"\n"
            "AutoScroll=0\n"
            "UseDustBox=@ByteArray(1)\n"
            "ReduceColor=2\n"
            "LastAccessPath=/, /tmp\n");
        QVERIFY(!file.isEmpty());
        AppSettings s = Scrambled();
        peekar::LoadSettings(s, file);
        // ReduceColor stays 2, so a load does not force flags to 0 or 1. "/, /tmp" is read as a
        // list and gives an empty path, although both parts look like folders.
        Compare(s, {0, 0, -5, 0, -1, -1, 1, 1, 1, 0, 1, 2, ""});
    }

    // Integers past the 32-bit range give the default rather than wrapping:
    // each value below wraps to something other than the defaults of CTop
    // (-1) and VTop (0), so a missing range check shows.
    void integersOutsideTheRangeGiveDefaults_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("cTop");
        QTest::addColumn<int>("vTop");
        QTest::newRow("largest int") << QByteArray("2147483647") << 2147483647 << 2147483647;
        QTest::newRow("smallest int") << QByteArray("-2147483648") << -2147483647 - 1 << -2147483647 - 1;
        // Cut to 32 bits, this would become -2147483648, and the next row would become 2147483647.
        QTest::newRow("one past the largest") << QByteArray("2147483648") << -1 << 0;
        QTest::newRow("one below the smallest") << QByteArray("-2147483649") << -1 << 0;
        // 2^32 + 1 would wrap to 1, and the next row, -4294967296 + 7, would wrap to 7; neither is
        // the default of either key.
        QTest::newRow("2^32 + 1") << QByteArray("4294967297") << -1 << 0;
        QTest::newRow("-(2^32) + 7") << QByteArray("-4294967289") << -1 << 0;
        // 2^64 + 1 does not fit 64 bits either, so the conversion to a wide integer must itself
        // notice the overflow; kept modulo 2^64, the value would be 1.
        QTest::newRow("past 64 bits") << QByteArray("18446744073709551617") << -1 << 0;
    }
    void integersOutsideTheRangeGiveDefaults() {
        QFETCH(QByteArray, stored);
        QFETCH(int, cTop);
        QFETCH(int, vTop);
        // As text in the file.
        const QString file = WriteRaw("[WinPos]\nCTop=" + stored + "\nVTop=" + stored + "\n");
        QVERIFY(!file.isEmpty());
        AppSettings s = Scrambled();
        peekar::LoadSettings(s, file);
        QCOMPARE(s.CTop, cTop);
        QCOMPARE(s.VTop, vTop);
        // As a 64-bit number set earlier in this run, which the INI reader
        // hands back with its own type.
        bool fits = false;
        const qlonglong number = stored.toLongLong(&fits);
        // The row past 64 bits cannot be stored as a number, so it ends after the text half.
        if (!fits) return;
        // A new name keeps the text values cached for the first file out of this half.
        const QString set = NextFile();
        {
            QSettings raw(set, QSettings::IniFormat);
            raw.setValue(QStringLiteral("WinPos/CTop"), number);
            raw.setValue(QStringLiteral("WinPos/VTop"), number);
        }
        AppSettings t = Scrambled();
        peekar::LoadSettings(t, set);
        QCOMPARE(t.CTop, cTop);
        QCOMPARE(t.VTop, vTop);
    }

    // Each value past the range is named in a notice line of its own; values
    // in range and values that are no number at all give none.
    void outOfRangeValuesAreReported_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("named");
        // CTop=5 is in range, so two notices are expected for three keys. They come in the order
        // VTop, VLeft, and each repeats the number as it stands in the file.
        QTest::newRow("two past the range")
            << QByteArray("[WinPos]\nVTop=99999999999999999999\nVLeft=-2147483649\nCTop=5\n")
            << QStringList{QStringLiteral("WinPos/VTop=99999999999999999999"), QStringLiteral("WinPos/VLeft=-2147483649")};
        // "abc" gives the default without a notice; only a whole number that does not fit is
        // reported.
        QTest::newRow("one past 32 bits in Option")
            << QByteArray("[Option]\nFitToPicture=2147483648\nAutoScroll=abc\n")
            << QStringList{QStringLiteral("Option/FitToPicture=2147483648")};
        QTest::newRow("every value in range") << QByteArray("[WinPos]\nVTop=2147483647\nVLeft=-2147483648\n")
                                              << QStringList{};
        QTest::newRow("no numbers") << QByteArray("[WinPos]\nVTop=abc\nVLeft=1.5\nCTop=\n") << QStringList{};
    }
    void outOfRangeValuesAreReported() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, named);
        const QString file = WriteRaw(text);
        AppSettings s = Scrambled();
        const std::vector<std::string> notices = peekar::LoadSettings(s, file);
        // Checked before the loop because a mismatch returns here, which keeps the index below
        // inside the vector.
        QCOMPARE(static_cast<int>(notices.size()), named.size());
        for (int i = 0; i < named.size(); ++i) {
            const QString line = QString::fromStdString(notices[static_cast<std::size_t>(i)]);
            QVERIFY2(line.contains(named[i]), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("out of range")), qPrintable(line));
            // One notice is one line, so a caller can join or count them by line.
            QVERIFY(!line.contains(u'\n'));
        }
    }

    // A line without a name is no setting: loading and saving pass it by
    // without a word from Qt, and the settings around it survive.
    void linesWithoutANameAreSkippedQuietly_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("at the top") << QByteArray("=novalue\n[WinPos]\nVTop=42\n");
        QTest::newRow("in a section") << QByteArray("[WinPos]\n=novalue\nVTop=42\n");
        QTest::newRow("in a section of its own") << QByteArray("[WinPos]\nVTop=42\n[Other]\n=x\nkept=1\n");
    }
    void linesWithoutANameAreSkippedQuietly() {
        QFETCH(QByteArray, text);
        const QString file = WriteRaw(text);
        // The list is global, so messages from an earlier row have to go first.
        g_qtMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
        AppSettings s = Scrambled();
        const std::vector<std::string> notices = peekar::LoadSettings(s, file);
        // Changes a value so that the save has something new to write, while VTop=42 must come
        // through from the file.
        s.VLeft = 3;
        const bool saved = peekar::SaveSettings(s, file);
        AppSettings back = Scrambled();
        peekar::LoadSettings(back, file);
        // Put back before the first check: a failing check returns from the slot and would leave
        // the recorder installed for the cases that follow.
        qInstallMessageHandler(previous);
        QVERIFY2(g_qtMessages.isEmpty(), qPrintable(g_qtMessages.join(u'|')));
        QVERIFY(notices.empty());
        QVERIFY(saved);
        QCOMPARE(back.VTop, 42);
        QCOMPARE(back.VLeft, 3);
    }

    void failedWriteLeavesTheOldFile() {
        const QString file = NextFile();
        AppSettings old;
        old.VTop = 1234;
        QVERIFY(peekar::SaveSettings(old, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Makes sure the old contents really hold the first value, so that the byte comparison at
        // the end means something.
        QVERIFY(before.contains("1234"));

        // Let no file grow past 16 bytes: the new contents cannot be written.
        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the save can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        // Lowers the soft limit and leaves the hard one as it was, so the process may raise it
        // again without special rights.
        tiny.rlim_cur = 16;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        AppSettings next;
        next.VTop = 5678;
        next.LastAccessPath = "/";
        // The result is kept and checked later. A check that failed here would return with the
        // 16-byte limit still in force for the rest of the run.
        const bool saved1 = peekar::SaveSettings(next, file);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // No half-written temporary file is left beside it.
        const QStringList left = QDir(m_dir.path()).entryList({QFileInfo(file).fileName() + u'*'}, QDir::Files);
        // The pattern is the settings file's name followed by anything, so a leftover with an
        // added suffix would appear as a second entry.
        QCOMPARE(left, QStringList{QFileInfo(file).fileName()});
    }

    // Lines the INI reader cannot take are dropped on the next save; they
    // are no failure of that save. Outside the two sections they are read
    // first by that save.
    void unreadableLinesAreNoWriteFailure_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray sections = "[WinPos]\nVTop=42\n[Option]\nFitToPicture=1\n";
        const QByteArray junk[] = {"this line has no equals sign\n", "\x01\x02\x03\x7f\x1b[0m\n", "[Option\n"};
        const char* names[] = {"line without =", "control bytes", "unclosed section"};
        // Three kinds of junk in three places give nine rows: before both sections, after them
        // under a section of its own, and between the two.
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("%s at the top", names[i]) << junk[i] + sections;
            QTest::addRow("%s in a section of its own", names[i]) << sections + "[Other]\n" + junk[i];
            QTest::addRow("%s between the keys", names[i])
                << "[WinPos]\nVTop=42\n" + junk[i] + "[Option]\nFitToPicture=1\n";
        }
    }
    void unreadableLinesAreNoWriteFailure() {
        QFETCH(QByteArray, text);
        const QString file = WriteRaw(text);
        AppSettings s = Scrambled();
        QCOMPARE(Joined(peekar::LoadSettings(s, file)), std::string());
        // The prefilled value is 77 and the default is 0, so a 1 shows that the key after the junk
        // was read from the file.
        QCOMPARE(s.FitToPicture, 1);
        s.VLeft = 17;
        QVERIFY(peekar::SaveSettings(s, file));
        AppSettings back = Scrambled();
        QCOMPARE(Joined(peekar::LoadSettings(back, file)), std::string());
        QCOMPARE(back.VLeft, 17);
        QCOMPARE(back.FitToPicture, 1);
        // Compared with what the first load gave, not with 42: what counts for this key is that
        // the save and the second load do not change it.
        QCOMPARE(back.VTop, s.VTop);
    }

    // A real write failure is still reported, whatever the old file held.
    void writeFailureIsReported_data() {
        QTest::addColumn<QByteArray>("old");
        QTest::newRow("clean old file") << QByteArray("[WinPos]\nVTop=1\n");
        QTest::newRow("old file with a line without =") << QByteArray("[WinPos]\nVTop=1\nno equals\n");
        QTest::newRow("no old file") << QByteArray();
    }
    void writeFailureIsReported() {
        QFETCH(QByteArray, old);
        // The settings folder's place is taken by a file: nothing can be written there.
        const QString blocker = WriteRaw("not a folder");
        const QString file = blocker + QStringLiteral("/peekar.ini");
        QVERIFY(!peekar::SaveSettings(AppSettings{}, file));
        // An empty text stands for "no old file", so that row is done once the blocked folder has
        // been tried.
        if (old.isEmpty()) return;
        // Under a file-size limit the new contents cannot be written.
        const QString existing = WriteRaw(old);
        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        // Less than the two section names and their keys need, so the save cannot finish. Nothing
        // but the save runs between lowering and restoring the limit.
        tiny.rlim_cur = 16;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool written = peekar::SaveSettings(AppSettings{}, existing);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old file must survive byte for byte, including the line without an equals sign that
        // a successful save would have dropped.
        QCOMPARE(f.readAll(), old);
    }

    // A file that cannot be settings is kept as <file>.bad and the defaults
    // are used; the next save writes a fresh file.
    void unusableFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("why");
        QByteArray big = "[WinPos]\nVTop=5\n";
        // The semicolons make one long comment, so the text would be valid settings; its size
        // alone rules it out. The 16 bytes before it and 1048576 semicolons make 1048592, just
        // over 1 MB.
        big += QByteArray(1 << 20, ';');
        QTest::newRow("over 1 MB of text") << big << QStringLiteral("is larger than 1 MB");
        // The length is given because the zero bytes would otherwise end the array early: 16 bytes
        // of settings, three zeros and a line break make 20.
        QTest::newRow("zero bytes") << QByteArray("[WinPos]\nVTop=5\n\0\0\0\n", 20) << QStringLiteral("is not text");
        QTest::newRow("not UTF-8") << QByteArray("[WinPos]\nVTop=5\n\xff\xfe\x82\n") << QStringLiteral("is not text");
        // The first of the two last bytes announces a three-byte sequence. Each byte is fine so
        // far, so the check has to notice that the text ends too soon.
        QTest::newRow("cut UTF-8 sequence at the end") << QByteArray("[WinPos]\nVTop=5\n\xe5\x86")
                                                     << QStringLiteral("is not text");
        QTest::newRow("a folder") << QByteArray() << QStringLiteral("is not a regular file");
    }
    void unusableFileIsSetAside() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, why);
        QString file;
        // An empty contents column marks the row in which a folder takes the file's place.
        if (contents.isEmpty()) {
            file = NextFile();
            QVERIFY(QDir().mkdir(file));
        } else {
            file = WriteRaw(contents);
        }
        AppSettings s = Scrambled();
        const std::string notice = Joined(peekar::LoadSettings(s, file));
        // The text rows hold VTop=5, a readable setting, yet none of an unusable file may be used.
        Compare(s, kDefaults);
        QVERIFY2(notice.find(why.toStdString()) != std::string::npos, notice.c_str());
        QVERIFY2(notice.find(Native(file + QStringLiteral(".bad"))) != std::string::npos, notice.c_str());
        // A single notice carries both the reason and the new name.
        QVERIFY(notice.find('\n') == std::string::npos);
        // The file is moved away, not copied, which leaves the name free for the next save.
        QVERIFY(!QFileInfo::exists(file));
        if (contents.isEmpty()) {
            QVERIFY(QFileInfo(file + QStringLiteral(".bad")).isDir());
        } else {
            QFile bad(file + QStringLiteral(".bad"));
            QVERIFY(bad.open(QIODevice::ReadOnly));
            QCOMPARE(bad.readAll(), contents);
        }
        s.VTop = 9;
        QVERIFY(peekar::SaveSettings(s, file));
        AppSettings back = Scrambled();
        QCOMPARE(Joined(peekar::LoadSettings(back, file)), std::string());
        QCOMPARE(back.VTop, 9);
        // The fresh file takes the original name and leaves the copy set aside in place.
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".bad")));
    }

    void earlierBadFilesAreNeverReplaced() {
        // The zero byte at the start makes this unusable as text; the length of 5 counts it
        // together with "junk".
        const QByteArray junk("\0junk", 5);
        const QString file = WriteRaw(junk);
        // The first name has no number and the next one is .bad.2, so with both taken the file has
        // to become .bad.3.
        for (const QString& suffix : {QStringLiteral(".bad"), QStringLiteral(".bad.2")}) {
            QFile earlier(file + suffix);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier " + suffix.toLatin1());
        }
        AppSettings s;
        const std::string notice = Joined(peekar::LoadSettings(s, file));
        QVERIFY2(notice.find(Native(file + QStringLiteral(".bad.3"))) != std::string::npos, notice.c_str());
        for (const QString& suffix : {QStringLiteral(".bad"), QStringLiteral(".bad.2")}) {
            QFile earlier(file + suffix);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), "earlier " + suffix.toLatin1());
        }
        QFile third(file + QStringLiteral(".bad.3"));
        QVERIFY(third.open(QIODevice::ReadOnly));
        QCOMPARE(third.readAll(), junk);
    }

    // A file that went bad while the program ran is set aside, not overwritten.
    void saveSetsAsideAFileThatWentBad() {
        const QString file = NextFile();
        QVERIFY(peekar::SaveSettings(AppSettings{}, file));
        QFile f(file);
        // Opening for writing empties the good file first. The bytes put in its place are not
        // UTF-8.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xff\xff\xff");
        f.close();
        // Setting the bad file aside is part of a successful save and does not count as a failure.
        QVERIFY(peekar::SaveSettings(AppSettings{}, file));
        QFile bad(file + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), QByteArray("\xff\xff\xff"));
    }

    void aLinkedSettingsFileStaysALink() {
        const QString real = NextFile();
        QVERIFY(peekar::SaveSettings(AppSettings{}, real));
        const QString link = NextFile();
        QVERIFY(QFile::link(real, link));
        AppSettings s;
        s.VTop = 321;
        QVERIFY(peekar::SaveSettings(s, link));
        // A save that puts a new file under the given name would replace the link itself; it has
        // to write to the link's target.
        QVERIFY(QFileInfo(link).isSymLink());
        AppSettings back;
        // Loaded through the real name, which shows that the new value reached the target.
        peekar::LoadSettings(back, real);
        QCOMPARE(back.VTop, 321);
    }

    // A folder whose name is not UTF-8 (Shift_JIS bytes 0x82 0xA0) comes
    // back with its bytes, and not as the folder named with U+FFFD in their
    // place; a UTF-8 path is still stored as plain text.
    void lastAccessPathKeepsItsBytes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("stored");
        // The name cannot be written as text, so it is stored percent-encoded, its blank included
        // (%20). The UTF-8 row keeps its blank as it is.
        QTest::newRow("Shift_JIS bytes") << QByteArray("\x82\xA0 dir") << QByteArray("%82%A0%20dir");
        QTest::newRow("UTF-8 text") << QByteArray("\xE5\x86\x99 dir") << QByteArray("\xE5\x86\x99 dir");
    }
    void lastAccessPathKeepsItsBytes() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, stored);
        // A new parent for each row keeps the folders of the two rows apart.
        const std::string parent = Native(m_dir.path()) + "/raw" + std::to_string(++m_fileNo);
        const std::string folder = parent + "/" + name.toStdString();
        // The folder that a lossy conversion would name: each of the two bytes becomes one U+FFFD.
        // It exists on purpose, because otherwise the folder check would turn the wrong path into
        // an empty one and hide what went wrong.
        const std::string twin = parent + "/\xEF\xBF\xBD\xEF\xBF\xBD dir";
        QVERIFY(std::filesystem::create_directories(folder));
        QVERIFY(std::filesystem::create_directories(twin));
        AppSettings s;
        s.LastAccessPath = folder;
        const QString file = NextFile();
        QVERIFY(peekar::SaveSettings(s, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains(stored), text.constData());
        // The file as a whole must stay valid UTF-8, since the next load would set it aside as
        // "not text" otherwise. The decoder works when its result is turned into a string, so the
        // error flag is read after that.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(text));
        QVERIFY(!utf8.hasError());
        AppSettings back = Scrambled();
        peekar::LoadSettings(back, file);
        QCOMPARE(back.LastAccessPath, folder);
    }

    void settingsFileLivesInTheUserConfigFolder() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        const QString path = peekar::SettingsFilePath();
        // Restored before the comparison, because a failing comparison returns from the slot.
        qputenv("XDG_CONFIG_HOME", saved);
        // The file name expected here is the test program's, not peekar.ini, so the program's name
        // decides it and a test run does not touch the settings of the real program.
        QCOMPARE(path, m_dir.path() + QStringLiteral("/TOBELU Soft/gui_app_settings_test.ini"));
    }
};

QTEST_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
