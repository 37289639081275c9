/*
 * Collects the images of an icon, cursor or program file, keeping one per size. ReadIconImages
 * picks a path by the detected file type: icon files and program groups turn their directory
 * entries into candidates with byte ranges, which DecodeEachSize reads and decodes under the
 * caller's budget, while PNG files and bare animation frames are decoded directly. An animated
 * cursor goes through its layout to the frame a step shows, which may itself be an icon file.
 * CursorFrameImages keeps either the parsed animation or a source over the still file, so Step can
 * be called later.
 */
#include "codecs/icon_image_set.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "codecs/ico_reader.h"
#include "codecs/icon_directory.h"
#include "codecs/icon_reader.h"
#include "codecs/program_resources.h"

namespace peekar {
namespace {

// Largest single image read, and directory entries looked at.
constexpr std::uint64_t kImageBudgetBytes = 32ull * 1024 * 1024;
constexpr std::size_t kMaxEntries = 256;

// A directory entry's image: its depth and where its bytes lie.
struct Candidate {
    int bits = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// A bit count of 0 means the entry does not give its depth, so the depth is derived from the
// colour count instead.
int EntryDepth(const IconDirEntry& e) {
    return e.bits != 0 ? e.bits : DepthFromColourCount(e.colourCount);
}

// Decodes the candidates deepest first (the first of equals first), keeps
// the first image of each size and returns them in the candidates' order.
// Candidates whose bytes were already tried are not decoded again.
std::vector<IconBitmap> DecodeEachSize(const ByteSource& source,
                                       const std::vector<Candidate>& candidates,
                                       IconDecodeBudget& budget) {
    // Sorts indexes rather than the candidates, because each index is needed again at the end to
    // restore directory order.
    std::vector<std::size_t> order(std::min(candidates.size(), kMaxEntries));
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // The distance from 32 is the sort key: depths 8, 32, 24 give 24, 0, 8 and are tried as
        // 32, 24, 8. The sort must be stable, or the first of equal entries would not win.
        return std::abs(32 - candidates[a].bits) < std::abs(32 - candidates[b].bits);
    });
    std::vector<std::pair<std::size_t, IconBitmap>> kept;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tried;
    for (const std::size_t i : order) {
        const Candidate& c = candidates[i];
        // Offset and length together identify the data; entries that share an offset but differ in
        // length are both tried.
        const std::pair<std::uint64_t, std::uint64_t> range{c.offset, c.length};
        if (std::find(tried.begin(), tried.end(), range) != tried.end()) continue;
        // Recorded before reading, so a range that fails is not read again either.
        tried.push_back(range);
        std::vector<std::uint8_t> bytes;
        IconBitmap image;
        // A failed image does not claim its size: if a 32-bit 48 x 48 image is broken, an 8-bit
        // one of that size can still be kept.
        if (!source.ReadInto(c.offset, c.length, bytes, kImageBudgetBytes) ||
            !DecodeIconImage(bytes, image, &budget))
            continue;
        // Compares the decoded size, not the one the directory states. Since deeper images come
        // first, an image already kept wins over a later one of its size.
        const bool sizeKept = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
            return k.second.width == image.width && k.second.height == image.height;
        });
        if (!sizeKept) kept.emplace_back(i, std::move(image));
    }
    // Back to directory order; the indexes are unique, so a plain sort is enough.
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IconBitmap> images;
    for (auto& k : kept) images.push_back(std::move(k.second));
    return images;
}

std::vector<IconBitmap> IconFileImages(const ByteSource& source, IconDecodeBudget& budget) {
    std::vector<IconDirEntry> entries;
    if (!ReadIconFileDirectory(source, entries)) return {};
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < entries.size() && i < kMaxEntries; ++i) {
        Candidate c;
        c.bits = EntryDepth(entries[i]);
        // An entry without a usable range is dropped here and takes no part in the choice by
        // depth.
        if (IconEntryRange(source, entries[i], c.offset, c.length)) candidates.push_back(c);
    }
    return DecodeEachSize(source, candidates, budget);
}

