// The GIF decoder: the frames of a GIF file's bytes, as bitmaps, palettes,
// rectangles, delays and drawing controls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/icon_byte_source.h"
#include "codecs/packed_dib.h"
#include "codecs/size_budget.h"
#include "codecs/raster.h"

namespace peekar {

struct FrameRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FrameRect&) const = default;
};

// Disposal methods: what becomes of a frame's rectangle before the next
// frame is drawn. Every other value (0, 1, 4-7) leaves the frame in place.
inline constexpr std::uint8_t kGifDisposeToBackground = 2;
inline constexpr std::uint8_t kGifDisposeToPrevious = 3;

// What the graphic control extension before an image says about drawing
// it. It covers only the next image; an image without one of its own is
// opaque with disposal 0. (The delay, by contrast, stays in force until the
// next control block.)
struct GifFrameControl {
    bool transparent = false;           // the transparency flag
    std::uint8_t transparentIndex = 0;  // the colour index not drawn, when transparent
    std::uint8_t disposal = 0;          // the disposal method as stored, 0-7
    bool operator==(const GifFrameControl&) const = default;
};

// The caller's per-frame arrays. Every member but the count may be null.
// The bitmaps array's size decides which images are decoded: image i is
// decoded when i < bitmaps->size(). A frame over the memory budget keeps an
// empty Raster.
struct GifFrameSet {
    int frameCount = 0;
    std::vector<Raster>* bitmaps = nullptr;
    std::vector<Palette>* palettes = nullptr;
    std::vector<FrameRect>* rects = nullptr;
    std::vector<std::uint32_t>* delays = nullptr;  // hundredths of a second, one per image
    std::vector<GifFrameControl>* controls = nullptr;  // element i receives frame i's control
    // When set, the pixels of a frame's transparent colour index have alpha
    // 0 in its bitmap (all others keep 0xFF), so that the frame can be drawn
    // over earlier ones without them. The PackedDib blocks do not change.
    bool transparentAlpha = false;
    // Optional: receives every decoded frame's PackedDib block (header,
    // colour table, bottom-up rows) while the decoder still holds it, so a
    // caller can keep or write each frame, not only the first.
    std::function<void(int index, ByteSpan packedDib)> frameDibSink;
    // Optional: when another thread sets it, the call returns
    // kDecodeCancelled before its next image, or between runs of a large
    // image's data; the frame being decoded is not handed out (frameCount
    // counts only the images before it).
    const DecodeCancelFlag* cancel = nullptr;
};

// The arrays of a decoding call, owned in one place: the caller counts the
// images, makes the slots (MakeGifFrameSlots) and decodes, each time through
// Set().
struct GifFrames {
    std::vector<Raster> bitmaps;
    std::vector<Palette> palettes;
    std::vector<FrameRect> rects;
    std::vector<std::uint32_t> delays;
    std::vector<GifFrameControl> controls;

    // A frame set over these arrays. With `pictures` false the frames get no
    // bitmap, palette or control (their blocks go only to a frameDibSink):
    // the bitmap slots then only say which frames are to be decoded.
    GifFrameSet Set(bool pictures = true, bool transparentAlpha = false);
    // Empties every array and gives its memory back.
    void Release();
};

// Largest total of decoded frame memory one call hands out (bitmaps,
// palettes, frame records and PackedDib blocks together); frames beyond it
// are counted but not decoded.
inline constexpr std::uint64_t kGifFrameSetBudgetBytes = 2048ull * 1024 * 1024;

// Most frames of one file that get a bitmap; later ones are counted, with
// their rectangle, control and delay, as frames over the budget are.
inline constexpr int kGifMaxBitmapFrames = 65536;

// What one frame with a bitmap costs besides its pixels and palette: its
// Raster and Palette objects, rectangle, control, delay and the allocator's
// headers of its two heap blocks.
inline constexpr std::uint64_t kGifFrameRecordBytes = 128;

// What every counted frame costs its caller: a rectangle, a control and a delay.
inline constexpr std::uint64_t kGifFrameSlotBytes =
    sizeof(FrameRect) + sizeof(GifFrameControl) + sizeof(std::uint32_t);

// The memory limits a call works under.
struct GifLimits {
    std::uint64_t frameBytes = kPictureBudgetBytes;         // one frame's pixel buffer or bitmap
    std::uint64_t frameSetBytes = kGifFrameSetBudgetBytes;  // everything handed out
    int bitmapFrames = kGifMaxBitmapFrames;                 // frames that may get a bitmap
};

// Results: 0 success, 1 cannot be opened or too short, 2 no memory, 3 malformed.
inline constexpr int kGifOk = 0;
inline constexpr int kGifCannotOpen = 1;
inline constexpr int kGifNoMemory = 2;
inline constexpr int kGifMalformed = 3;

// The decoder over the bytes of a file (ReadGifFile in files/picture_files.h
// reads them from a path). A first call with no arrays only counts the
// images; a second call with the arrays sized to that count decodes them.
// A decoding call (one with a bitmaps array) answers 2 also when a frame it
// was to decode got no bitmap for want of memory or over the limits, and
// for a file with more images than limits.bitmapFrames; its frames are
// still counted and handed out as far as they go. No allocation failure
// leaves these functions: it is answered with 2.
int DecodeGif(ByteSpan file, const DeviceContext* dc, GifFrameSet* frameSet,
              PackedDib* firstFrameDib);
int DecodeGif(ByteSpan file, const DeviceContext* dc, GifFrameSet* frameSet,
              PackedDib* firstFrameDib, const GifLimits& limits);

// The same over bytes read a window at a time (a file need not be held
// whole; no first-frame block): for a caller that takes the frames as they
// are decoded through frameDibSink.
int DecodeGif(const ByteSource& file, GifFrameSet* frameSet, const GifLimits& limits = GifLimits{});

// Makes the arrays of a decoding call for a file of `count` images, as the
// viewer and peekar-tool make them: a rectangle and a control slot for
// every image, room for every delay, and bitmap and palette slots only for
// the images that can get a bitmap. Null arrays are left alone. False, with
// every array emptied, when the memory cannot be had or the per-image
// arrays alone would pass the frame set's budget.
bool MakeGifFrameSlots(GifFrameSet& frames, int count, const GifLimits& limits = GifLimits{});

}  // namespace peekar
