// Paths and file names are kept as the file system's bytes (std::string);
// these turn them into Qt strings and back, in Qt's file name encoding
// (UTF-8). A name that is not valid UTF-8 does not survive the trip: each
// bad byte becomes U+FFFD. So a Qt string made from a path is for the
// screen only; files are addressed, copied and stored by their bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace peekar {

inline QString FromNativePath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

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
