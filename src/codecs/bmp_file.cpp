#include "codecs/bmp_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codecs/colour_reducer.h"
#include "codecs/size_budget.h"
#include "codecs/dib_raster.h"

namespace peekar {

namespace {

constexpr std::uint16_t kBm = 0x4D42;  // "BM"
constexpr std::uint32_t kFileHeaderSize = kBmpFileHeaderSize;
constexpr std::uint32_t kHeaderSize8 = 1064;  // info header + 256 RGBQUADs

// Width and height the header declares, as magnitudes, for the budget check
// made before any pixel buffer exists. Zero when they cannot be read.
void DeclaredSize(ByteSpan headerArea, std::uint64_t& width, std::uint64_t& height) {
    width = height = 0;
    std::uint32_t size = 0;
    if (!ReadLe32(headerArea, 0, size)) return;
    if (size == 12) {
        std::uint16_t w = 0, h = 0;
        if (ReadLe16(headerArea, 4, w) && ReadLe16(headerArea, 6, h)) {
            width = w;
            height = h;
        }
        return;
    }
    std::uint32_t w = 0, h = 0;
    if (!ReadLe32(headerArea, 4, w) || !ReadLe32(headerArea, 8, h)) return;
    const auto magnitude = [](std::uint32_t v) -> std::uint64_t {
        const std::int64_t s = static_cast<std::int32_t>(v);
        return static_cast<std::uint64_t>(s < 0 ? -s : s);
    };
    width = magnitude(w);
    height = magnitude(h);
}

// The palette of a file's colour table: (bfOffBits - 54) / 4 entries from
// byte 54, blue and red exchanged, the reserved byte kept as the flags.
Palette TablePalette(ByteSpan file, std::uint32_t offBits) {
    Palette p;
    const std::uint32_t count = (offBits - 54) / 4;
    p.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = file.data() + 54 + 4 * i;
        p.entries.push_back(PaletteEntry{e[2], e[1], e[0], e[3]});
    }
    return p;
}

// The palette of a core header's RGBTRIPLE table (files whose pixels start
// before byte 54); a halftone palette when there is no table.
Palette CorePalette(ByteSpan headerArea) {
    std::uint32_t size = 0;
    std::uint16_t bits = 0;
    if (ReadLe32(headerArea, 0, size) && size == 12 && ReadLe16(headerArea, 10, bits) &&
        bits <= 8) {
        Palette p;
        const std::size_t count = std::size_t{1} << bits;
        for (std::size_t i = 0; i < count && RangeFits(headerArea.size(), 12 + 3 * i, 3); ++i) {
            const std::uint8_t* e = headerArea.data() + 12 + 3 * i;
            p.entries.push_back(PaletteEntry{e[2], e[1], e[0], 0});
        }
        if (!p.entries.empty()) return p;
    }
    return Palette{{}, true};
}

// Reduces a 24-bit BI_RGB picture to 8 bits through the shared reducer.
// On success headerArea and pixels are the 8-bit picture; on a failed
// allocation they are left empty (the picture stays unreduced).
void Reduce(const BitmapInfoHeader& info, const std::uint8_t* infoBytes, ByteSpan pixels,
            Palette* palette, std::vector<std::uint8_t>& headerArea,
            std::vector<std::uint8_t>& pixelsOut) {
    const int width = info.biWidth;
    const int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    const std::uint64_t stride24 = (3 * static_cast<std::uint64_t>(width) + 3) & ~3ull;
    const std::uint64_t stride8 = (static_cast<std::uint64_t>(width) + 3) & ~3ull;
    const auto size24 = CheckedSize(stride24, static_cast<std::uint64_t>(height));
    const auto size8 = CheckedSize(stride8, static_cast<std::uint64_t>(height));
    if (!size24 || !size8) return;

    // Rows the file leaves out are black, as the display shows them.
    std::vector<std::uint8_t> padded;
    const std::uint8_t* source = pixels.data();
    try {
        if (pixels.size() < *size24) {
            padded.assign(static_cast<std::size_t>(*size24), 0);
            std::memcpy(padded.data(), pixels.data(), pixels.size());
            source = padded.data();
        }
    } catch (const std::bad_alloc&) {
        return;
    }

    ColourReducer& reducer = TheColourReducer();
    reducer.Reset(1);
    reducer.CountColours(source, width, height);
    std::optional<Palette> made = reducer.CreatePalette();
    if (palette) *palette = made ? std::move(*made) : Palette{};

    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> pixels8;
    try {
        block.assign(kHeaderSize8, 0);
        pixels8.assign(static_cast<std::size_t>(*size8), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    BitmapInfoHeader h = BitmapInfoHeader::Read(infoBytes);
    const int colours = reducer.GetColourCount();
    h.biBitCount = 8;
    h.biSizeImage = static_cast<std::uint32_t>(*size8);
    h.biClrUsed = static_cast<std::uint32_t>(colours);
    h.biClrImportant = static_cast<std::uint32_t>(colours);
    h.Write(block.data());
    for (int i = 0; i < colours && i < 256; ++i) {
        const std::uint32_t c = reducer.GetColour(i);
        std::uint8_t* e = block.data() + 40 + 4 * i;
        e[0] = static_cast<std::uint8_t>(c >> 16);
        e[1] = static_cast<std::uint8_t>(c >> 8);
        e[2] = static_cast<std::uint8_t>(c);
    }
    reducer.MapPixels(source, pixels8.data(), width, height);
    headerArea = std::move(block);
    pixelsOut = std::move(pixels8);
}

}  // namespace

bool MakeBmpFileHeader(std::uint64_t headerAreaSize, std::uint64_t pixelsSize,
                       std::uint8_t (&header)[kBmpFileHeaderSize]) {
    const std::uint64_t offBits = kFileHeaderSize + headerAreaSize;
    const std::uint64_t total = offBits + pixelsSize;
    if (headerAreaSize > 0xFFFFFFFFull || pixelsSize > 0xFFFFFFFFull || total > 0xFFFFFFFFull) return false;
    std::memset(header, 0, kFileHeaderSize);
    PutLe16(header, kBm);
    PutLe32(header + 2, static_cast<std::uint32_t>(total));
    PutLe32(header + 10, static_cast<std::uint32_t>(offBits));
    return true;
}

bool BmpAccepted(ByteSpan head, std::uint64_t fileSize) {
    std::uint16_t type = 0;
    std::uint32_t offBits = 0;
    if (!ReadLe16(head, 0, type) || type != kBm) return false;
    if (!ReadLe32(head, 10, offBits)) return false;
    // The pixels must start inside the file and after the file header.
    if (offBits >= fileSize || offBits < kFileHeaderSize + 4) return false;
    // The size is read from the header area only (bfOffBits - 14 bytes).
    const std::size_t area = std::min<std::size_t>(offBits - kFileHeaderSize, head.size() - kFileHeaderSize);
    std::uint64_t width = 0, height = 0;
    DeclaredSize(head.subspan(kFileHeaderSize, area), width, height);
    return CheckedSize(width, height * 4).has_value();
}

int LoadBmp(ByteSpan file, Raster* bitmap, const DeviceContext* dc, Palette* palette,
            int reduce, BmpCopySink* copySink, PackedDib* packedDibOut, bool* readable,
            CopyOutcome* copyOutcome) {
    if (packedDibOut) packedDibOut->clear();
    if (readable) *readable = false;
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;

    if (!BmpAccepted(file.first(std::min(file.size(), kBmpDecidingBytes)), file.size())) return 0;
    std::uint32_t offBits = 0;
    ReadLe32(file, 10, offBits);
    const ByteSpan headerBytes = file.subspan(kFileHeaderSize, offBits - kFileHeaderSize);

    // Files whose pixels start before byte 54 (12-byte core headers) have no
    // 40-byte info header; they take the path of a file with a colour table
    // and the rasteriser reads their own header.
    BitmapInfoHeader info;
    const bool fullHeader = offBits >= 54;
    if (fullHeader) info = BitmapInfoHeader::Read(file.data() + kFileHeaderSize);

    // The picture is read from the file's own bytes; only a reduced picture
    // has buffers of its own.
    ByteSpan area = headerBytes;
    ByteSpan data = file.subspan(offBits);
    std::vector<std::uint8_t> reducedHeader;
    std::vector<std::uint8_t> reducedPixels;

    const bool givenPaletteAndDc = palette && dc;
    if (offBits == 54 && reduce == 1 && info.biBitCount == 24 && info.biSize == 40 &&
        info.biCompression == kBiRgb && info.biWidth > 0 && info.biHeight != 0 &&
        info.biHeight != INT32_MIN) {
        Reduce(info, file.data() + kFileHeaderSize, data, palette, reducedHeader, reducedPixels);
        if (!reducedHeader.empty()) {
            area = ByteSpan(reducedHeader.data(), reducedHeader.size());
            data = ByteSpan(reducedPixels.data(), reducedPixels.size());
        }
    } else if (offBits == 54) {
        if (givenPaletteAndDc) *palette = Palette{{}, true};
    } else if (givenPaletteAndDc) {
        *palette = fullHeader ? TablePalette(file, offBits) : CorePalette(headerBytes);
    }

    int result = 0;
    if (bitmap && dc) {
        Raster made;
        if (RasteriseDib(area, data, made)) {
            *bitmap = std::move(made);
            result = 1;
        }
    }

    if (copySink) {
        const bool written = copySink->Keep(area, data);
        if (copyOutcome) *copyOutcome = written ? CopyOutcome::Written : CopyOutcome::Failed;
    }
    if (packedDibOut) {
        try {
            packedDibOut->bytes.reserve(area.size() + data.size());
            packedDibOut->bytes.insert(packedDibOut->bytes.end(), area.begin(), area.end());
            packedDibOut->bytes.insert(packedDibOut->bytes.end(), data.begin(), data.end());
        } catch (const std::bad_alloc&) {
            packedDibOut->clear();
        }
    }
    if (readable) *readable = true;
    return result;
}

BmpPictureResult LoadBmpPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel) {
    // The checks of LoadBmp, in its order.
    std::uint16_t type = 0;
    std::uint32_t offBits = 0;
    if (!ReadLe16(file, 0, type) || type != kBm || !ReadLe32(file, 10, offBits) ||
        offBits >= file.size() || offBits < kFileHeaderSize + 4) {
        picture = Raster{};
        return BmpPictureResult::NotLoaded;
    }
    const ByteSpan headerBytes = file.subspan(kFileHeaderSize, offBits - kFileHeaderSize);
    std::uint64_t width = 0, height = 0;
    DeclaredSize(headerBytes, width, height);
    if (!CheckedSize(width, height * 4)) {
        picture = Raster{};
        return BmpPictureResult::TooLarge;
    }
    switch (RasteriseDibInto(headerBytes, file.subspan(offBits), picture, cancel)) {
        case RasterOutcome::Made: return BmpPictureResult::Made;
        case RasterOutcome::Unusable:
            return BmpOverBudget(file) ? BmpPictureResult::TooLarge : BmpPictureResult::NotLoaded;
        case RasterOutcome::NoMemory: return BmpPictureResult::NoMemory;
        case RasterOutcome::Cancelled: return BmpPictureResult::Cancelled;
    }
    return BmpPictureResult::NotLoaded;
}

bool BmpOverBudget(ByteSpan file) {
    if (file.size() <= kFileHeaderSize) return false;
    std::uint64_t width = 0, height = 0;
    DeclaredSize(file.subspan(kFileHeaderSize), width, height);
    return !CheckedSize(width, height * 4);
}

}  // namespace peekar
