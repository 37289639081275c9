/*
 * Connects the viewer to the BMP, JPEG, GIF and Qt image decoders and turns their different
 * results into one PictureFault. The BMP and JPEG readers empty the output, then take one of two
 * routes: `reduce` 1 asks the codec for picture, palette and packed DIB together, without a cancel
 * flag, while other values decode into the raster alone and can be cancelled. The GIF reader's int
 * result is passed on as it is, and GifFault interprets it when no frame could be shown. A still
 * picture shown without a packed DIB gets one from StillPictureDib on request.
 */
#include "viewer/picture_decoders.h"

#include "codecs/bmp_file.h"
#include "codecs/dib_output.h"
#include "codecs/gif_file.h"
#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/size_budget.h"
#include "platform/file_bytes.h"
#include "platform/file_open.h"
#include "files/bmp_files.h"
#include "files/picture_files.h"
#include "viewer/image_decoder.h"

namespace peekar {

namespace {

// The loaders of a palette screen that reduces colours: the whole path with
// its palette and reduced DIB (no cancelling; palette screens are rare).
PictureFault ReadReducedBmp(const std::string& path, const DeviceContext& dc, StillPicture& out) {
    const FileBytes file = FileBytes::Read(path, kFileBudgetBytes);
    switch (file.status()) {
        case FileBytes::Status::Ok: break;
        case FileBytes::Status::CannotOpen: return PictureFault::CannotRead;
        case FileBytes::Status::TooLarge:
        case FileBytes::Status::NoMemory: return PictureFault::TooLarge;
    }
    if (LoadBmp(file.bytes(), &out.picture, &dc, &out.palette, 1, nullptr, &out.dib) == 1) {
        return PictureFault::None;
    }
    // LoadBmp's result does not tell the causes apart here, so the same bytes are checked again to
    // separate a picture over the budget from a broken one.
    return BmpOverBudget(file.bytes()) ? PictureFault::TooLarge : PictureFault::Damaged;
}

PictureFault ReadBmp(const std::string& path, const DeviceContext& dc, int reduce,
                     StillPicture& out, const DecodeCancelFlag* cancel) {
    // The cancellable route fills only the raster, so without this reset a reused StillPicture
    // would keep an earlier picture's palette and DIB beside the new pixels.
    out = StillPicture{};
    if (reduce == 1) return ReadReducedBmp(path, dc, out);
    switch (ReadBmpPicture(path, out.picture, cancel)) {
        case BmpPictureResult::Made: return PictureFault::None;
        case BmpPictureResult::CannotRead: return PictureFault::CannotRead;
        case BmpPictureResult::NotLoaded: return PictureFault::Damaged;
        case BmpPictureResult::TooLarge:
        case BmpPictureResult::NoMemory: return PictureFault::TooLarge;
        case BmpPictureResult::Cancelled: return PictureFault::Cancelled;
    }
    return PictureFault::Damaged;
}

PictureFault ReadJpeg(const std::string& path, const DeviceContext& dc, int reduce,
                      StillPicture& out, const DecodeCancelFlag* cancel) {
    out = StillPicture{};
    if (reduce == 1) {
        return JpegResultFault(
            ReadAnyJpegFile(path, &dc, &out.picture, &out.palette, 1, nullptr, &out.dib));
    }
    const int result = ReadAnyJpegPicture(path, out.picture, cancel);
    // JpegResultFault has no case for a stopped decode and its default would call it Damaged, so
    // it is picked out first.
    if (result == kDecodeCancelled) return PictureFault::Cancelled;
    return JpegResultFault(result);
}

}  // namespace

std::string PictureFaultText(PictureFault fault) {
    switch (fault) {
        case PictureFault::None: return {};
        case PictureFault::CannotRead: return "画像を表示できません（ファイルを読み込めません）";
        case PictureFault::Damaged: return "画像を表示できません（ファイルが壊れています）";
        case PictureFault::UnsupportedJpeg:
            return "画像を表示できません（この種類のJPEGには対応していません）";
        case PictureFault::TooLarge:
            return "画像を表示できません（画像が大きすぎてメモリに入りません）";
        case PictureFault::Cancelled: return {};
    }
    return {};
}

PictureFault JpegResultFault(int result) {
    switch (result) {
        case kJpegOk: return PictureFault::None;
        case kJpegCannotOpen: return PictureFault::CannotRead;
        case kJpegNoMemory: return PictureFault::TooLarge;
        case kJpegUnsupported: return PictureFault::UnsupportedJpeg;
        default: return PictureFault::Damaged;
    }
}

PictureFault GifFault(const std::string& path, int result, const std::vector<FrameRect>& rects) {
    switch (result) {
        case 1:  // cannot be opened, or too short to be a GIF
            // Result 1 has two causes, told apart by opening the file again: if it opens, its
            // content was at fault.
            return OpenRegularFile(path) ? PictureFault::Damaged : PictureFault::CannotRead;
        case 2: return PictureFault::TooLarge;
        case 0:
            // Images whose frames were not made: over the budget, or broken.
            for (const FrameRect& r : rects) {
                const std::uint64_t width = static_cast<std::uint64_t>(r.right - r.left);
                const std::uint64_t height = static_cast<std::uint64_t>(r.bottom - r.top);
                // Four bytes a pixel: a 100 x 50 frame is checked as 100 by 200. One rectangle
                // that fails the check makes the whole GIF TooLarge.
                if (!CheckedSize(width, height * 4)) return PictureFault::TooLarge;
            }
            return PictureFault::Damaged;
        default: return PictureFault::Damaged;
    }
}

PictureDecoders DefaultPictureDecoders() {
    PictureDecoders decoders;
    decoders.readBmp = &ReadBmp;
    decoders.readJpeg = &ReadJpeg;
    decoders.readGif = &ReadGifFile;
    decoders.readImage = &ReadImageFile;
    return decoders;
}

PackedDib StillPictureDib(PictureDecoder decoder, const std::string& path, const Raster& picture) {
    PackedDib dib;
    if (decoder == PictureDecoder::Bmp) {
        // Reads the file again rather than using `picture`, so a file changed since it was shown
        // gives its new content. The result is not looked at; the caller tests the DIB for being
        // empty.
        ReadBmpFile(path, nullptr, nullptr, nullptr, 0, nullptr, &dib);
    } else {
        MakePackedDib24(picture, dib);
    }
    return dib;
}

}  // namespace peekar
