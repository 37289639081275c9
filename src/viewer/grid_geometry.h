// The icon grid's layout: cells of one icon each, a gap to the left of and
// above every icon, numbered row by row; partial rows and columns at the
// right and bottom edges are not used.
#pragma once

namespace peekar {

struct GridPoint {
    int x = 0;
    int y = 0;
};

struct GridGeometry {
    int cellWidth = 32;
    int cellHeight = 32;
    int gapX = 10;
    int gapY = 10;
    int clientWidth = 0;
    int clientHeight = 0;

    int PitchX() const { return gapX + cellWidth; }
    int PitchY() const { return gapY + cellHeight; }
    int Rows() const;
    int Columns() const;
    int CellsPerPage() const { return Rows() * Columns(); }

    // Top-left corner of cell c's icon.
    GridPoint CellOrigin(int cell) const;
    // The cell under a client point, -1 for none (the strip right of the last
    // column, below the last row, or a grid without cells). A gap belongs to
    // the cell to its right and below it.
    int CellAt(int x, int y) const;
};

}  // namespace peekar
