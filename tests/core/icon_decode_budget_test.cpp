// Bounded decoding of icons and cursors: every image whose decoding begins
// is charged to its file's pixel budget, failed or not; bytes that several
// directory entries (or resources, or cursor frames) point at are decoded
// once per read; a file of images that fail after costing a whole decode
// each stops at its budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icon_test_files.h"
#include "codecs/ani_reader.h"
#include "codecs/ico_reader.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"
#include "codecs/icon_reader.h"

using namespace peekar;
using namespace peekar::icon_test;

namespace {

// A 64 x 64 PNG whose data ends after 8 rows: it fails after its buffer was
// made and its data inflated.
Bytes FailingPng(std::uint32_t colour = 0xFF00FF00u) {
    return TruncatedAfterFirstIdat(ClaimingSize(SolidPng(64, 8, colour), 64, 64));
}

// A file, whether its icon can be read, and how many decodings that takes.
struct ReadCase {
    const char* what;
    Bytes file;
    bool read;
    std::uint32_t decodes;
};

IconDecodeBudget Budget(std::uint64_t pixels) {
    IconDecodeBudget b;
    b.pixels = pixels;
    return b;
}

TEST(IconDecodeBudget, EveryDecodingThatBeginsIsCharged) {
    Bytes cutDib = Dib32(8, 8, std::vector<std::uint32_t>(64, 0xFF112233u));
    cutDib.resize(40 + 100);  // the header and part of the pixels
    struct Case {
        const char* what;
        Bytes image;
        std::uint64_t budget;
        bool decoded;
        std::uint64_t charged;
        std::uint32_t decodes;
    };
    const Case cases[] = {
        {"a good PNG", SolidPng(16, 16, 0xFF0000FFu), 1000, true, 256, 1},
        {"a PNG whose data ends early", FailingPng(), 10000, false, 4096, 1},
        {"a PNG over what is left", SolidPng(16, 16, 0xFF0000FFu), 255, false, 0, 0},
        {"a good DIB", Dib32(8, 8, std::vector<std::uint32_t>(64, 0xFF112233u)), 64, true, 64, 1},
        {"a DIB cut inside its pixels", cutDib, 1000, false, 64, 1},
        {"bytes that are no image", Bytes(200, 0x55), 1000, false, 0, 0},
    };
    for (const Case& c : cases) {
        IconDecodeBudget budget = Budget(c.budget);
        IconBitmap out;
        EXPECT_EQ(DecodeIconImage(c.image, out, &budget), c.decoded) << c.what;
        EXPECT_EQ(c.budget - budget.pixels, c.charged) << c.what;
        EXPECT_EQ(budget.decodes, c.decodes) << c.what;
    }
}

// Icon files whose directory entries share images: each distinct image is
// decoded at most once, and the good one is still found.
TEST(IconDecodeBudget, SharedImagesOfAnIconFileAreDecodedOnce) {
    const Bytes good = SolidPng(32, 32, 0xFFFF0000u);
    const ReadCase cases[] = {
        {"eight entries, one failing image", IcoSharingOneImage(FailingPng(), 8), false, 1},
        {"seven entries on a failing image, one on a good one",
         IcoFile({FailingPng(), good},
                 {{0, 32, 32, 32}, {0, 32, 32, 32}, {0, 32, 32, 32}, {0, 32, 32, 32},
                  {0, 32, 32, 32}, {0, 32, 32, 32}, {0, 32, 32, 32}, {1, 16, 16, 32}}),
         true, 2},
        {"two failing images, each behind four entries",
         IcoFile({FailingPng(0xFF000001u), FailingPng(0xFF000002u)},
                 {{0}, {1}, {0}, {1}, {0}, {1}, {0}, {1}}),
         false, 2},
    };
    for (const ReadCase& c : cases) {
        IconDecodeBudget budget;
        IconBitmap out;
        EXPECT_EQ(ReadIconFileImage(SpanSource(c.file), out, &budget), c.read) << c.what;
        EXPECT_EQ(budget.decodes, c.decodes) << c.what;
        if (c.read) {
            EXPECT_EQ(out.colour[0], 0xFFFF0000u) << c.what;
        }
    }
}

TEST(IconDecodeBudget, SharedResourcesOfAProgramAreDecodedOnce) {
    const Bytes failing = FailingPng();
    const Bytes good = SolidPng(16, 16, 0xFF0000FFu);
    const ReadCase cases[] = {
        {"eight entries naming one failing resource",
         NeProgram(std::vector<NeGroupEntry>(8, NeGroupEntry{}), {{1, failing}}), false, 1},
        {"three resources holding the same bytes",
         NeProgram({{1}, {2}, {3}}, {{1, failing}, {2, failing, 0}, {3, failing, 0}}), false, 1},
        {"the same, and a good image after them",
         NeProgram({{1}, {2}, {3}, {4, 16, 16, 32}},
                   {{1, failing}, {2, failing, 0}, {3, failing, 0}, {4, good}}),
         true, 2},
    };
    for (const ReadCase& c : cases) {
        IconDecodeBudget budget;
        const IconPtr icon = ReadIcon(SpanSource(c.file), 0, budget);
        EXPECT_EQ(icon != nullptr, c.read) << c.what;
        EXPECT_EQ(budget.decodes, c.decodes) << c.what;
    }
}

// The hostile files of the audit: eight directory entries pointing at one
// 4096 x 4096 PNG cut after its first IDAT, as an .ico and as each of the 20
// frames of an .ani. Each costs one decoding: the first failure spends the
// whole budget of its file.
TEST(IconDecodeBudget, AFileOfHugeFailingImagesCostsOneDecode) {
    const Bytes ico = IcoSharingOneImage(HugeTruncatedPng(), 8);
    const Bytes ani = AniOf(std::vector<Bytes>(20, ico));
    IconDecodeBudget icoBudget;
    EXPECT_EQ(ReadIcon(SpanSource(ico), 0, icoBudget), nullptr);
    EXPECT_EQ(icoBudget.decodes, 1u);

    IconDecodeBudget aniBudget = Budget(kAniPixelBudget);
    EXPECT_EQ(ReadAnimatedCursor(ani, aniBudget), nullptr);
    EXPECT_EQ(aniBudget.decodes, 1u);

    // Eight different huge images behind eight entries: still one.
    std::vector<Bytes> images;
    for (std::uint32_t i = 0; i < 8; ++i)
        images.push_back(TruncatedAfterFirstIdat(
            ClaimingSize(SolidPng(4096, 8, 0xFF000000u | i), 4096, 4096)));
    const Bytes distinct = IcoFile(images, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}});
    IconDecodeBudget distinctBudget;
    EXPECT_EQ(ReadIcon(SpanSource(distinct), 0, distinctBudget), nullptr);
    EXPECT_EQ(distinctBudget.decodes, 1u);
}

