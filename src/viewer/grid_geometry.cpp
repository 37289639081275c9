/*
 * Divides the client size by the cell pitch to count whole rows and columns, and converts between
 * cell numbers and pixel positions.
 */
#include "viewer/grid_geometry.h"

namespace peekar {

int GridGeometry::Rows() const {
    if (PitchY() <= 0 || clientHeight <= 0) return 0;
    return clientHeight / PitchY();
}

int GridGeometry::Columns() const {
    if (PitchX() <= 0 || clientWidth <= 0) return 0;
    return clientWidth / PitchX();
}

GridPoint GridGeometry::CellOrigin(int cell) const {
    const int columns = Columns();
    if (columns <= 0) return {gapX, gapY};
    return {gapX + (cell % columns) * PitchX(), gapY + (cell / columns) * PitchY()};
}

int GridGeometry::CellAt(int x, int y) const {
    if (x < 0 || y < 0 || PitchX() <= 0 || PitchY() <= 0) return -1;
    const int row = y / PitchY();
    const int column = x / PitchX();
    const int columns = Columns();
    // With the default pitch of 42, a client 100 wide has 2 columns, so x = 90 gives column 2: no
    // cell.
    if (column >= columns || row >= Rows()) return -1;
    return row * columns + column;
}

}  // namespace peekar
