#include "codecs/jpeg_file.h"

#include <memory>

#include "codecs/colour_reducer.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/size_budget.h"

namespace peekar {

namespace {

// Decodes into a fresh state and hands the picture to the output stage
// whenever the frame header was read, whatever the result.
int DecodeWithState(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                    int reduce, const std::string* copyPath, PackedDib* packedDibOut,
                    CopyOutcome* copyOutcome) {
    auto state = std::make_unique<JpegDecoderState>();
    state->reduce = reduce;
    if (reduce == 1) TheColourReducer().Reset(1);
    const int result = RunJpegDecode(*state, file);
    if (state->frameRead) {
        const bool written =
            reduce == 1 ? FinishDib8(state->out, dc, bitmap, palette, copyPath, packedDibOut)
                        : FinishDib24(state->out, dc, bitmap, palette, copyPath, packedDibOut);
        if (copyOutcome && copyPath) *copyOutcome = written ? CopyOutcome::Written : CopyOutcome::Failed;
    }
    ReleaseDibOutput(state->out);
    return result;
}

}  // namespace

int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, const std::string* copyPath, PackedDib* packedDibOut,
               CopyOutcome* copyOutcome) {
    if (packedDibOut) packedDibOut->clear();
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    return DecodeWithState(file, dc, bitmap, palette, reduce, copyPath, packedDibOut,
                           copyOutcome);
}

}  // namespace peekar
