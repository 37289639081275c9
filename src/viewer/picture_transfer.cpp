/*
 * Builds what a copy or drag offers from a packed DIB, a text block and a drop-file block.
 * MakeTransferData offers the DIB in two independent ways, decoded to a QImage and wrapped
 * unchanged as BMP file bytes, so one can be present when the other cannot be made. MakeIconDib
 * produces such a DIB from a file's icon.
 */
#include "viewer/picture_transfer.h"

#include <QByteArray>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "codecs/byte_reader.h"
#include "transfer/clipboard_drag.h"
#include "codecs/dib_raster.h"
#include "files/icon_extract.h"
#include "codecs/raster.h"

namespace peekar {

namespace {

QImage ImageFromDib(const PackedDib& dib) {
    Raster raster;
    if (dib.empty() || !RasterisePackedDib(ByteSpan(dib.bytes.data(), dib.bytes.size()), raster))
        return {};
    // A QImage built on outside memory only refers to it, and `raster` dies on return; copy()
    // gives the image its own pixels.
    return QImage(reinterpret_cast<const uchar*>(raster.pixels.data()), raster.width, raster.height,
                  raster.width * 4, QImage::Format_RGB32)
        .copy();
}

}  // namespace

PackedDib MakeIconDib(const std::string& path, int iconIndex, std::uint32_t colour) {
    constexpr int kSide = 32;  // always 32 x 32, whatever the icon size
    Raster picture;
    picture.width = kSide;
    picture.height = kSide;
    picture.pixels.assign(static_cast<std::size_t>(kSide) * kSide, 0xFF000000u | (colour & 0xFFFFFFu));
    if (IconPtr icon = ExtractIcon(path, iconIndex)) DrawIcon(picture, 0, 0, *icon);

    // 32 bits per pixel, no colour table, bottom-up rows.
    BitmapInfoHeader header;
    header.biWidth = kSide;
    header.biHeight = kSide;
    header.biBitCount = 32;
    header.biSizeImage = kSide * kSide * 4;
    PackedDib dib;
    // The 40-byte header and 32 x 32 x 4 = 4096 bytes of pixels, 4136 in all.
    dib.bytes.resize(40 + header.biSizeImage);
    header.Write(dib.bytes.data());
    std::uint8_t* out = dib.bytes.data() + 40;
    // The last picture row is written first, as bottom-up rows require. The mask leaves each
    // pixel's fourth byte 0.
    for (int row = kSide - 1; row >= 0; --row) {
        for (int x = 0; x < kSide; ++x) {
            PutLe32(out, picture.at(x, row) & 0xFFFFFFu);
            out += 4;
        }
    }
    return dib;
}

std::optional<ByteBlock> BmpFileBytes(const PackedDib& dib) {
    const std::optional<std::size_t> offset =
        PackedDibPixelOffset(ByteSpan(dib.bytes.data(), dib.bytes.size()));
    if (dib.empty() || !offset) return std::nullopt;
    ByteBlock file(14 + dib.bytes.size());
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(&file[2], static_cast<std::uint32_t>(file.size()));
    // The offset inside the block moves by the 14-byte file header: pixels at 40 in the DIB are at
    // 54 in the file.
    PutLe32(&file[10], static_cast<std::uint32_t>(14 + *offset));
    std::memcpy(file.data() + 14, dib.bytes.data(), dib.bytes.size());
    return file;
}

QMimeData* MakeTransferData(const std::optional<ByteBlock>& text, const PackedDib& dib,
                            const std::optional<ByteBlock>& dropFiles) {
    // Created without a parent, so the caller owns it until handing it on.
    auto* data = new QMimeData;
    if (dropFiles) {
        const std::vector<std::string> names = DropFileNames(ByteSpan(dropFiles->data(), dropFiles->size()));
        if (!names.empty()) SetUriList(*data, names);
    }
    if (!dib.empty()) {
        const QImage image = ImageFromDib(dib);
        if (!image.isNull()) data->setImageData(image);
        if (const std::optional<ByteBlock> bmp = BmpFileBytes(dib)) {
            data->setData(QStringLiteral("image/bmp"),
                          QByteArray(reinterpret_cast<const char*>(bmp->data()),
                                     static_cast<qsizetype>(bmp->size())));
        }
    }
    // The test for empty also keeps size() - 1 from wrapping round; a block of just the zero byte
    // gives empty text.
    if (text && !text->empty()) {
        // The text block ends with its zero byte, which text/plain does not carry.
        SetPlainText(*data, std::string_view(reinterpret_cast<const char*>(text->data()), text->size() - 1));
    }
    return data;
}

}  // namespace peekar
