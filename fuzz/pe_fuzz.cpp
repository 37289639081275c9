// Programs and libraries (PE32, PE32+, NE): count, extract and draw every
// icon, and read every image of the first ones as a full-colour save does.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "codecs/icon_image.h"
#include "codecs/icon_image_set.h"
#include "codecs/icon_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const ByteSpan bytes(data, size);
    const int count = CountIconsInBytes(bytes);
    Raster r{32, 32, RasterPixels(32 * 32, 0xFF808080u)};
    for (int i = 0; i < std::min(count, 16); ++i) {
        if (const IconPtr icon = ExtractIconFromBytes(bytes, i)) DrawIcon(r, 0, 0, *icon);
        if (i < 4) {
            IconDecodeBudget budget;
            (void)ReadIconImages(SpanSource(bytes), i, budget);
        }
    }
    return 0;
}
