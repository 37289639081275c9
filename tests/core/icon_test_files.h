// Icon, cursor, animated cursor, PNG and 16-bit program files made in the
// icon tests: small builders whose every field is spelled out, so that a
// test can make the damaged or hostile file it needs.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "codecs/byte_reader.h"

namespace peekar::icon_test {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline Bytes Words(std::initializer_list<std::uint32_t> v) {
    Bytes b;
    for (std::uint32_t x : v) PutU32(b, x);
    return b;
}

// ---- PNG ----

inline std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG of 0xAARRGGBB pixels (top row first), written by libpng.
inline Bytes Png(int width, int height, const std::vector<std::uint32_t>& argb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), width * 4, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), width * 4, nullptr);
    out.resize(size);
    return out;
}

inline Bytes SolidPng(int width, int height, std::uint32_t argb) {
    return Png(width, height,
               std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
}

// The PNG's chunks up to and including the first IDAT: the picture data
// ends early, so decoding fails only after the pixel buffer was made and
// the data was inflated.
inline Bytes TruncatedAfterFirstIdat(const Bytes& png) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = (static_cast<std::uint32_t>(png[at]) << 24) |
                                     (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        const bool idat = std::memcmp(png.data() + at + 4, "IDAT", 4) == 0;
        at += 12 + length;
        if (idat) break;
    }
    return Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
}

// The same PNG with its header (IHDR) claiming another size.
inline Bytes ClaimingSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    const std::uint32_t crc = Crc32(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// A 4096 x 4096 PNG whose data stops after a few rows: decoding it makes a
// 64 MB buffer before it fails. Made from a small picture, so it is cheap.
inline Bytes HugeTruncatedPng() {
    return TruncatedAfterFirstIdat(ClaimingSize(SolidPng(4096, 8, 0xFF2040C0u), 4096, 4096));
}

// ---- DIB images as icon files hold them ----

// A 32-bit image (colour and AND mask, bottom row first) of 0xAARRGGBB pixels.
inline Bytes Dib32(int width, int height, const std::vector<std::uint32_t>& argb) {
    Bytes b = Words({40, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height)});
    PutU16(b, 1);
    PutU16(b, 32);
    for (int i = 0; i < 6; ++i) PutU32(b, 0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) PutU32(b, argb[static_cast<std::size_t>(y * width + x)]);
    const int maskStride = ((width + 31) / 32) * 4;
    b.insert(b.end(), static_cast<std::size_t>(maskStride * height), 0);
    return b;
}

