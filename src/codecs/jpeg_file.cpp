/*
 * Runs the baseline decoder over a file's bytes and delivers the picture in one of three ways: as
 * a finished DIB, through a row sink, or straight into a raster. Each way makes a fresh
 * JpegDecoderState, sets it up, decodes through RunGuarded and then looks at frameRead rather than
 * at the result code alone, so a file that breaks off halfway still yields the part that was
 * decoded. A non-zero result can therefore come together with a picture.
 */
#include "codecs/jpeg_file.h"

#include <memory>
#include <new>

#include "codecs/colour_reducer.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_mcu_draw.h"
#include "codecs/size_budget.h"

namespace peekar {

namespace {

// RunJpegDecode, with a failed allocation of the decoder's own (its state,
// tables, drawing strips) answered as "no memory".
int RunGuarded(JpegDecoderState& state, ByteSpan file) {
    try {
        return RunJpegDecode(state, file);
    } catch (const std::bad_alloc&) {
        return kJpegNoMemory;
    }
}

// Decodes into a fresh state and hands the picture to the output stage
// whenever the frame header was read, whatever the result.
int DecodeWithState(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
                    int reduce, BmpCopySink* copySink, PackedDib* packedDibOut,
                    CopyOutcome* copyOutcome) {
    std::unique_ptr<JpegDecoderState> state(new (std::nothrow) JpegDecoderState);
    if (!state) return kJpegNoMemory;
    state->reduce = reduce;
    if (reduce == 1) TheColourReducer().Reset(1);
    const int result = RunGuarded(*state, file);
    if (state->frameRead) {
        const bool written =
            reduce == 1 ? FinishDib8(state->out, dc, bitmap, palette, copySink, packedDibOut)
                        : FinishDib24(state->out, dc, bitmap, palette, copySink, packedDibOut);
        if (copyOutcome && copySink) *copyOutcome = written ? CopyOutcome::Written : CopyOutcome::Failed;
    }
    ReleaseDibOutput(state->out);
    return result;
}

}  // namespace

int DecodeJpeg(ByteSpan file, const DeviceContext* dc, Raster* bitmap, Palette* palette,
               int reduce, BmpCopySink* copySink, PackedDib* packedDibOut,
               CopyOutcome* copyOutcome) {
    // Both outputs are reset before anything can fail, so a return without memory leaves an empty
    // packed DIB and NotMade, not the caller's old values.
    if (packedDibOut) packedDibOut->clear();
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    return DecodeWithState(file, dc, bitmap, palette, reduce, copySink, packedDibOut,
                           copyOutcome);
}

int DecodeJpegRows(ByteSpan file, JpegRowSink& sink, const DecodeCancelFlag* cancel) {
    std::unique_ptr<JpegDecoderState> state(new (std::nothrow) JpegDecoderState);
    if (!state) return kJpegNoMemory;
    state->target.rows = &sink;
    state->target.cancel = cancel;
    const int result = RunGuarded(*state, file);
    // A cancelled decode never reaches End, so a sink cannot rely on that call to release what it
    // holds.
    if (state->frameRead && result != kDecodeCancelled) sink.End(state->out);
    return result;
}

int DecodeJpegPicture(ByteSpan file, Raster& picture, const DecodeCancelFlag* cancel) {
    std::unique_ptr<JpegDecoderState> state(new (std::nothrow) JpegDecoderState);
    if (!state) {
        picture = Raster{};
        return kJpegNoMemory;
    }
    state->target.screen = &picture;
    state->target.cancel = cancel;
    const int result = RunGuarded(*state, file);
    if (result == kDecodeCancelled || !state->frameRead) {
        picture = Raster{};
    } else {
        // A reused raster can still hold older pixels, so the part that the decode did not reach
        // has to be painted over; the MCU position says where it stopped.
        BlackenUndrawn(picture, state->mcuX, state->mcuY, state->maxV8);
    }
    return result;
}

}  // namespace peekar