TEST(IconDecodeBudget, AnimatedCursorFramesShareOneBudget) {
    const Bytes frame = IcoSharingOneImage(FailingPng(), 8);
    const Bytes good = IcoFile({SolidPng(32, 32, 0xFF00FF00u)}, {{0}});
    struct Case {
        const char* what;
        std::vector<Bytes> frames;
        std::uint64_t budget;
        std::uint32_t decodes;
        int steps;  // -1: no cursor
    };
    const Case cases[] = {
        {"20 failing frames of eight entries each: one decoding a frame",
         std::vector<Bytes>(20, frame), kAniPixelBudget, 20, -1},
        {"the budget of five failures stops the reading", std::vector<Bytes>(20, frame),
         5 * 64 * 64, 5, -1},
        {"a good frame after the budget is spent is not read",
         {frame, frame, good}, 2 * 64 * 64, 2, -1},
        {"a good frame within the budget is read; failed frames stay as blank steps",
         {frame, frame, good}, 3 * 64 * 64, 3, 3},
    };
    for (const Case& c : cases) {
        IconDecodeBudget budget = Budget(c.budget);
        const IconPtr icon = ReadAnimatedCursor(AniOf(c.frames), budget);
        EXPECT_EQ(budget.decodes, c.decodes) << c.what;
        if (c.steps < 0) {
            EXPECT_EQ(icon, nullptr) << c.what;
        } else {
            ASSERT_NE(icon, nullptr) << c.what;
            EXPECT_EQ(IconStepCount(*icon), c.steps) << c.what;
        }
    }
}

// Reading every image of an icon for a full-colour save decodes each
// distinct image once too, and keeps to the file's budget.
TEST(IconDecodeBudget, ReadingEveryImageDecodesEachOnce) {
    const Bytes file = IcoFile({FailingPng(), SolidPng(16, 16, 0xFF0000FFu)},
                               {{0}, {1, 16, 16, 32}, {0}, {1, 16, 16, 32}, {0}});
    IconDecodeBudget budget;
    const std::vector<IconBitmap> images = ReadIconImages(SpanSource(file), 0, budget);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 16);
    EXPECT_EQ(budget.decodes, 2u);

    const Bytes huge = IcoFile({HugeTruncatedPng(), HugeTruncatedPng()}, {{0}, {1}});
    IconDecodeBudget hugeBudget;
    EXPECT_TRUE(ReadIconImages(SpanSource(huge), 0, hugeBudget).empty());
    EXPECT_EQ(hugeBudget.decodes, 1u);
}

}  // namespace