// A 4-bit image: palette entry 1 is `rgb`, entry 2 white; `index` gives
// each pixel's entry and `mask` its AND bit (top row first).
inline Bytes Dib4(int width, int height, std::uint32_t rgb, const std::vector<int>& index,
                  const std::vector<int>& mask) {
    Bytes b = Words({40, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height)});
    PutU16(b, 1);
    PutU16(b, 4);
    for (int i = 0; i < 6; ++i) PutU32(b, 0);
    for (int i = 0; i < 16; ++i)
        PutU32(b, i == 1 ? rgb : i == 2 ? 0xFFFFFFu : 0u);
    const int stride = ((width * 4 + 31) / 32) * 4, maskStride = ((width + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(
                index[static_cast<std::size_t>(y * width + x)] << (x % 2 ? 0 : 4));
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<std::size_t>(y * width + x)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// ---- icon files ----

// The 6-byte header of an icon file or group, and the first 8 bytes of a
// directory entry (size, no palette, one plane, depth), which files and
// groups share.
inline void PutIconDirHeader(Bytes& b, std::size_t count) {
    PutU16(b, 0);
    PutU16(b, 1);
    PutU16(b, static_cast<std::uint32_t>(count));
}
inline void PutEntryHead(Bytes& b, int width, int height, int bits) {
    b.push_back(static_cast<std::uint8_t>(width % 256));
    b.push_back(static_cast<std::uint8_t>(height % 256));
    b.push_back(0);
    b.push_back(0);
    PutU16(b, 1);
    PutU16(b, static_cast<std::uint32_t>(bits));
}

// A directory entry: its image (index into the file's images), and what
// the entry says of it.
struct IcoEntry {
    int image = 0;
    int width = 32;
    int height = 32;
    int bits = 32;
};

// An .ico file: the images stored once each, in order, after a directory
// whose entries may share an image.
inline Bytes IcoFile(const std::vector<Bytes>& images, const std::vector<IcoEntry>& entries) {
    Bytes f;
    PutIconDirHeader(f, entries.size());
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const Bytes& i : images) {
        offsets.push_back(at);
        at += static_cast<std::uint32_t>(i.size());
    }
    for (const IcoEntry& e : entries) {
        PutEntryHead(f, e.width, e.height, e.bits);
        PutU32(f, static_cast<std::uint32_t>(images[static_cast<std::size_t>(e.image)].size()));
        PutU32(f, offsets[static_cast<std::size_t>(e.image)]);
    }
    for (const Bytes& i : images) f.insert(f.end(), i.begin(), i.end());
    return f;
}

// An .ico file of one image that `count` directory entries all point at.
inline Bytes IcoSharingOneImage(const Bytes& image, int count) {
    return IcoFile({image}, std::vector<IcoEntry>(static_cast<std::size_t>(count), IcoEntry{}));
}

// ---- animated cursors ----

inline Bytes RiffChunk(const char* id, const Bytes& data, std::uint32_t statedSize) {
    Bytes c(id, id + 4);
    PutU32(c, statedSize);
    c.insert(c.end(), data.begin(), data.end());
    if (data.size() % 2) c.push_back(0);
    return c;
}
inline Bytes RiffChunk(const char* id, const Bytes& data) {
    return RiffChunk(id, data, static_cast<std::uint32_t>(data.size()));
}

// An animated cursor from its parts; frames are whole icon files.
struct AniParts {
    std::uint32_t frames = 2, steps = 2, rate = 10;
    std::vector<Bytes> icons;
    Bytes seq, rates;  // chunk data, empty for none
    bool withHeader = true, withFrames = true;
};

inline Bytes MakeAni(const AniParts& p) {
    Bytes body{'A', 'C', 'O', 'N'};
    auto add = [&](const Bytes& c) { body.insert(body.end(), c.begin(), c.end()); };
    if (p.withHeader) add(RiffChunk("anih", Words({36, p.frames, p.steps, 0, 0, 0, 0, p.rate, 1})));
    if (!p.rates.empty()) add(RiffChunk("rate", p.rates));
    if (!p.seq.empty()) add(RiffChunk("seq ", p.seq));
    if (p.withFrames) {
        Bytes fram{'f', 'r', 'a', 'm'};
        for (const Bytes& i : p.icons) {
            const Bytes c = RiffChunk("icon", i);
            fram.insert(fram.end(), c.begin(), c.end());
        }
        add(RiffChunk("LIST", fram));
    }
    Bytes riff{'R', 'I', 'F', 'F'};
    PutU32(riff, static_cast<std::uint32_t>(body.size()));
    riff.insert(riff.end(), body.begin(), body.end());
    return riff;
}

// An animated cursor of the frames in order, without "seq " or "rate".
inline Bytes AniOf(const std::vector<Bytes>& frames, const Bytes& seq = {}) {
    AniParts p;
    p.frames = static_cast<std::uint32_t>(frames.size());
    p.steps = static_cast<std::uint32_t>(seq.empty() ? frames.size() : seq.size() / 4);
    p.icons = frames;
    p.seq = seq;
    return MakeAni(p);
}

// ---- 16-bit (NE) programs ----

// A group icon: its entries' resource ids and what each entry says.
struct NeGroupEntry {
    std::uint16_t id = 1;
    int width = 32;
    int height = 32;
    int bits = 32;
};

// An NE program with one group icon (resource id 1) and the icon resources
// given as (id, image) pairs. Resources are aligned to 16 bytes; two icon
// resources whose `sameAs` names an earlier one share its bytes.
struct NeIcon {
    std::uint16_t id = 1;
    Bytes image;
    int sameAs = -1;  // index of an earlier icon whose bytes this one shares
};

inline Bytes NeProgram(const std::vector<NeGroupEntry>& group, const std::vector<NeIcon>& icons) {
    constexpr int kShift = 4;
    Bytes groupData;
    PutIconDirHeader(groupData, group.size());
    for (const NeGroupEntry& g : group) {
        PutEntryHead(groupData, g.width, g.height, g.bits);
        std::uint32_t size = 0;
        for (const NeIcon& i : icons)
            if (i.id == g.id) size = static_cast<std::uint32_t>(i.image.size());
        PutU32(groupData, size);
        PutU16(groupData, g.id);
    }
    // MZ header, NE header at 64, resource table at 64 + 64.
    Bytes f(128, 0);
    f[0] = 'M';
    f[1] = 'Z';
    f[0x3C] = 64;
    f[64] = 'N';
    f[65] = 'E';
    Bytes table;
    PutU16(table, kShift);
    PutU16(table, 0x800E);  // group icons
    PutU16(table, 1);
    PutU32(table, 0);
    const std::size_t groupRecord = table.size();
    table.insert(table.end(), 12, 0);
    PutU16(table, 0x8003);  // icons
    PutU16(table, static_cast<std::uint32_t>(icons.size()));
    PutU32(table, 0);
    const std::size_t iconRecords = table.size();
    table.insert(table.end(), 12 * icons.size(), 0);
    PutU16(table, 0);
    const std::uint16_t tableAt = 64, namesAt = static_cast<std::uint16_t>(64 + table.size());
    f[64 + 0x24] = static_cast<std::uint8_t>(tableAt);
    f[64 + 0x25] = static_cast<std::uint8_t>(tableAt >> 8);
    f[64 + 0x26] = static_cast<std::uint8_t>(namesAt);
    f[64 + 0x27] = static_cast<std::uint8_t>(namesAt >> 8);
    auto align = [&](Bytes& out) { out.resize((out.size() + 15) / 16 * 16, 0); };
    Bytes file = f;
    file.insert(file.end(), table.begin(), table.end());
    align(file);
    auto place = [&](std::size_t record, std::uint16_t id, const Bytes& data,
                     std::size_t existingOffset) {
        std::size_t offset = existingOffset;
        if (offset == 0) {
            offset = file.size();
            file.insert(file.end(), data.begin(), data.end());
            align(file);
        }
        const std::size_t at = 128 + record;
        PutLe16(file.data() + at, static_cast<std::uint16_t>(offset >> kShift));
        PutLe16(file.data() + at + 2, static_cast<std::uint16_t>((data.size() + 15) >> kShift));
        PutLe16(file.data() + at + 6, static_cast<std::uint16_t>(0x8000 | id));
        return offset;
    };
    place(groupRecord, 1, groupData, 0);
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const std::size_t shared =
            icons[i].sameAs >= 0 ? offsets[static_cast<std::size_t>(icons[i].sameAs)] : 0;
        offsets.push_back(place(iconRecords + 12 * i, icons[i].id, icons[i].image, shared));
    }
    return file;
}

}  // namespace peekar::icon_test
