// Paths and file names are kept as the file system's bytes (std::string);
// these turn them into Qt strings and back, in Qt's file name encoding
// (UTF-8). A name that is not valid UTF-8 does not survive the trip. So a
// Qt string made from a path is for the screen only; files are addressed,
// copied and stored by their bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace peekar {

// The text to show for a path or name. Valid UTF-8 is shown as it is. Names
// from old Japanese discs and archives are often Shift_JIS (CP932): a path
// that is not UTF-8 but reads cleanly as CP932 is shown decoded from it.
// Anything else shows U+FFFD for each byte that is not UTF-8.
QString FromNativePath(std::string_view path);

inline std::string ToNativePath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// True when the bytes come back unchanged from FromNativePath and
// ToNativePath, that is, when they are valid UTF-8.
inline bool SurvivesQString(std::string_view path) {
    const QByteArray bytes = QByteArray::fromRawData(path.data(), static_cast<qsizetype>(path.size()));
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace peekar
