/*
 * Turns the bytes of an animated cursor into an Icon in two stages. ReadAniLayout walks the RIFF
 * chunks and notes where the frames, sequence and rates lie, decoding no image; ReadAnimatedCursor
 * then decodes the frames against one shared pixel budget and gives each step a frame and a rate.
 * The frame and rate spans of a layout point into the caller's bytes, which must outlive it.
 * Offsets are 64-bit, so adding a 32-bit size from the file cannot wrap.
 */
#include "codecs/ani_reader.h"

#include <algorithm>
#include <cstring>

#include "codecs/ico_reader.h"
#include "codecs/icon_byte_source.h"

namespace peekar {
namespace {

constexpr std::uint32_t kAniHeaderSize = 36;
// Chunk ids a damaged chunk size may be resynchronised on, and how often.
constexpr const char* kResyncIds[] = {"anih", "seq ", "rate", "LIST"};
// A search goes byte by byte and may cross the rest of the file, so this limit bounds the work on
// a badly damaged one.
constexpr int kMaxResyncs = 4;

struct Chunk {
    std::uint64_t data = 0;  // offset of the chunk's data
    std::uint64_t size = 0;  // data size, cut at the end of the RIFF body
    bool found = false;
};

bool IsFourCc(const std::uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

bool IsId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The next offset at or after `from` where a known chunk id starts.
bool FindKnownChunk(ByteSpan bytes, std::uint64_t from, std::uint64_t end, std::uint64_t& at) {
    // Every byte offset is tried, as a wrong size can leave the next chunk anywhere; the 8 bytes
    // required before `end` keep its id and size readable.
    for (std::uint64_t p = from; p + 8 <= end; ++p) {
        for (const char* id : kResyncIds) {
            if (IsId(bytes.data() + p, id)) {
                at = p;
                return true;
            }
        }
    }
    return false;
}

// Takes the place of a frame that cannot be decoded, so that later frames keep the numbers the
// sequence refers to.
IconBitmap TransparentFrame() {
    IconBitmap b;
    b.width = b.height = kIconSize;
    b.colour.assign(static_cast<std::size_t>(kIconSize) * kIconSize, 0);
    b.mask.assign(b.colour.size(), 1);
    return b;
}

bool ReadFrame(ByteSpan data, IconBitmap& out, IconDecodeBudget& budget) {
    if (IsIconFileFrame(data)) return ReadIconFileImage(SpanSource(data), out, &budget);
    // Frames stored as bare images rather than icon files.
    return DecodeIconImageAt(data, kIconSize, kIconSize, out, &budget);
}

}  // namespace

bool IsAniHeader(ByteSpan head) {
    return head.size() >= 12 && IsId(head.data(), "RIFF") && IsId(head.data() + 8, "ACON");
}

bool IsIconFileFrame(ByteSpan frame) { return IsIconFileHeader(SpanSource(frame)); }

// With 3 frames the sequence {0, 1, 5, 2} gives {0, 1}, while {7, 0} is bad at once and gives {0,
// 1, 2}.
std::vector<std::uint32_t> AniLayout::Steps(std::uint32_t frameCount) const {
    std::vector<std::uint32_t> steps;
    for (const std::uint32_t f : sequence) {
        if (f >= frameCount) break;  // the sequence ends at its first bad step
        steps.push_back(f);
    }
    if (steps.empty())
        for (std::uint32_t f = 0; f < frameCount; ++f) steps.push_back(f);
    return steps;
}

bool ReadAniLayout(ByteSpan bytes, AniLayout& out) {
    if (!IsAniHeader(bytes)) return false;
    // The RIFF size counts what follows its own 8 bytes; the smaller of that and the real size
    // bounds the reads below.
    const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), 8ull + Le32(bytes.data() + 4));
    Chunk anih, seq, rate, fram;
    std::uint64_t pos = 12, lastData = 12;
    int resyncs = 0;
    while (pos + 8 <= end) {
        const std::uint8_t* p = bytes.data() + pos;
        if (!IsFourCc(p)) {
            // A chunk whose size was stated wrongly: look for the next known
            // chunk after the start of the previous chunk's data.
            if (++resyncs > kMaxResyncs || !FindKnownChunk(bytes, lastData, end, pos)) break;
            continue;
        }
        const std::uint64_t size = Le32(p + 4);
        Chunk c{pos + 8, std::min(size, end - (pos + 8)), true};
        if (IsId(p, "anih") && !anih.found) anih = c;
        else if (IsId(p, "seq ") && !seq.found) seq = c;
        else if (IsId(p, "rate") && !rate.found) rate = c;
        else if (IsId(p, "LIST") && c.size >= 4 && IsId(bytes.data() + c.data, "fram") && !fram.found)
            fram = c;
        lastData = pos + 8;
        // Moves by the stated size, not the cut one, so a chunk running past `end` ends the walk.
        // Odd sizes have a pad byte: size 5 moves pos by 8 + 5 + 1 = 14.
        pos = pos + 8 + size + (size & 1);
    }
    if (!anih.found || anih.size < kAniHeaderSize || !fram.found) return false;
    const std::uint8_t* h = bytes.data() + anih.data;
    const std::uint32_t frameCount = std::min(Le32(h + 4), kMaxAniFrames);
    const std::uint32_t stepCount = std::min(Le32(h + 8), kMaxAniFrames);

