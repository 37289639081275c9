// Settings storage: defaults, round trip, the LastAccessPath check, values of
// the wrong type, and a write that cannot complete leaving the old file.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "app/app_settings_store.h"

using peekar::AppSettings;

namespace {

struct Expected {
    int VTop, VBottom, VLeft, VRight, CTop, CLeft, TopMost;
    int MainListFullPath, FitToPicture, AutoScroll, UseDustBox, ReduceColor;
    std::string LastAccessPath;
};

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
}

const Expected kDefaults = {0, 0, 0, 0, -1, -1, 1, 1, 0, 1, 1, 1, ""};

AppSettings Scrambled() {
    AppSettings s;
    s.VTop = s.VBottom = s.VLeft = s.VRight = s.CTop = s.CLeft = s.TopMost = 77;
    s.MainListFullPath = s.FitToPicture = s.AutoScroll = s.UseDustBox = s.ReduceColor = 77;
    s.LastAccessPath = "/stale";
    return s;
}

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

class AppSettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_fileNo = 0;

    // A fresh file name per case: the INI reader caches files by name.
    QString NextFile() { return m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_fileNo)); }
    QString WriteRaw(const QByteArray& text) {
        const QString path = NextFile();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(text);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void firstRunGivesEveryDefault() {
        AppSettings s = Scrambled();
        peekar::LoadSettings(s, m_dir.filePath(QStringLiteral("missing/peekar.ini")));
        Compare(s, kDefaults);
    }

    void everyKeyRoundTrips() {
        // A folder name with spaces, a comma, mixed case and Japanese.
        const QString folder = m_dir.filePath(QStringLiteral("Photos, 2024/写真 ABC"));
        QVERIFY(QDir().mkpath(folder));
        AppSettings s;
        s.VTop = 11, s.VBottom = 622, s.VLeft = -33, s.VRight = 2147483647;
        s.CTop = -2147483647 - 1, s.CLeft = 5, s.TopMost = 0;
        s.MainListFullPath = 0, s.FitToPicture = 1, s.AutoScroll = 0, s.UseDustBox = 0, s.ReduceColor = 0;
        s.LastAccessPath = Native(folder);
        const QString file = NextFile();
        QVERIFY(peekar::SaveSettings(s, file));
        AppSettings back = Scrambled();
        peekar::LoadSettings(back, file);
        Compare(back, {11, 622, -33, 2147483647, -2147483647 - 1, 5, 0, 0, 1, 0, 0, 0, Native(folder)});
    }

    void savedFileHasBothSectionsAndEveryKey() {
        const QString file = m_dir.filePath(QStringLiteral("new/folder/peekar.ini"));
        QVERIFY(peekar::SaveSettings(AppSettings{}, file));
        QSettings raw(file, QSettings::IniFormat);
        QCOMPARE(raw.childGroups(), (QStringList{"Option", "WinPos"}));
        raw.beginGroup(QStringLiteral("WinPos"));
        QCOMPARE(raw.childKeys().size(), 7);
        for (const char* k : {"VTop", "VBottom", "VLeft", "VRight", "CTop", "CLeft", "TopMost"})
            QVERIFY2(raw.contains(QLatin1String(k)), k);
        raw.endGroup();
        raw.beginGroup(QStringLiteral("Option"));
        QCOMPARE(raw.childKeys().size(), 6);
        for (const char* k : {"MainListFullPath", "FitToPicture", "AutoScroll", "UseDustBox", "ReduceColor",
                              "LastAccessPath"})
            QVERIFY2(raw.contains(QLatin1String(k)), k);
        QCOMPARE(raw.value(QStringLiteral("CTop"), 0).toInt(), 0);  // groups kept apart
    }

    void lastAccessPathIsCheckedOnLoad_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        const QString folder = m_dir.filePath(QStringLiteral("MixedCase Folder"));
        const QString file = m_dir.filePath(QStringLiteral("plain.txt"));
        QDir().mkpath(folder);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QTest::newRow("folder keeps its case") << folder << folder;
        QTest::newRow("trailing separator kept") << folder + u'/' << folder + u'/';
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("a file") << file << QString();
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("gone")) << QString();
        QTest::newRow("other case of a folder") << folder.toUpper() << QString();
        QTest::newRow("relative") << QStringLiteral("tmp") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void lastAccessPathIsCheckedOnLoad() {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        const QString file = NextFile();
        {
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(QStringLiteral("Option/LastAccessPath"), stored);
        }
        AppSettings s = Scrambled();
        peekar::LoadSettings(s, file);
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(s.LastAccessPath)), loaded);
    }

    void wrongTypesGiveDefaults() {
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
        Compare(s, {0, 0, -5, 0, -1, -1, 1, 1, 1, 0, 1, 2, ""});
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
        QVERIFY(before.contains("1234"));

        // Let no file grow past 16 bytes: the new contents cannot be written.
        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 16;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        AppSettings next;
        next.VTop = 5678;
        next.LastAccessPath = "/";
        const bool saved1 = peekar::SaveSettings(next, file);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // No half-written temporary file is left beside it.
        const QStringList left = QDir(m_dir.path()).entryList({QFileInfo(file).fileName() + u'*'}, QDir::Files);
        QCOMPARE(left, QStringList{QFileInfo(file).fileName()});
    }

    void settingsFileLivesInTheUserConfigFolder() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        const QString path = peekar::SettingsFilePath();
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(path, m_dir.path() + QStringLiteral("/TOBELU Soft/gui_app_settings_test.ini"));
    }
};

QTEST_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
