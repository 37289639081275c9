// Where the panel and the viewer open: their stored window positions (outer
// rectangles, window frame included), pulled back onto the screen when a
// stored value no longer fits it (another resolution, a damaged settings
// file). Any stored int is accepted; nothing here can overflow.
#pragma once

namespace peekar {

// A window's outer rectangle in screen pixels; right and bottom exclusive.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

struct WindowCorner {
    int x = 0;
    int y = 0;
    bool operator==(const WindowCorner&) const = default;
};

// The panel's top-left corner from CLeft and CTop: a left edge that is
// negative or past the screen's width becomes half the screen's width, a top
// edge that is negative or below the screen's height becomes 0.
WindowCorner PlacePanelCorner(int storedLeft, int storedTop, int screenWidth, int screenHeight);

// The viewer's rectangle from VLeft, VTop, VRight and VBottom: an empty
// rectangle starts at 0,0; an edge off the screen goes back to 0 (the other
// edge stays); a width or height that is not positive or larger than the
// screen becomes half the screen's.
WindowRect PlaceViewerRect(const WindowRect& stored, int screenWidth, int screenHeight);

}  // namespace peekar
