#include "viewer/image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "codecs/size_budget.h"
#include "platform/file_bytes.h"

namespace peekar {

namespace {

// Qt refuses to make an image over its own allocation limit (256 MB unless
// set); the picture budget is the limit here.
void AllowPictureBudget() {
    const std::uint64_t megabytes = PictureBudgetBytes() / (1024 * 1024) + 1;
    QImageReader::setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(megabytes, INT_MAX)));
}

// The picture as the screen draws it: opaque 0xFFRRGGBB pixels, a
// transparent picture laid over white.
QImage ScreenImage(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage screen(image.size(), QImage::Format_RGB32);
    if (screen.isNull()) return screen;
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.drawImage(0, 0, image);
    return screen;
}

bool CopyToRaster(const QImage& screen, Raster& bitmap) {
    if (!bitmap.Allocate(screen.width(), screen.height())) return false;
    const auto rowBytes = static_cast<std::size_t>(screen.width()) * 4;
    for (int y = 0; y < screen.height(); ++y) std::memcpy(bitmap.row(y), screen.constScanLine(y), rowBytes);
    return true;
}

bool OverBudget(QSize size) {
    return size.isValid() && !CheckedSize(static_cast<std::uint64_t>(size.width()),
                                          static_cast<std::uint64_t>(size.height()) * 4);
}

// Decodes `data` with the plugin of `format`, or the plugin that claims the
// content when `format` is empty.
PictureFault Decode(QByteArray& data, const QByteArray& format, QImage& image) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (OverBudget(reader.size())) return PictureFault::TooLarge;
    AllowPictureBudget();
    image = reader.read();
    if (image.isNull()) return OverBudget(reader.size()) ? PictureFault::TooLarge : PictureFault::Damaged;
    if (OverBudget(image.size())) return PictureFault::TooLarge;
    return PictureFault::None;
}

// The extension of the file's name in lower case ("tga"), empty when none.
QByteArray LowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return QByteArray::fromStdString(path.substr(dot + 1)).toLower();
}

}  // namespace

PictureFault ReadImageFile(const std::string& path, const DeviceContext&, int, StillPicture& out,
                           const DecodeCancelFlag* cancel) {
    out = StillPicture{};
    FileBytes file;
    try {
        file = FileBytes::Read(path, kFileBudgetBytes);
    } catch (const std::bad_alloc&) {
        return PictureFault::TooLarge;
    }
    switch (file.status()) {
        case FileBytes::Status::Ok: break;
        case FileBytes::Status::CannotOpen: return PictureFault::CannotRead;
        case FileBytes::Status::TooLarge:
        case FileBytes::Status::NoMemory: return PictureFault::TooLarge;
    }
    if (DecodeCancelled(cancel)) return PictureFault::Cancelled;
    const ByteSpan bytes = file.bytes();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return PictureFault::TooLarge;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    // The format is told by the file's content, whatever its name says; a
    // format without a signature of its own (TGA) is read as its name says
    // when no plugin took the content.
    QImage image;
    PictureFault fault = Decode(data, {}, image);
    if (fault == PictureFault::Damaged) {
        const QByteArray named = LowerExtension(path);
        if (!named.isEmpty() && QImageReader::supportedImageFormats().contains(named))
            fault = Decode(data, named, image);
    }
    if (fault != PictureFault::None) return fault;
    if (DecodeCancelled(cancel)) return PictureFault::Cancelled;
    const QImage screen = ScreenImage(image);
    if (screen.isNull() || !CopyToRaster(screen, out.picture)) return PictureFault::TooLarge;
    out.palette = Palette{{}, true};
    return PictureFault::None;
}

}  // namespace peekar
