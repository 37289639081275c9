/*
 * Finds an icon for a file name from its extension alone: the MIME type gives icon names, the
 * desktop theme gives the icon, and a PNG rendered from it is kept in the user's cache folder.
 * LookupDefaultIcon then sends that PNG's path with index 0 through ParseDefaultIconValue, which
 * splits "file,index" text. The caller's iconFile and iconIndex are written only on success.
 */
#include "app/default_icon.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <cctype>
#include <climits>

#include "app/native_path.h"
#include "app/path_helpers.h"
#include "platform/file_replace.h"

namespace peekar {

namespace {

constexpr int kIconSize = 32;

QString IconCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/TOBELU Soft/peekar/icons");
}

// "%d" over the text: leading blanks, a sign, digits; 0 when no digits.
int ParseIndex(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Stops long before n can overflow, yet lets 2147483648 through so that "-2147483648"
        // keeps its value; "99999999999" stops after ten digits and is clamped to INT_MAX below.
        if (n > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// Renders the icon to <cache>/<mime name>.png once; the path, or empty.
QString CachedIconFile(const QIcon& icon, const QString& mimeName) {
    // "image/png" becomes "image-png", so the name makes one file and not a subfolder.
    QString base = mimeName;
    base.replace(u'/', u'-');
    const QString path = IconCacheFolder() + u'/' + base + QStringLiteral(".png");
    // A file from an earlier call is returned as it is, so a change of icon theme does not show
    // while it exists.
    if (QFileInfo(path).isFile()) return path;
    const QImage image = icon.pixmap(kIconSize, kIconSize).toImage();
    if (image.isNull()) return {};
    // The pixmap can come back in another size than the one asked for; keeping the aspect ratio
    // can leave one side under 32.
    const QImage sized = image.size() == QSize(kIconSize, kIconSize)
                             ? image
                             : image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !sized.save(&buffer, "PNG") || !QDir().mkpath(IconCacheFolder()))
        return {};
    const ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()));
    if (!ReplaceFile(QFile::encodeName(path).toStdString(), {bytes})) return {};
    return path;
}

}  // namespace

bool ParseDefaultIconValue(std::string_view value, std::string& iconFile, int& iconIndex) {
    if (value == "%1") return false;
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) return false;
    iconFile.assign(value.substr(0, comma));
    iconIndex = ParseIndex(value.substr(comma + 1));
    return true;
}

bool LookupDefaultIcon(const std::string& fileName, std::string& iconFile, int& iconIndex) {
    const std::string extension = PathExtension(fileName);
    if (extension.empty()) return false;
    const QMimeDatabase db;
    // The made-up name and MatchExtension keep the lookup off the disk file, so fileName need not
    // exist.
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + QString::fromUtf8(extension),
                                              QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return false;
    QString path;
    // The type's own icon is tried before the generic one; whichever is found is cached under the
    // type's name.
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
        path = CachedIconFile(QIcon::fromTheme(name), type.name());
        if (!path.isEmpty()) break;
    }
    if (path.isEmpty()) return false;
    // The answer takes the same path as a registered "file,index" value.
    return ParseDefaultIconValue(ToNativePath(path) + ",0", iconFile, iconIndex);
}

}  // namespace peekar
