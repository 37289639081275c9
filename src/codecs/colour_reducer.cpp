/*
 * Reduces 24-bit pictures to at most 256 colours through a histogram of 32 x 32 x 32 cells, 5 bits
 * per component. For each picture the calls go in order: Reset, CountColours, CreatePalette, then
 * GetColour and MapPixels. CreatePalette picks the most frequent cells and also stores in each
 * used cell the index of its palette entry, so MapPixels needs just one lookup per pixel. The
 * histogram and colour list stay in the object between calls.
 */
#include "codecs/colour_reducer.h"

#include <cstring>

namespace peekar {

namespace {

constexpr int kChosenMax = 236;  // 256 minus the 20 static system colours
constexpr std::uint32_t kSystemFrequency = 0xFFFFFFFFu;

// Takes 5-bit components, red highest: (31, 0, 1) is cell 31745. A component above 31 would spill
// into its neighbour's bits.
constexpr std::uint32_t CellNumber(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r << 10) | (g << 5) | b;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels take 16 bytes at 24 bits and 8 bytes at 8
// bits.
constexpr std::size_t Stride24(int width) { return (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }
constexpr std::size_t Stride8(int width) { return (static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }

// The 15 cells of a suppression group, as offsets from its centre: the
// centre, the rest of the 2x2x2 cube below it, the rest of the cube above.
constexpr int kGroupOffsets[15][3] = {
    {0, 0, 0},   {-1, 0, 0},  {0, -1, 0}, {0, 0, -1}, {-1, -1, 0},
    {0, -1, -1}, {-1, 0, -1}, {-1, -1, -1}, {1, 0, 0}, {0, 1, 0},
    {0, 0, 1},   {1, 1, 0},   {0, 1, 1},  {1, 0, 1},  {1, 1, 1},
};

}  // namespace

// Must come before each new picture: counts add up, SelectColours extends the list it finds, and
// AssignNearest relies on indexes starting at 0.
void ColourReducer::Reset(int addSystemColours) {
    std::memset(m_histogram, 0, sizeof m_histogram);
    std::memset(m_colourList, 0, sizeof m_colourList);
    m_colourCount = 0;
    m_addSystemColours = addSystemColours;
}

void ColourReducer::CountColours(const std::uint8_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const std::size_t stride = static_cast<std::size_t>(Stride24(width));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = pixels + stride * static_cast<std::size_t>(y);
        const std::uint8_t* end = p + 3 * static_cast<std::size_t>(width);
        for (; p != end; p += 3) {
            // Pixels are stored blue first, so p[2] is red.
            ++m_histogram[CellNumber(p[2] >> 3, p[1] >> 3, p[0] >> 3)].count;
        }
    }
}

void ColourReducer::SelectColours() {
    // 1. Suppression: in each group only the most frequent cell keeps its
    // count; the others shrink to a tenth (at least 1), so near shades of
    // one colour do not crowd out other colours.
    for (int r = 1; r <= 28; r += 3) {
        // Centres 1, 4, ... 28 with offsets of -1 to 1 give groups that share no cell, so a count
        // is cut at most once. Cells with a component of 30 or 31 lie in no group and keep their
        // counts.
        for (int g = 1; g <= 28; g += 3) {
            for (int b = 1; b <= 28; b += 3) {
                std::uint32_t cells[15];
                int largest = 0;
                for (int i = 0; i < 15; ++i) {
                    cells[i] = CellNumber(static_cast<std::uint32_t>(r + kGroupOffsets[i][0]),
                                    static_cast<std::uint32_t>(g + kGroupOffsets[i][1]),
                                    static_cast<std::uint32_t>(b + kGroupOffsets[i][2]));
                    if (m_histogram[cells[i]].count > m_histogram[cells[largest]].count) {
                        largest = i;
                    }
                }
                if (m_histogram[cells[largest]].count == 0) continue;
                for (int i = 0; i < 15; ++i) {
                    std::uint32_t& count = m_histogram[cells[i]].count;
                    if (i == largest || count == 0) continue;
                    // 57 becomes 5 and 7 becomes 1. A used cell must not fall to 0, which means
                    // unused: AssignNearest would then pass it over.
                    count /= 10;
                    if (count == 0) count = 1;
                }
            }
        }
    }

    // 2. The most frequent cells, kept sorted by frequency, largest first;
    // a cell goes before earlier cells of the same count.
    for (std::uint32_t cell = 0; cell < 32768; ++cell) {
        const std::uint32_t count = m_histogram[cell].count;
        if (count == 0) continue;
        // Once the list is full, a cell must beat the last entry outright; on a tie the earlier
        // cell stays.
        if (m_colourCount == kChosenMax && m_colourList[kChosenMax - 1].frequency >= count) {
            continue;
        }
        // For counts 90, 40, 40, 10 and a new 40 the search ends at 1, ahead of both equal
        // entries.
        int low = 0;
        int high = m_colourCount;  // first entry with frequency <= count lies in [low, high]
        while (low < high) {
            const int mid = (low + high) / 2;
            if (m_colourList[mid].frequency <= count) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        // In a full list the last entry is left out of the move and so drops off.
        const int moved = (m_colourCount == kChosenMax ? kChosenMax - 1 : m_colourCount) - low;
        if (moved > 0) {
            std::memmove(&m_colourList[low + 1], &m_colourList[low],
                         static_cast<std::size_t>(moved) * sizeof(ListEntry));
        }
        const std::uint32_t r = cell >> 10;
        const std::uint32_t g = (cell >> 5) & 31;
        const std::uint32_t b = cell & 31;
        m_colourList[low] = ListEntry{r | (g << 8) | (b << 16), count};
        if (m_colourCount < kChosenMax) ++m_colourCount;
    }

    // 3.
    if (m_addSystemColours == 1) AddSystemColours();

    // 4. A later entry with the same colour overwrites an earlier one's index.
    for (int i = 0; i < m_colourCount; ++i) {
        const std::uint32_t c = m_colourList[i].colour;
        m_histogram[CellNumber(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)].index =
            static_cast<std::uint32_t>(i);
    }
}

void ColourReducer::AddSystemColours() {
    // Chosen colours move to 10..245, between the two halves of the system colours. The whole
    // block moves even when fewer were chosen, so the unfilled entries stay zero (black) and the
    // count becomes 256 regardless.
    std::memmove(&m_colourList[10], &m_colourList[0], kChosenMax * sizeof(ListEntry));
    const PaletteEntry* system = SystemStaticColours();
    auto entry = [](const PaletteEntry& e) {
        const std::uint32_t r = e.red >> 3;
        const std::uint32_t g = e.green >> 3;
        const std::uint32_t b = e.blue >> 3;
        return ListEntry{r | (g << 8) | (b << 16), kSystemFrequency};
    };
    for (int i = 0; i < 10; ++i) {
        m_colourList[i] = entry(system[i]);
        m_colourList[246 + i] = entry(system[10 + i]);
    }
    m_colourCount = 256;
}

void ColourReducer::AssignNearest() {
    for (std::uint32_t cell = 0; cell < 32768; ++cell) {
        Cell& h = m_histogram[cell];
        // Index 0 doubles as "not assigned yet". The cell of entry 0 is therefore searched again,
        // but matches that entry at distance 0 and keeps its index.
        if (h.count == 0 || h.index != 0) continue;
        const int r = static_cast<int>(cell >> 10);
        const int g = static_cast<int>((cell >> 5) & 31);
        const int b = static_cast<int>(cell & 31);
        int best = 0x7FFFFFFF;
        std::uint32_t bestIndex = 0;
        for (int i = 0; i < m_colourCount; ++i) {
            const std::uint32_t c = m_colourList[i].colour;
            const int dr = r - static_cast<int>(c & 0xFF);
            const int dg = g - static_cast<int>((c >> 8) & 0xFF);
            const int db = b - static_cast<int>((c >> 16) & 0xFF);
            const int d = dr * dr + dg * dg + db * db;
            if (d < best) {
                best = d;
                bestIndex = static_cast<std::uint32_t>(i);
                // Cells in the list other than entry 0's already have an index, so for the rest a
                // distance of 1 cannot be improved on.
                if (best <= 1) break;
            }
        }
        h.index = bestIndex;
    }
}

// Call it once per Reset; besides the palette it prepares the indexes MapPixels reads. Components
// go back to 8 bits by a shift, so 31 becomes 248.
std::optional<Palette> ColourReducer::CreatePalette() {
    SelectColours();
    AssignNearest();
    Palette palette;
    palette.entries.resize(static_cast<std::size_t>(m_colourCount));
    for (int i = 0; i < m_colourCount; ++i) {
        const std::uint32_t c = m_colourList[i].colour;
        palette.entries[static_cast<std::size_t>(i)] =
            PaletteEntry{static_cast<std::uint8_t>((c & 0xFF) << 3),
                         static_cast<std::uint8_t>(((c >> 8) & 0xFF) << 3),
                         static_cast<std::uint8_t>(((c >> 16) & 0xFF) << 3), 0};
    }
    return palette;
}

int ColourReducer::GetColourCount() const { return m_colourCount; }

// Red is in the low byte: the 5-bit colour (31, 0, 1) gives 0x0800F8. After a Reset, entries past
// the colour count read as 0.
std::uint32_t ColourReducer::GetColour(int i) const {
    if (i < 0 || i >= 256) return 0;
    const std::uint32_t c = m_colourList[i].colour;
    return ((c & 0xFF) << 3) | ((((c >> 8) & 0xFF) << 3) << 8) | ((((c >> 16) & 0xFF) << 3) << 16);
}

// The source must be the picture that was counted, since a cell without a count gets no nearest
// colour. Padding bytes at the row ends of the destination are not written.
void ColourReducer::MapPixels(const std::uint8_t* source, std::uint8_t* destination, int width,
                              int height) const {
    if (width <= 0 || height <= 0) return;
    const std::size_t stride24 = static_cast<std::size_t>(Stride24(width));
    const std::size_t stride8 = static_cast<std::size_t>(Stride8(width));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = source + stride24 * static_cast<std::size_t>(y);
        std::uint8_t* d = destination + stride8 * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, s += 3) {
            d[x] = static_cast<std::uint8_t>(m_histogram[CellNumber(s[2] >> 3, s[1] >> 3, s[0] >> 3)].index);
        }
    }
}

// One reducer, made on the first call, is shared by its callers, so one picture's calls must
// finish before the next picture's Reset.
ColourReducer& TheColourReducer() {
    static ColourReducer reducer;
    return reducer;
}

}  // namespace peekar
