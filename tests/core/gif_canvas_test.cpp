// Composing GIF frames on a canvas: transparent pixels, the disposal
// methods, frames without a bitmap, frames that reach past the canvas, and
// what the canvas gives the screen.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "codecs/gif_canvas.h"

namespace peekar {
namespace {

// The tests here feed hand-made frames to a GifCanvas and compare every pixel exactly. Reset sizes
// and clears the canvas, then each Draw first carries out the disposal left pending by the Draw
// before it and puts its own frame on top, so a frame's disposal shows only after one more Draw.
// The tests rely on that order, and several end with an extra step just to bring the last disposal
// out. The last test calls DrawOpaquePixels directly, without a canvas.
constexpr std::uint32_t kBackground = 0x123456;
// Alpha is 0 but the colour bits are the background's, so an exact comparison also fails when a
// cleared pixel has the wrong colour.
constexpr std::uint32_t t = 0x00123456;  // a transparent canvas pixel
constexpr std::uint32_t R = 0xFFFF0000;
constexpr std::uint32_t G = 0xFF00FF00;
constexpr std::uint32_t B = 0xFF0000FF;
// Its colour differs from that of t on purpose: a skipped frame pixel that was copied to the
// canvas by mistake would show up as 0x00ABCDEF.
constexpr std::uint32_t x = 0x00ABCDEF;  // a frame pixel of the transparent index

// The list runs row by row from the top and must hold width * height values, since nothing here
// checks its length.
Raster Pixels(int width, int height, std::vector<std::uint32_t> pixels) {
    Raster r;
    r.width = width;
    r.height = height;
    r.pixels.assign(pixels.begin(), pixels.end());
    return r;
}

Raster Solid(int width, int height, std::uint32_t colour) {
    return Pixels(width, height, std::vector<std::uint32_t>(std::size_t(width) * height, colour));
}

struct Step {
    std::optional<Raster> frame;  // none: a frame without a bitmap
    // Right and bottom are exclusive: {1, 0, 3, 1} covers the two pixels (1, 0) and (2, 0).
    FrameRect rect;
    GifFrameControl control;
};

GifFrameControl Disposal(std::uint8_t d) { return {false, 0, d}; }
// The frames hold colours rather than indexes, so the 9 matches nothing in them; the pixels to
// skip are those with alpha 0.
constexpr GifFrameControl kTransparent{true, 9, 0};

TEST(GifCanvas, ComposesFramesAsBrowsersShowThem) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::uint32_t> canvas;  // 4 x 2, after the last step
    };
    // In the last case the rectangle {2, 1, 5, 4} meets the 4 x 2 canvas only in (2, 1) and (3,
    // 1). The empty third step then triggers disposal 2, which turns just those two pixels, the
    // last of the list, into t.
    const Case cases[] = {
        {"transparent pixels show the frame before",
         {{Solid(4, 2, R), {0, 0, 4, 2}, {}}, {Pixels(2, 1, {G, x}), {1, 0, 3, 1}, kTransparent}},
         {R, G, R, R,
          R, R, R, R}},
        {"transparent pixels over an empty canvas stay transparent",
         {{Pixels(2, 1, {x, G}), {0, 0, 2, 1}, kTransparent}},
         {t, G, t, t,
          t, t, t, t}},
        {"disposal 0 and 1 leave the frame",
         {{Solid(4, 2, R), {0, 0, 4, 2}, Disposal(0)},
          {Solid(2, 1, G), {1, 0, 3, 1}, Disposal(1)},
          {Solid(1, 1, B), {3, 1, 4, 2}, {}}},
         {R, G, G, R,
          R, R, R, B}},
        {"disposal 2 clears the rectangle to the background",
         {{Solid(4, 2, R), {0, 0, 4, 2}, {}},
          {Solid(2, 1, G), {1, 0, 3, 1}, Disposal(2)},
          {Solid(1, 1, B), {3, 1, 4, 2}, {}}},
         {R, t, t, R,
          R, R, R, B}},
        {"disposal 3 puts back what the rectangle held",
         {{Solid(4, 2, R), {0, 0, 4, 2}, {}},
          {Pixels(2, 1, {G, x}), {1, 0, 3, 1}, {true, 9, 3}},
          {Solid(1, 1, B), {3, 1, 4, 2}, {}}},
         {R, R, R, R,
          R, R, R, B}},
        {"disposal 3 of the first frame gives the empty canvas back",
         {{Solid(4, 2, G), {0, 0, 4, 2}, Disposal(3)}, {Solid(1, 1, B), {0, 0, 1, 1}, {}}},
         {B, t, t, t,
          t, t, t, t}},
        {"restores one after another",
         {{Solid(4, 2, R), {0, 0, 4, 2}, {}},
          {Solid(1, 1, G), {1, 0, 2, 1}, Disposal(3)},
          {Solid(1, 1, B), {2, 0, 3, 1}, Disposal(3)},
          {std::nullopt, {0, 0, 0, 0}, {}}},
         {R, R, R, R,
          R, R, R, R}},
        {"a frame without a bitmap is still disposed of",
         {{Solid(4, 2, R), {0, 0, 4, 2}, {}},
          {std::nullopt, {0, 0, 2, 2}, Disposal(2)},
          {Solid(1, 1, B), {3, 1, 4, 2}, {}}},
         {t, t, R, R,
          t, t, R, B}},
        {"disposal 4 to 7 leave the frame",
         {{Solid(4, 2, R), {0, 0, 4, 2}, Disposal(4)}, {Solid(1, 1, B), {3, 1, 4, 2}, Disposal(7)},
          {Solid(1, 1, G), {0, 0, 1, 1}, {}}},
         {G, R, R, R,
          R, R, R, B}},
        {"frames past the canvas are cut, and so is their disposal",
         {{Solid(4, 2, R), {0, 0, 4, 2}, {}},
          {Solid(3, 3, G), {2, 1, 5, 4}, Disposal(2)},
          {std::nullopt, {0, 0, 0, 0}, {}}},
         {R, R, R, R,
          R, R, t, t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new canvas for each case keeps a pending disposal from reaching the next one.
        GifCanvas canvas;
        ASSERT_TRUE(canvas.Reset(4, 2, kBackground));
        for (const Step& s : c.steps) canvas.Draw(s.frame ? &*s.frame : nullptr, s.rect, s.control);
        EXPECT_EQ(canvas.pixels().pixels, c.canvas);
    }
}

TEST(GifCanvas, ShowsTransparentPixelsAsTheBackground) {
    GifCanvas canvas;
    ASSERT_TRUE(canvas.Reset(3, 2, kBackground));
    const Raster green = Solid(2, 1, G);
    canvas.Draw(&green, {1, 1, 3, 2}, {});
    Raster screen = Solid(4, 3, 0xFF000000);
    // From (1, 0) of the canvas to (2, 1) of the screen: two columns, cut at the screen's edge.
    canvas.CopyTo(screen, 2, 1, 1, 0, 5, 5);
    // kBackground has no alpha bits, and the screen must receive opaque pixels, here 0xFF123456.
    const std::uint32_t bg = 0xFF000000 | kBackground;
    const std::uint32_t k = 0xFF000000;
    EXPECT_EQ(screen.pixels, (std::vector<std::uint32_t>{k, k, k, k,
                                                         k, k, bg, bg,
                                                         k, k, G, G}));
}

TEST(GifCanvas, StartsEachPassCleared) {
    GifCanvas canvas;
    ASSERT_TRUE(canvas.Reset(2, 1, kBackground));
    const Raster green = Solid(2, 1, G);
    canvas.Draw(&green, {0, 0, 2, 1}, Disposal(3));
    // The size is the same as before and the canvas still holds green, as its disposal is pending,
    // so only real clearing gives two t pixels.
    ASSERT_TRUE(canvas.Reset(2, 1, kBackground));
    EXPECT_EQ(canvas.pixels().pixels, (std::vector<std::uint32_t>{t, t}));
    // The disposal of the last frame before the reset is forgotten.
    const Raster blue = Solid(1, 1, B);
    canvas.Draw(&blue, {1, 0, 2, 1}, {});
    EXPECT_EQ(canvas.pixels().pixels, (std::vector<std::uint32_t>{t, B}));
}

TEST(GifCanvas, RefusesACanvasOverTheLimit) {
    GifCanvas canvas;
    // The limit counts bytes at four per pixel: this canvas needs 4,000,000, one more than
    // allowed, while the last call of the test allows exactly that many.
    EXPECT_FALSE(canvas.Reset(1000, 1000, kBackground, 1000 * 1000 * 4 - 1));
    EXPECT_FALSE(canvas.ready());
    EXPECT_TRUE(canvas.pixels().pixels.empty());
    // Drawing on a refused canvas does nothing.
    const Raster green = Solid(1, 1, G);
    canvas.Draw(&green, {0, 0, 1, 1}, {});
    EXPECT_TRUE(canvas.pixels().pixels.empty());
    // 131070 * 131070 is 17,179,344,900 pixels, which does not fit in 32 bits, so the size check
    // has to use wider arithmetic.
    EXPECT_FALSE(canvas.Reset(65535 * 2, 65535 * 2, kBackground));
    EXPECT_TRUE(canvas.Reset(1000, 1000, kBackground, 1000 * 1000 * 4));
}

TEST(GifCanvas, DrawOpaquePixelsSkipsTransparentOnes) {
    Raster target = Solid(3, 1, R);
    const Raster frame = Pixels(3, 1, {x, G, B});
    // From (1, 0) of the frame to (0, 0): G and B over the first two pixels.
    DrawOpaquePixels(target, 0, 0, frame, 1, 0, 3, 1);
    EXPECT_EQ(target.pixels, (std::vector<std::uint32_t>{G, B, R}));
    // Three columns are asked for but the target has two left from column 1: x leaves the B there,
    // G replaces R, and the frame's B is cut off.
    DrawOpaquePixels(target, 1, 0, frame, 0, 0, 3, 1);
    EXPECT_EQ(target.pixels, (std::vector<std::uint32_t>{G, B, G}));
}

}  // namespace
}  // namespace peekar
