// Small picture files the viewer tests write at test time: one-colour icons,
// four-frame animated cursors, 24-bit BMPs and GIFs with several frames.
// Each writer produces the plainest valid form of its format.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace viewer_fixtures {

inline void Put16(QByteArray& b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void Put32(QByteArray& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline bool WriteFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes) == bytes.size();
}

// An .ico file of one 32 x 32 24-bit image of one colour (0xRRGGBB), AND mask clear.
inline QByteArray IcoBytes(std::uint32_t rgb) {
    QByteArray image;
    Put32(image, 40);
    Put32(image, 32);
    Put32(image, 64);  // XOR and AND halves
    Put16(image, 1);
    Put16(image, 24);
    Put32(image, 0);
    Put32(image, 32 * 32 * 3 + 32 * 4);
    for (int i = 0; i < 4; ++i) Put32(image, 0);
    for (int i = 0; i < 32 * 32; ++i) {
        image.append(char(rgb & 0xFF));
        image.append(char((rgb >> 8) & 0xFF));
        image.append(char((rgb >> 16) & 0xFF));
    }
    image.append(QByteArray(32 * 4, '\0'));

    QByteArray file;
    Put16(file, 0);
    Put16(file, 1);  // icon
    Put16(file, 1);  // one image
    file.append(char(32));
    file.append(char(32));
    file.append(char(0));
    file.append(char(0));
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, static_cast<std::uint32_t>(image.size()));
    Put32(file, 6 + 16);
    file.append(image);
    return file;
}

inline bool WriteIco(const std::string& path, std::uint32_t rgb) {
    return WriteFile(path, IcoBytes(rgb));
}

inline void PutChunk(QByteArray& b, const char* id, const QByteArray& data) {
    b.append(id, 4);
    Put32(b, static_cast<std::uint32_t>(data.size()));
    b.append(data);
    if (data.size() % 2) b.append(char(0));
}

// An .ani file whose frames are one-colour icons, shown in file order.
inline bool WriteAni(const std::string& path, const std::vector<std::uint32_t>& colours) {
    QByteArray header;
    Put32(header, 36);
    Put32(header, static_cast<std::uint32_t>(colours.size()));  // frames
    Put32(header, static_cast<std::uint32_t>(colours.size()));  // steps
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 10);  // jiffies per step
    Put32(header, 1);   // frames are icon files
    QByteArray frames("fram");
    for (std::uint32_t c : colours) PutChunk(frames, "icon", IcoBytes(c));
    QByteArray body("ACON");
    PutChunk(body, "anih", header);
    PutChunk(body, "LIST", frames);
    QByteArray file;
    PutChunk(file, "RIFF", body);
    return WriteFile(path, file);
}

// A bottom-up 24-bit BMP; pixel(x, y) gives 0xRRGGBB with y = 0 the top row.
inline bool WriteBmp(const std::string& path, int width, int height,
                     const std::function<std::uint32_t(int, int)>& pixel) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    QByteArray file("BM");
    Put32(file, static_cast<std::uint32_t>(54 + rowBytes * height));
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);
    Put16(file, 24);
    for (int i = 0; i < 6; ++i) Put32(file, 0);
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixel(x, y);
            row.append(char(rgb & 0xFF));
            row.append(char((rgb >> 8) & 0xFF));
            row.append(char((rgb >> 16) & 0xFF));
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        file.append(row);
    }
    return WriteFile(path, file);
}

struct GifFrame {
    int left, top, width, height;
    int colourIndex;  // into the four-colour table: 0 red, 1 green, 2 blue, 3 black
    int delay;        // hundredths of a second
    int disposal = 0;
    int transparentIndex = -1;  // -1: no transparent colour
    // When not empty: the frame's first indexes in reading order, instead
    // of colourIndex everywhere.
    std::vector<int> pixels = {};
};

// A GIF89a with a global table of four colours and one image per frame,
// each after its graphic control extension. The LZW data restarts with a
// clear code every two pixels, so every code stays 3 bits wide.
inline bool WriteGif(const std::string& path, int width, int height,
                     const std::vector<GifFrame>& frames) {
    QByteArray file("GIF89a");
    Put16(file, static_cast<unsigned>(width));
    Put16(file, static_cast<unsigned>(height));
    file.append(char(0xF1));  // global table of 4 entries
    file.append(char(0));
    file.append(char(0));
    const unsigned char table[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    file.append(reinterpret_cast<const char*>(table), 12);
    for (const GifFrame& f : frames) {
        file.append("\x21\xF9\x04", 3);
        file.append(char((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)));
        Put16(file, static_cast<unsigned>(f.delay));
        file.append(char(f.transparentIndex >= 0 ? f.transparentIndex : 0));
        file.append(char(0));
        file.append(char(0x2C));
        Put16(file, static_cast<unsigned>(f.left));
        Put16(file, static_cast<unsigned>(f.top));
        Put16(file, static_cast<unsigned>(f.width));
        Put16(file, static_cast<unsigned>(f.height));
        file.append(char(0));
        file.append(char(2));  // minimum code size
        std::vector<int> codes;
        // Given pixels may be fewer than the frame holds: the rest stay 0.
        const std::size_t pixels =
            f.pixels.empty() ? std::size_t(f.width) * std::size_t(f.height) : f.pixels.size();
        for (std::size_t i = 0; i < pixels; ++i) {
            if (i % 2 == 0) codes.push_back(4);  // clear
            codes.push_back(f.pixels.empty() ? f.colourIndex : f.pixels[i]);
        }
        codes.push_back(5);  // end
        QByteArray data;
        std::uint32_t bits = 0;
        int count = 0;
        for (int code : codes) {
            bits |= static_cast<std::uint32_t>(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0) data.append(char(bits & 0xFF));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            file.append(char(block.size()));
            file.append(block);
        }
        file.append(char(0));
    }
    file.append(char(0x3B));
    return WriteFile(path, file);
}

}  // namespace viewer_fixtures
