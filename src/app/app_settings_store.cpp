#include "app/app_settings_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <limits>

#include <sys/stat.h>

#include "app/native_path.h"

namespace peekar {

namespace {

// One stored integer key: its section, name and field.
struct IntKey {
    const char* section;
    const char* name;
    int AppSettings::*field;
};

// The table's order; LastAccessPath ("Option") follows the last of these.
constexpr IntKey kIntKeys[] = {
    {"WinPos", "VTop", &AppSettings::VTop},
    {"WinPos", "VBottom", &AppSettings::VBottom},
    {"WinPos", "VLeft", &AppSettings::VLeft},
    {"WinPos", "VRight", &AppSettings::VRight},
    {"WinPos", "CTop", &AppSettings::CTop},
    {"WinPos", "CLeft", &AppSettings::CLeft},
    {"WinPos", "TopMost", &AppSettings::TopMost},
    {"Option", "MainListFullPath", &AppSettings::MainListFullPath},
    {"Option", "FitToPicture", &AppSettings::FitToPicture},
    {"Option", "AutoScroll", &AppSettings::AutoScroll},
    {"Option", "UseDustBox", &AppSettings::UseDustBox},
    {"Option", "ReduceColor", &AppSettings::ReduceColor},
};
constexpr const char* kPathKey = "Option/LastAccessPath";

QString Key(const IntKey& k) { return QString::fromLatin1(k.section) + u'/' + QString::fromLatin1(k.name); }

// A stored 32-bit integer, or the default when absent or not one.
int ReadInt(const QSettings& store, const QString& key, int fallback) {
    const QVariant v = store.value(key);
    bool ok = false;
    qlonglong n = 0;
    switch (v.typeId()) {
    case QMetaType::QString: n = v.toString().trimmed().toLongLong(&ok); break;
    // Values set earlier in this run come back with the type they were set with.
    case QMetaType::Int:
    case QMetaType::LongLong: n = v.toLongLong(&ok); break;
    default: return fallback;
    }
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(n);
}

std::string ReadString(const QSettings& store, const QString& key, const std::string& fallback) {
    const QVariant v = store.value(key);
    if (v.typeId() != QMetaType::QString) return fallback;
    return ToNativePath(v.toString());
}

}  // namespace

QString SettingsFilePath() {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/TOBELU Soft/") + (program.isEmpty() ? QStringLiteral("peekar") : program) +
           QStringLiteral(".ini");
}

bool FolderExists(const std::string& path) {
    if (path == "/") return true;
    if (path.empty() || path.front() != '/') return false;
    std::string folder = path;
    if (folder.back() == '/') folder.pop_back();
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void LoadSettings(AppSettings& settings, const QString& file) {
    const AppSettings defaults;
    const QSettings store(file, QSettings::IniFormat);
    for (const IntKey& k : kIntKeys) settings.*k.field = ReadInt(store, Key(k), defaults.*k.field);
    settings.LastAccessPath = ReadString(store, QString::fromLatin1(kPathKey), defaults.LastAccessPath);
    // Paths keep their case here; only a folder that still exists is kept.
    if (!settings.LastAccessPath.empty() && !FolderExists(settings.LastAccessPath)) settings.LastAccessPath.clear();
}

bool SaveSettings(const AppSettings& settings, const QString& file) {
    QSettings store(file, QSettings::IniFormat);
    // Replace the file through a temporary file and a rename, never in place.
    store.setAtomicSyncRequired(true);
    for (const IntKey& k : kIntKeys) store.setValue(Key(k), settings.*k.field);
    store.setValue(QString::fromLatin1(kPathKey), FromNativePath(settings.LastAccessPath));
    store.sync();
    return store.status() == QSettings::NoError;
}

}  // namespace peekar
