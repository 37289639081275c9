#include "model/native_path.h"

#include <iconv.h>

#include <cerrno>

namespace peekar {
namespace {

// The bytes as CP932, or a null string when they are not CP932 text (an
// invalid or cut sequence, or a byte CP932 leaves unassigned).
QString DecodeCp932(std::string_view bytes) {
    const iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // One CP932 byte never takes more than three UTF-8 bytes.
    QByteArray out(static_cast<qsizetype>(bytes.size() * 3 + 4), '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &outLeft);
    const bool whole = done != static_cast<std::size_t>(-1) &&
                       ::iconv(cd, nullptr, nullptr, &to, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    if (!whole || inLeft != 0) return {};
    out.truncate(static_cast<qsizetype>(to - out.constData()));
    return QString::fromUtf8(out);
}

}  // namespace

QString FromNativePath(std::string_view path) {
    if (SurvivesQString(path)) return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    // Name by name: a folder named in UTF-8 may hold a file named in CP932.
    QString text;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
        QString shown;
        if (!SurvivesQString(name)) shown = DecodeCp932(name);
        text += shown.isNull() ? QFile::decodeName(bytes) : shown;
        if (slash == std::string_view::npos) break;
        text += u'/';
        start = slash + 1;
    }
    return text;
}

}  // namespace peekar
