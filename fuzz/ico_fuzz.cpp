// Icon and cursor files and bare icon images: count, extract, draw, save in
// 16 colours and in full colour.
#include <cstddef>
#include <cstdint>

#include "codecs/icon_writer.h"
#include "codecs/icon_writer_full.h"
#include "full_colour_limit.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"
#include "codecs/icon_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const ByteSpan bytes(data, size);
    (void)CountIconsInBytes(bytes);
    if (const IconPtr icon = ExtractIconFromBytes(bytes, 0)) {
        Raster r{40, 40, RasterPixels(40 * 40, 0xFF808080u)};
        // The offset moves with the step, x from -5 to 5 and y from -3 to 3, so an icon can cross
        // the raster's edges: step 0 draws at (-5, -3), step 5 at (0, 2).
        for (int step = 0; DrawIconEx(r, step % 11 - 5, step % 7 - 3, *icon, step); ++step) {}
        (void)IconFileBytes(*icon);
        IconDecodeBudget budget;
        const std::vector<IconBitmap> images =
            ImagesToSave(ReadIconImages(SpanSource(bytes), 0, budget), *icon, 0);
        if (FewPixels(images)) (void)FullColourIconFileBytes(images);
    }
    // The same bytes are tried again as a bare icon image, also when no icon could be extracted
    // above.
    IconBitmap bitmap;
    if (DecodeIconImage(bytes, bitmap)) (void)ScaleIconBitmap(bitmap, 32, 32);
    return 0;
}
