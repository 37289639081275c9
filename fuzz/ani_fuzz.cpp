// Animated cursors: read, draw every step, save every frame.
#include <cstddef>
#include <cstdint>

#include "codecs/icon_writer.h"
#include "platform/ani_reader.h"
#include "platform/icon_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace peekar;
    const IconPtr icon = ReadAnimatedCursor(ByteSpan(data, size));
    if (!icon) return 0;
    Raster r{32, 32, std::vector<std::uint32_t>(32 * 32, 0xFF808080u)};
    std::vector<std::uint8_t> file;
    for (int step = 0; DrawIconEx(r, 0, 0, *icon, step); ++step) {
        (void)IconStepRate(*icon, step);
        if (step < 4) (void)IconFrameFileBytes(*icon, step, file);
    }
    return 0;
}
