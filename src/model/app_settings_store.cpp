#include "model/app_settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "model/file_uri.h"
#include "model/native_path.h"
#include "platform/file_bytes.h"
#include "platform/file_replace.h"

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
    {"Option", "ExifOrientation", &AppSettings::ExifOrientation},
};
constexpr const char* kPathKey = "Option/LastAccessPath";

QString Key(const IntKey& k) { return QString::fromLatin1(k.section) + u'/' + QString::fromLatin1(k.name); }

// Whether the text is a whole number in decimal digits, of any size.
bool IsDecimalNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    return number.match(text).hasMatch();
}

// A stored 32-bit integer, or the default when absent or not one. A number
// past the 32-bit range adds a notice line that names the key and its value.
int ReadInt(const QSettings& store, const QString& key, int fallback, std::vector<std::string>& notices) {
    const QVariant v = store.value(key);
    bool ok = false;
    qlonglong n = 0;
    QString shown;
    switch (v.typeId()) {
    case QMetaType::QString:
        shown = v.toString().trimmed();
        n = shown.toLongLong(&ok);
        if (!ok && !IsDecimalNumber(shown)) return fallback;
        break;
    // Values set earlier in this run come back with the type they were set with.
    case QMetaType::Int:
    case QMetaType::LongLong:
        n = v.toLongLong(&ok);
        shown = QString::number(n);
        break;
    default: return fallback;
    }
    if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return static_cast<int>(n);
    // A number, but not one a window position or a switch can hold.
    constexpr qsizetype kShownDigits = 40;
    if (shown.size() > kShownDigits) shown = shown.left(kShownDigits) + QStringLiteral("...");
    notices.push_back("the setting " + key.toStdString() + "=" + shown.toStdString() +
                      " is out of range; the default " + std::to_string(fallback) + " is used");
    return fallback;
}

// A path is stored as its text when it is valid UTF-8, so that settings files
// stay plain text; any other path as a file URI with its bytes
// percent-encoded ("file:///cd/%82%A0"). A stored path always begins with
// '/', so a value beginning with "file:" can only be such a URI.
QString StoredPath(const std::string& path) {
    if (SurvivesQString(path)) return FromNativePath(path);
    return QString::fromLatin1(FileUriFromPath(path));
}

std::string ReadPath(const QSettings& store, const QString& key, const std::string& fallback) {
    const QVariant v = store.value(key);
    if (v.typeId() != QMetaType::QString) return fallback;
    const QString text = v.toString();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QByteArray uri = text.toUtf8();
        return PathFromFileUri(std::string_view(uri.constData(), static_cast<std::size_t>(uri.size())))
            .value_or(std::string());
    }
    return ToNativePath(text);
}

void SetDefaults(AppSettings& settings) {
    const AppSettings defaults;
    for (const IntKey& k : kIntKeys) settings.*k.field = defaults.*k.field;
    settings.LastAccessPath = defaults.LastAccessPath;
}

// Settings are a few hundred bytes; a bigger file is damage, not settings.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// Why the file at `name` cannot be read as a settings file; empty when it
// can, or when there is none. Text is UTF-8 without zero bytes.
std::string Unusable(const QByteArray& name) {
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    const FileBytes file = FileBytes::Read(name.toStdString(), kMaxSettingsBytes);
    if (file.status() == FileBytes::Status::TooLarge) return "is larger than 1 MB";
    if (!file.ok()) return "cannot be read";
    const QByteArrayView bytes(file.bytes().data(), static_cast<qsizetype>(file.size()));
    if (bytes.contains('\0')) return "is not text";
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (utf8.hasError()) return "is not text";
    return {};
}

// Renames the file to <name>.bad, or to <name>.bad.2, .bad.3 ... when that
// name is taken, so that no file set aside earlier is ever replaced. The
// new name, or empty when the file could not be renamed.
QByteArray SetAside(const QByteArray& name) {
    for (int n = 1; n <= 1000; ++n) {
        QByteArray target = name + ".bad";
        if (n > 1) target += '.' + QByteArray::number(n);
        if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // A file system that cannot refuse to replace: look first.
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0) continue;
        return ::rename(name.constData(), target.constData()) == 0 ? target : QByteArray();
    }
    return {};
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

std::vector<std::string> LoadSettings(AppSettings& settings, const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    if (const std::string why = Unusable(name); !why.empty()) {
        SetDefaults(settings);
        const QByteArray aside = SetAside(name);
        return {"the settings file " + name.toStdString() + " " + why +
                (aside.isEmpty() ? "; it could not be set aside" : "; it was set aside as " + aside.toStdString()) +
                ", and the defaults are used"};
    }
    std::vector<std::string> notices;
    const AppSettings defaults;
    const QSettings store(file, QSettings::IniFormat);
    for (const IntKey& k : kIntKeys) settings.*k.field = ReadInt(store, Key(k), defaults.*k.field, notices);
    settings.LastAccessPath = ReadPath(store, QString::fromLatin1(kPathKey), defaults.LastAccessPath);
    // Paths keep their case here; only a folder that still exists is kept.
    if (!settings.LastAccessPath.empty() && !FolderExists(settings.LastAccessPath)) settings.LastAccessPath.clear();
    for (std::string& notice : notices) notice += " (" + name.toStdString() + ")";
    return notices;
}

bool SaveSettings(const AppSettings& settings, const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    // A file that cannot be read as settings is set aside, never overwritten.
    if (!Unusable(name).empty() && SetAside(name).isEmpty()) return false;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) return false;

    // The new contents are made in a file of their own, so that what the INI
    // writer reports is about this write only (it also reports lines of the
    // old file it could not read, which are simply not carried over), then
    // replace the file atomically: a failed write leaves the old file whole.
    QTemporaryFile made(file + QStringLiteral(".XXXXXX"));
    if (!made.open()) return false;
    made.close();
    {
        const QSettings old(file, QSettings::IniFormat);
        QSettings out(made.fileName(), QSettings::IniFormat);
        // Keys this version does not know are kept.
        // A line without a name ("=value") is no setting: it is dropped
        // (asking the store for an empty name only makes it complain).
        for (const QString& key : old.allKeys()) {
            if (key.isEmpty() || key.endsWith(u'/')) continue;
            out.setValue(key, old.value(key));
        }
        for (const IntKey& k : kIntKeys) out.setValue(Key(k), settings.*k.field);
        out.setValue(QString::fromLatin1(kPathKey), StoredPath(settings.LastAccessPath));
        out.sync();
        if (out.status() != QSettings::NoError) return false;
    }
    // Read by name: the writer replaced the file the temporary one opened.
    QFile written(made.fileName());
    if (!written.open(QIODevice::ReadOnly)) return false;
    const QByteArray contents = written.readAll();
    if (written.error() != QFileDevice::NoError) return false;
    written.close();
    // Written in place of the file, or of what a symbolic link there points at.
    return ReplaceFile(name.toStdString(),
                       {ByteSpan(reinterpret_cast<const std::uint8_t*>(contents.constData()),
                                 static_cast<std::size_t>(contents.size()))});
}

}  // namespace peekar
