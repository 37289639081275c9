// ColourReducer: turns a 24-bit picture into 8-bit indexes and a palette of
// 256 colours (the most frequent 5-bit colours after suppression of near
// shades, plus the 20 static system colours). One instance per process.
#pragma once

#include <cstdint>
#include <optional>

#include "codecs/packed_dib.h"

namespace peekar {

class ColourReducer {
public:
    struct Cell {
        std::uint32_t count;
        std::uint32_t index;
    };
    struct ListEntry {
        std::uint32_t colour;     // r bits 0-7, g bits 8-15, b bits 16-23 (5-bit values)
        std::uint32_t frequency;  // cell count, or all bits set for a system colour
    };

    void Reset(int addSystemColours);
    void CountColours(const std::uint8_t* pixels, int width, int height);
    // Selects the colours and assigns the indexes; returns the palette.
    std::optional<Palette> CreatePalette();
    int GetColourCount() const;
    std::uint32_t GetColour(int i) const;  // 0x00BBGGRR with 8-bit values
    void MapPixels(const std::uint8_t* source, std::uint8_t* destination, int width,
                   int height) const;

private:
    void SelectColours();
    void AddSystemColours();
    void AssignNearest();

    Cell m_histogram[32768];
    ListEntry m_colourList[256];
    int m_colourCount = 0;
    int m_addSystemColours = 0;
};

// The process-wide reducer shared by the BMP loader and the JPEG output stage.
ColourReducer& TheColourReducer();

}  // namespace peekar
