// The decoders the viewer loads pictures with, as one table so the viewer
// can be built and driven before every decoder is linked in, and why a
// picture could not be shown.
#pragma once

#include <string>
#include <vector>

#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"
#include "files/picture_files.h"

namespace peekar {

// Why a picture cannot be shown (None: it can).
enum class PictureFault {
    None,
    CannotRead,       // missing, unreadable, not a regular file
    Damaged,          // not a picture of its kind, or broken
    UnsupportedJpeg,  // a JPEG process no decoder of ours reads
    TooLarge,         // over the memory budget
};

// The one line the viewer shows in place of a picture that cannot be shown.
std::string PictureFaultText(PictureFault fault);

// What a result of the JPEG decoders means for the viewer.
PictureFault JpegResultFault(int result);

// Why a GIF gave no frame to show: `result` is ReadGifFile's, `rects` the
// rectangles of the images the file holds.
PictureFault GifFault(const std::string& path, int result, const std::vector<FrameRect>& rects);

struct PictureDecoders {
    // Each loads a still picture the way ReadBmpFile and ReadAnyJpegFile do
    // and says why it could not be shown.
    PictureFault (*readBmp)(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                            Palette* palette, int reduce, const std::string* copyPath,
                            PackedDib* packedDibOut) = nullptr;
    PictureFault (*readJpeg)(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                             Palette* palette, int reduce, const std::string* copyPath,
                             PackedDib* packedDibOut) = nullptr;
    int (*readGif)(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                   PackedDib* firstFrameDib) = nullptr;
    // The formats Qt's image plugins read, as readBmp.
    PictureFault (*readImage)(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                              Palette* palette, int reduce, const std::string* copyPath,
                              PackedDib* packedDibOut) = nullptr;
};

// The program's decoders; an absent one means that format cannot be shown.
PictureDecoders DefaultPictureDecoders();

}  // namespace peekar