std::vector<IconBitmap> ProgramIconImages(const ByteSource& source, int index,
                                          IconDecodeBudget& budget) {
    const auto resources = OpenProgramResources(source);
    std::vector<std::uint8_t> group;
    std::vector<IconDirEntry> entries;
    if (!resources || !resources->GroupIcon(index, group) || !ParseIconGroup(group, entries))
        return {};
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < entries.size() && i < kMaxEntries; ++i) {
        Candidate c;
        c.bits = EntryDepth(entries[i]);
        // In a program's group, location is a 16-bit resource id to look up, not a file offset.
        if (resources->IconImageRange(static_cast<std::uint16_t>(entries[i].location), c.offset,
                                      c.length))
            candidates.push_back(c);
    }
    return DecodeEachSize(source, candidates, budget);
}

// The images of one frame of an animated cursor: an icon or cursor file, or
// a bare image.
std::vector<IconBitmap> FrameImages(ByteSpan frame, IconDecodeBudget& budget) {
    if (IsIconFileFrame(frame)) return IconFileImages(SpanSource(frame), budget);
    IconBitmap image;
    if (!DecodeIconImage(frame, image, &budget)) return {};
    return {std::move(image)};
}

std::vector<IconBitmap> AniStepImages(const AniLayout& layout, int step,
                                      IconDecodeBudget& budget) {
    // Steps maps each step to a frame index, so a frame can be shown by several steps. The indexes
    // are used directly below and must stay under the frame count passed here.
    const std::vector<std::uint32_t> steps =
        layout.Steps(static_cast<std::uint32_t>(layout.frames.size()));
    if (step < 0 || static_cast<std::size_t>(step) >= steps.size()) return {};
    return FrameImages(layout.frames[steps[static_cast<std::size_t>(step)]], budget);
}

}  // namespace

std::vector<IconBitmap> ReadIconImages(const ByteSource& source, int index,
                                       IconDecodeBudget& budget) {
    // Rejected before the type switch, so the branches below see only indexes from 0 up.
    if (index < 0) return {};
    switch (DetectIconFileType(source)) {
        case IconFileType::IconFile:
            return index == 0 ? IconFileImages(source, budget) : std::vector<IconBitmap>{};
        case IconFileType::AnimatedCursor: {
            std::vector<std::uint8_t> bytes;
            AniLayout layout;
            if (index != 0 || !ReadWholeIconFile(source, bytes) || !ReadAniLayout(bytes, layout))
                return {};
            return AniStepImages(layout, 0, budget);
        }
        case IconFileType::Png: {
            std::vector<std::uint8_t> bytes;
            IconBitmap image;
            if (index != 0 || !ReadWholeIconFile(source, bytes) ||
                !DecodeIconImage(bytes, image, &budget))
                return {};
            return {std::move(image)};
        }
        case IconFileType::Program: return ProgramIconImages(source, index, budget);
        case IconFileType::Unknown: break;
    }
    return {};
}

CursorFrameImages::CursorFrameImages(std::unique_ptr<ByteSource> source) {
    if (source) {
        // Load has to run before the move, as it reads through the pointer that the move empties.
        Load(*source);
        if (!m_animated) m_file = std::move(source);
    }
}

CursorFrameImages::CursorFrameImages(ByteSpan bytes) {
    const SpanSource source(bytes);
    Load(source);
    if (!m_animated) {
        m_bytes.assign(bytes.begin(), bytes.end());
        // Made over the member copy, not the caller's bytes, and only after that copy is filled.
        // m_bytes must not change while m_file is in use.
        m_file = std::make_unique<SpanSource>(m_bytes);
    }
}

void CursorFrameImages::Load(const ByteSource& source) {
    if (DetectIconFileType(source) != IconFileType::AnimatedCursor) return;
    // m_bytes is filled first because the layout is parsed from it; both are kept together for
    // Step.
    m_animated = ReadWholeIconFile(source, m_bytes) && ReadAniLayout(m_bytes, m_layout);
    // A cursor that cannot be parsed is handled as a still file by the constructors, so the
    // partial bytes are released.
    if (!m_animated) m_bytes.clear();
}

std::vector<IconBitmap> CursorFrameImages::Step(int step) const {
    // A fresh budget for each call, so decoding one step leaves the next step's allowance
    // untouched.
    IconDecodeBudget budget;
    if (m_animated) return AniStepImages(m_layout, step, budget);
    if (step != 0 || !m_file) return {};
    return ReadIconImages(*m_file, 0, budget);
}

std::vector<IconBitmap> ImagesToSave(std::vector<IconBitmap> images, const Icon& shown, int step) {
    if (!images.empty()) return images;
    if (const IconBitmap* frame = shown.FrameAtStep(step)) return {*frame};
    return {};
}

}  // namespace peekar
