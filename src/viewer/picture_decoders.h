// The decoders the viewer loads pictures with, as one table so the viewer
// can be built and driven before every decoder is linked in (and a test can
// stand in for one), and why a picture could not be shown.
#pragma once

#include <string>
#include <vector>

#include "codecs/decode_cancel.h"
#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"
#include "files/picture_files.h"
#include "model/file_kind.h"

namespace peekar {

// Why a picture cannot be shown (None: it can).
enum class PictureFault {
    None,
    CannotRead,       // missing, unreadable, not a regular file
    Damaged,          // not a picture of its kind, or broken
    UnsupportedJpeg,  // a JPEG process no decoder of ours reads
    TooLarge,         // over the memory budget, or the memory could not be had
    Cancelled,        // the decode was stopped before it finished (never shown)
};

// The one line the viewer shows in place of a picture that cannot be shown.
std::string PictureFaultText(PictureFault fault);

// What a result of the JPEG decoders means for the viewer.
PictureFault JpegResultFault(int result);

// Why a GIF gave no frame to show: `result` is ReadGifFile's, `rects` the
// rectangles of the images the file holds.
PictureFault GifFault(const std::string& path, int result, const std::vector<FrameRect>& rects);

// A still picture as the screen draws it. On a true-colour screen only
// `picture` is made (the decoder writes straight into it); a palette screen
// that reduces colours also gets the palette and the reduced packed DIB.
struct StillPicture {
    Raster picture;
    Palette palette;
    PackedDib dib;  // empty: made from the file or the picture when asked for
};

struct PictureDecoders {
    // Each loads a still picture for the screen and says why it could not
    // be shown; `cancel` stops it (PictureFault::Cancelled).
    PictureFault (*readBmp)(const std::string& path, const DeviceContext& dc, int reduce,
                            StillPicture& out, const DecodeCancelFlag* cancel) = nullptr;
    PictureFault (*readJpeg)(const std::string& path, const DeviceContext& dc, int reduce,
                             StillPicture& out, const DecodeCancelFlag* cancel) = nullptr;
    int (*readGif)(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                   PackedDib* firstFrameDib) = nullptr;
    // The formats Qt's image plugins read (viewer/image_decoder.h).
    PictureFault (*readImage)(const std::string& path, const DeviceContext& dc, int reduce,
                              StillPicture& out, const DecodeCancelFlag* cancel) = nullptr;
};

// The program's decoders; an absent one means that format cannot be shown.
PictureDecoders DefaultPictureDecoders();

// The packed DIB the copy and drag commands hand out for a still picture
// shown without one: a BMP file's own DIB as its loader makes it, for the
// other decoders' pictures the 24-bit DIB made from the shown picture.
// Empty when it cannot be made.
PackedDib StillPictureDib(PictureDecoder decoder, const std::string& path, const Raster& picture);

}  // namespace peekar
