// Animated cursors: read, draw every step, save every frame in 16 colours
// and the first frames in full colour.
#include <cstddef>
#include <cstdint>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "full_colour_limit.h"
#include "codecs/ani_reader.h"
#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"

// Each input is parsed twice, by ReadAnimatedCursor for drawing and by CursorFrameImages for the
// full-colour save.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const IconPtr icon = ReadAnimatedCursor(ByteSpan(data, size));
    if (!icon) return 0;
    Raster r{32, 32, RasterPixels(32 * 32, 0xFF808080u)};
    std::vector<std::uint8_t> file;
    const CursorFrameImages frames(ByteSpan(data, size));
    // The draw is the loop's condition: steps count up from 0 until DrawIconEx returns false, so
    // the body works on a step that has just been drawn.
    for (int step = 0; DrawIconEx(r, 0, 0, *icon, step); ++step) {
        (void)IconStepRate(*icon, step);
        // Only steps 0 to 3 are saved, which bounds the encoding work for an input with many
        // steps.
        if (step < 4) {
            (void)IconFrameFileBytes(*icon, step, file);
            const std::vector<IconBitmap> images = ImagesToSave(frames.Step(step), *icon, step);
            if (FewPixels(images)) (void)FullColourIconFileBytes(images);
        }
    }
    return 0;
}
