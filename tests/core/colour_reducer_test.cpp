// The colour reducer: selection, suppression, system colours and mapping,
// through its public operations on small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "codecs/colour_reducer.h"

namespace peekar {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// A bottom-up 24-bit picture (rows padded to 4 bytes) of the given pixels,
// one row of `width`; the padding is filled with `pad` so that counting or
// mapping it would show.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    Picture(const std::vector<Rgb>& pixels, int w, std::uint8_t pad = 0x55) : width(w) {
        height = static_cast<int>(pixels.size()) / w;
        const int stride = (3 * w + 3) & ~3;
        bytes.assign(static_cast<std::size_t>(stride) * height, pad);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            std::uint8_t* p = bytes.data() + (i / w) * stride + (i % w) * 3;
            p[0] = pixels[i].b;
            p[1] = pixels[i].g;
            p[2] = pixels[i].r;
        }
    }
};

// Runs one whole reduction; returns the 8-bit rows (padding pre-filled 0xEE).
std::vector<std::uint8_t> Reduce(ColourReducer& reducer, const Picture& pic,
                                 std::optional<Palette>* palette = nullptr) {
    reducer.Reset(1);
    reducer.CountColours(pic.bytes.data(), pic.width, pic.height);
    std::optional<Palette> made = reducer.CreatePalette();
    if (palette) *palette = made;
    const int stride8 = (pic.width + 3) & ~3;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride8) * pic.height, 0xEE);
    reducer.MapPixels(pic.bytes.data(), out.data(), pic.width, pic.height);
    return out;
}

std::uint32_t Colour(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

std::vector<Rgb> Repeat(Rgb c, int n) { return std::vector<Rgb>(static_cast<std::size_t>(n), c); }

TEST(ColourReducer, SingleColourGivesSystemColoursTheColourAndBlackFill) {
    ColourReducer& reducer = TheColourReducer();
    std::optional<Palette> palette;
    // 3 pixels wide: 3 bytes of row padding that must be neither counted nor written.
    const std::vector<std::uint8_t> out =
        Reduce(reducer, Picture(Repeat({100, 150, 201}, 6), 3), &palette);
    ASSERT_EQ(reducer.GetColourCount(), 256);
    ASSERT_TRUE(palette.has_value());
    ASSERT_EQ(palette->entries.size(), 256u);
    const PaletteEntry* system = SystemStaticColours();
    for (int i = 0; i < 10; ++i) {
        const PaletteEntry lo = system[i], hi = system[10 + i];
        EXPECT_EQ(reducer.GetColour(i), Colour(lo.red & 0xF8, lo.green & 0xF8, lo.blue & 0xF8));
        EXPECT_EQ(reducer.GetColour(246 + i), Colour(hi.red & 0xF8, hi.green & 0xF8, hi.blue & 0xF8));
    }
    EXPECT_EQ(reducer.GetColour(10), Colour(96, 144, 200));
    EXPECT_EQ(palette->entries[10], (PaletteEntry{96, 144, 200, 0}));
    for (int i = 11; i < 246; ++i) EXPECT_EQ(reducer.GetColour(i), 0u) << i;
    EXPECT_EQ(palette->entries[255], (PaletteEntry{248, 248, 248, 0}));  // white loses its low bits
    EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 10, 10, 0xEE, 10, 10, 10, 0xEE}));
}

TEST(ColourReducer, EdgeColoursMapWhereTheLastEqualEntryPutsThem) {
    struct Case {
        const char* name;
        Rgb colour;
        std::uint8_t index;
        std::uint32_t shownAs;
    };
    const Case cases[] = {
        // Black: the last of the black filler entries sets the cell's index.
        {"black", {0, 0, 0}, 245, 0},
        // White lies in no suppression group; the system white (same 5-bit cell) comes last.
        {"white", {255, 255, 255}, 255, Colour(248, 248, 248)},
        // Dark red shares its cell with system entry 1; the chosen entry 10 comes later.
        {"dark red, also a system colour", {128, 0, 0}, 10, Colour(128, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourReducer& reducer = TheColourReducer();
        const std::vector<std::uint8_t> out = Reduce(reducer, Picture(Repeat(c.colour, 4), 4));
        EXPECT_EQ(out, std::vector<std::uint8_t>(4, c.index));
        EXPECT_EQ(reducer.GetColour(c.index), c.shownAs);
    }
}

// 5-bit cell (r, g, b) as an 8-bit colour.
Rgb Cell(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r << 3), static_cast<std::uint8_t>(g << 3),
            static_cast<std::uint8_t>(b << 3)};
}
std::uint32_t CellColour(int r, int g, int b) { return Colour(r << 3, g << 3, b << 3); }

