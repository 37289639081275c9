// gif_play FILE: the viewer's work for one GIF without its window. Loads
// the file as the viewer's ShowGif does (a count, then every frame into the
// slots made for it, transparent pixels marked) and composes one pass of
// the animation on the canvas the viewer shows, frame by frame. Prints the
// decoder's result, the frame count and how many frames have a bitmap.
// bench/hostile/run builds it against peekar_core.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/gif_canvas.h"
#include "codecs/gif_file.h"
#include "files/picture_files.h"

int main(int argc, char** argv) {
    using namespace peekar;
    if (argc != 2) {
        std::fputs("usage: gif_play FILE\n", stderr);
        return 64;
    }
    GifFrames arrays;
    const std::vector<Raster>& bitmaps = arrays.bitmaps;
    const std::vector<FrameRect>& rects = arrays.rects;
    const std::vector<GifFrameControl>& controls = arrays.controls;
    GifFrameSet frames = arrays.Set(true, true);
    PackedDib first;
    const int result = ReadGifFrames(&ReadGifFile, argv[1], nullptr, frames, &first);

    int right = 0, bottom = 0;
    for (const FrameRect& r : rects) {
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    GifCanvas canvas;
    std::size_t withBitmap = 0;
    if (canvas.Reset(right, bottom, 0xFFFFFF)) {
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const Raster* frame = k < bitmaps.size() && !bitmaps[k].empty() ? &bitmaps[k] : nullptr;
            withBitmap += frame != nullptr;
            canvas.Draw(frame, rects[k], k < controls.size() ? controls[k] : GifFrameControl{});
        }
    }
    std::printf("result %d frames %zu with bitmap %zu canvas %dx%d\n", result, rects.size(),
                withBitmap, right, bottom);
    return 0;
}