    AniLayout layout;
    layout.displayRate = Le32(h + 28);
    const std::uint64_t framEnd = fram.data + fram.size;
    // Starts past the 4-byte "fram" type; chunks other than "icon" are stepped over and do not
    // count as frames.
    for (std::uint64_t at = fram.data + 4; at + 8 <= framEnd && layout.frames.size() < frameCount;) {
        const std::uint8_t* p = bytes.data() + at;
        const std::uint64_t size = Le32(p + 4);
        const std::uint64_t data = at + 8;
        if (IsId(p, "icon")) layout.frames.push_back(bytes.subspan(data, std::min(size, framEnd - data)));
        at = data + size + (size & 1);
    }
    if (seq.found) {
        layout.hasSequence = true;
        std::uint64_t n = seq.size / 4;
        // A step count of 0 leaves the length to the chunk itself.
        if (stepCount != 0) n = std::min<std::uint64_t>(n, stepCount);
        n = std::min<std::uint64_t>(n, kMaxAniFrames);
        for (std::uint64_t i = 0; i < n; ++i)
            layout.sequence.push_back(Le32(bytes.data() + seq.data + 4 * i));
    }
    if (rate.found) layout.rates = bytes.subspan(rate.data, rate.size);
    out = std::move(layout);
    return true;
}

IconPtr ReadAnimatedCursor(ByteSpan bytes) {
    IconDecodeBudget budget;
    budget.pixels = kAniPixelBudget;
    return ReadAnimatedCursor(bytes, budget);
}

IconPtr ReadAnimatedCursor(ByteSpan bytes, IconDecodeBudget& budget) {
    AniLayout layout;
    if (!ReadAniLayout(bytes, layout)) return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->animated = true;
    bool anyFrame = false;
    for (const ByteSpan data : layout.frames) {
        IconBitmap frame;
        if (ReadFrame(data, frame, budget)) anyFrame = true;
        else if (budget.pixels == 0) break;  // the rest would be over the budget too
        else frame = TransparentFrame();
        icon->frames.push_back(std::move(frame));
    }
    if (!anyFrame) return nullptr;

    // Counts the frames kept, which are fewer than the layout's when the budget ran out, so no
    // step points past them.
    icon->steps = layout.Steps(static_cast<std::uint32_t>(icon->frames.size()));
    for (std::size_t i = 0; i < icon->steps.size(); ++i) {
        // A rate needs all its 4 bytes: a 10-byte chunk serves steps 0 and 1, and later steps take
        // the header's rate.
        const bool own = (i + 1) * 4 <= layout.rates.size();
        icon->rates.push_back(own ? Le32(layout.rates.data() + 4 * i) : layout.displayRate);
    }
    return icon;
}

}  // namespace peekar