TEST(ColourReducer, SuppressionShrinksTheNeighboursOfTheLargestCell) {
    // Group around centre (4,4,4): the centre keeps 100; (3,4,4) with 25
    // becomes 2, (5,4,4) with 5 becomes 1 (never 0), (3,3,3) with 50 becomes 5.
    // Lone cells elsewhere with 6, 3, 2 and 1 pixels place them by rank; on
    // equal counts the later cell goes first.
    std::vector<Rgb> pixels;
    auto add = [&](Rgb c, int n) { pixels.insert(pixels.end(), static_cast<std::size_t>(n), c); };
    add(Cell(4, 4, 4), 100);
    add(Cell(3, 3, 3), 50);
    add(Cell(3, 4, 4), 25);
    add(Cell(5, 4, 4), 5);
    add(Cell(0, 0, 17), 6);
    add(Cell(0, 0, 20), 3);
    add(Cell(0, 0, 23), 2);
    add(Cell(0, 0, 26), 1);
    ColourReducer& reducer = TheColourReducer();
    Reduce(reducer, Picture(pixels, 1));
    const std::uint32_t expected[] = {
        CellColour(4, 4, 4),  CellColour(0, 0, 17), CellColour(3, 3, 3), CellColour(0, 0, 20),
        CellColour(3, 4, 4),  CellColour(0, 0, 23), CellColour(5, 4, 4), CellColour(0, 0, 26),
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(reducer.GetColour(10 + i), expected[i]) << i;
    EXPECT_EQ(reducer.GetColour(18), 0u);
}

TEST(ColourReducer, FullListKeepsTheMostFrequentAndRefusesEqualLateComers) {
    // Cells with red 31 lie in no suppression group, so their counts stay.
    struct Case {
        const char* name;
        int lateCount;  // count of one extra cell after 236 cells of count 5
        bool lateKept;
    };
    const Case cases[] = {{"equal count not taken in", 5, false}, {"larger count taken in", 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rgb> pixels;
        for (int i = 0; i < 236; ++i) {
            pixels.insert(pixels.end(), 5, Cell(31, i / 32, i % 32));
        }
        const Rgb late = Cell(31, 31, 31);
        pixels.insert(pixels.end(), static_cast<std::size_t>(c.lateCount), late);
        ColourReducer& reducer = TheColourReducer();
        Reduce(reducer, Picture(pixels, 1));
        std::set<std::uint32_t> chosen;
        for (int i = 10; i < 246; ++i) chosen.insert(reducer.GetColour(i));
        EXPECT_EQ(chosen.size(), 236u);
        EXPECT_EQ(chosen.count(CellColour(31, 31, 31)), c.lateKept ? 1u : 0u);
        // When it is taken in, the first cell (last in the list) drops out.
        EXPECT_EQ(chosen.count(CellColour(31, 0, 0)), c.lateKept ? 0u : 1u);
    }
}

TEST(ColourReducer, DroppedColoursNeverOutnumberKeptOnes) {
    // 400 untouched cells (red 30 and 31) with counts 1..12 in a scrambled order.
    std::vector<Rgb> pixels;
    std::vector<std::pair<std::uint32_t, int>> cells;
    for (int i = 0; i < 400; ++i) {
        const int count = (i * 7) % 12 + 1;
        const Rgb c = Cell(30 + i / 256, (i / 16) % 16 * 2, i % 16 * 2);
        pixels.insert(pixels.end(), static_cast<std::size_t>(count), c);
        cells.emplace_back(Colour(c.r, c.g, c.b), count);
    }
    ColourReducer& reducer = TheColourReducer();
    Reduce(reducer, Picture(pixels, 1));
    std::set<std::uint32_t> chosen;
    for (int i = 10; i < 246; ++i) chosen.insert(reducer.GetColour(i));
    ASSERT_EQ(chosen.size(), 236u);
    int smallestKept = 1000, largestDropped = 0;
    for (const auto& [colour, count] : cells) {
        if (chosen.count(colour)) {
            smallestKept = std::min(smallestKept, count);
        } else {
            largestDropped = std::max(largestDropped, count);
        }
    }
    EXPECT_GE(smallestKept, largestDropped);
    // Kept colours are listed from most to least frequent.
    int previous = 1000;
    for (int i = 10; i < 246; ++i) {
        const auto it = std::find_if(cells.begin(), cells.end(),
                                     [&](const auto& e) { return e.first == reducer.GetColour(i); });
        ASSERT_NE(it, cells.end());
        EXPECT_LE(it->second, previous);
        previous = it->second;
    }
}

TEST(ColourReducer, UncountedColoursMapToTheNearestListColour) {
    // 237 frequent cells fill the list; the one rare cell is mapped to its
    // nearest neighbour (distance 1 stops the search at the first such entry).
    std::vector<Rgb> pixels;
    for (int i = 0; i < 237; ++i) pixels.insert(pixels.end(), 9, Cell(31, i / 32, i % 32));
    pixels.push_back(Cell(31, 31, 31));  // count 1: dropped; neighbour (31,31,30) is gone too
    ColourReducer& reducer = TheColourReducer();
    const std::vector<std::uint8_t> out = Reduce(reducer, Picture(pixels, 1));
    // (31,31,31) shares its cell with system white (entry 255).
    EXPECT_EQ(out[out.size() - 4], 255);
    // The 237th cell (31,7,12) ties with the 236th and is not taken in: it
    // takes a kept neighbour at distance 1. Rows are 4 bytes (1 pixel + padding).
    const std::size_t dropped = 4 * (static_cast<std::size_t>(236) * 9);
    const std::uint8_t index = out[dropped];
    const std::uint32_t shown = reducer.GetColour(index);
    EXPECT_NE(shown, CellColour(31, 7, 12));
    const int dr = 31 - static_cast<int>((shown & 0xFF) >> 3);
    const int dg = 7 - static_cast<int>(((shown >> 8) & 0xFF) >> 3);
    const int db = 12 - static_cast<int>(((shown >> 16) & 0xFF) >> 3);
    EXPECT_EQ(dr * dr + dg * dg + db * db, 1);
}

TEST(ColourReducer, EqualCountsInASuppressionGroupKeepTheEarlierCell) {
    // Group around centre (4,4,4): (4,3,4) is its cell 2 and (3,4,3) its
    // cell 6, though (3,4,3) has the lower cell number. With 40 pixels each,
    // cell 2 is the largest and keeps 40; the other becomes 4. A lone cell
    // of 10 pixels (red 31: in no group) ranks between them.
    std::vector<Rgb> pixels;
    auto add = [&](Rgb c, int n) { pixels.insert(pixels.end(), static_cast<std::size_t>(n), c); };
    add(Cell(3, 4, 3), 40);
    add(Cell(4, 3, 4), 40);
    add(Cell(31, 0, 0), 10);
    ColourReducer& reducer = TheColourReducer();
    Reduce(reducer, Picture(pixels, 1));
    EXPECT_EQ(reducer.GetColour(10), CellColour(4, 3, 4));
    EXPECT_EQ(reducer.GetColour(11), CellColour(31, 0, 0));
    EXPECT_EQ(reducer.GetColour(12), CellColour(3, 4, 3));
}

TEST(ColourReducer, NearestColourTieGoesToTheEarlierListEntry) {
    // A full list: A = (30,12,10) with 20 pixels (entry 10), 234 far cells
    // with 15, B = (30,10,12) with 10 (entry 245). X = (30,10,10) with one
    // pixel drops out and lies at distance 4 from both A and B (every other
    // entry is farther). The search only replaces on a strictly smaller
    // distance, so X takes A, although B has the lower cell number and
    // comes later in the list.
    std::vector<Rgb> pixels;
    auto add = [&](Rgb c, int n) { pixels.insert(pixels.end(), static_cast<std::size_t>(n), c); };
    add(Cell(30, 12, 10), 20);
    add(Cell(30, 10, 12), 10);
    for (int i = 0; i < 234; ++i) add(Cell(31, 16 + i / 32, i % 32), 15);
    add(Cell(30, 10, 10), 1);
    ColourReducer& reducer = TheColourReducer();
    const std::vector<std::uint8_t> out = Reduce(reducer, Picture(pixels, 1));
    ASSERT_EQ(reducer.GetColour(10), CellColour(30, 12, 10));
    ASSERT_EQ(reducer.GetColour(245), CellColour(30, 10, 12));
    for (int i = 0; i < 256; ++i) ASSERT_NE(reducer.GetColour(i), CellColour(30, 10, 10)) << i;
    EXPECT_EQ(out[out.size() - 4], 10);  // X's pixel is the last row (rows of 4 bytes)
}

TEST(ColourReducer, NothingIsCountedForAnEmptyPicture) {
    ColourReducer& reducer = TheColourReducer();
    const std::uint8_t pixel[4] = {1, 2, 3, 0};
    for (auto [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, 1}, std::pair{1, -1}}) {
        reducer.Reset(1);
        reducer.CountColours(pixel, w, h);
        reducer.CreatePalette();
        for (int i = 10; i < 246; ++i) ASSERT_EQ(reducer.GetColour(i), 0u);
    }
}

}  // namespace
}  // namespace peekar
