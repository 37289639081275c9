/*
 * Joins file reading to the picture decoders. Each reader first resets its outputs, reads the file
 * within the size budget, turns a read failure into the result code of its format, and otherwise
 * passes the bytes to the decoder. Two paths differ: a plain BMP copy skips the decoder, and the
 * orientation reader looks only at the front of the file. The GIF frame reader runs its read
 * function twice, since the slots can be made only when the frame count is known.
 */
#include "files/picture_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "codecs/bmp_file.h"
#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/jpeg_orientation.h"
#include "codecs/size_budget.h"
#include "files/bmp_copy.h"
#include "files/bmp_files.h"
#include "platform/file_bytes.h"
#include "platform/file_open.h"

namespace peekar {

int JpegReadResult(FileBytes::Status status) {
    switch (status) {
        case FileBytes::Status::Ok: return kJpegOk;
        case FileBytes::Status::CannotOpen: return kJpegCannotOpen;
        // The JPEG results have no code of their own for a file over the budget, so it counts as
        // out of memory.
        case FileBytes::Status::TooLarge:
        case FileBytes::Status::NoMemory: return kJpegNoMemory;
    }
    // Reached only by a value outside the enum; the switch has no default.
    return kJpegCannotOpen;
}

int ReadBmpFile(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                Palette* palette, int reduce, const std::string* copyPath,
                PackedDib* packedDibOut, CopyOutcome* copyOutcome) {
    // Cleared before the file is touched, so that an early return cannot leave an older picture in
    // the caller's block.
    if (packedDibOut) packedDibOut->clear();
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    if (copyPath && !bitmap && !packedDibOut && reduce != 1) {
        // Only the copy is wanted, and it is the file's own bytes: the
        // picture need not pass through memory.
        const CopyOutcome copy = CopyBmpFile(path, *copyPath);
        if (copyOutcome) *copyOutcome = copy;
        // The return value is 0 even when the copy was written; only copyOutcome tells what became
        // of it.
        return 0;
    }
    const FileBytes file = FileBytes::Read(path, kFileBudgetBytes);
    if (!file.ok()) return 0;
    // Holds the copy sink for the length of the call below. Without a copy path, sink() is null.
    OptionalBmpFileCopy copy(copyPath);
    return LoadBmp(file.bytes(), bitmap, dc, palette, reduce, copy.sink(), packedDibOut, nullptr,
                   copyOutcome);
}

int ReadJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                 Palette* palette, int reduce, const std::string* copyPath,
                 PackedDib* packedDibOut, CopyOutcome* copyOutcome) {
    if (packedDibOut) packedDibOut->clear();
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    const FileBytes file = FileBytes::Read(path, kFileBudgetBytes);
    if (!file.ok()) return JpegReadResult(file.status());
    OptionalBmpFileCopy copy(copyPath);
    return DecodeJpeg(file.bytes(), dc, bitmap, palette, reduce, copy.sink(), packedDibOut,
                      copyOutcome);
}

int ReadAnyJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                    Palette* palette, int reduce, const std::string* copyPath,
                    PackedDib* packedDibOut, CopyOutcome* copyOutcome) {
    if (packedDibOut) packedDibOut->clear();
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    const FileBytes file = FileBytes::Read(path, kFileBudgetBytes);
    if (!file.ok()) return JpegReadResult(file.status());
    OptionalBmpFileCopy copy(copyPath);
    return DecodeAnyJpeg(file.bytes(), dc, bitmap, palette, reduce, copy.sink(), packedDibOut,
                         copyOutcome);
}

int ReadGifFile(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                PackedDib* firstFrameDib) {
    if (firstFrameDib) firstFrameDib->clear();
    // A caller that looks at the count after a failed read finds 0, not the count of an earlier
    // file.
    if (frameSet) frameSet->frameCount = 0;
    FileBytes file;
    // A failed allocation may also come as an exception, which gets the same result as the
    // NoMemory status.
    try {
        file = FileBytes::Read(path, kFileBudgetBytes);
    } catch (const std::bad_alloc&) {
        return kGifNoMemory;
    }
    switch (file.status()) {
        case FileBytes::Status::Ok:
            break;
        case FileBytes::Status::CannotOpen:
            return kGifCannotOpen;
        case FileBytes::Status::TooLarge:
        case FileBytes::Status::NoMemory:
            return kGifNoMemory;
    }
    return DecodeGif(file.bytes(), dc, frameSet, firstFrameDib);
}

int ReadGifFrames(ReadGifFunction read, const std::string& path, const DeviceContext* dc,
                  GifFrameSet& frames, PackedDib* firstFrameDib) {
    if (firstFrameDib) firstFrameDib->clear();
    GifFrameSet counting;
    // The counting pass shares the caller's cancel flag, so a cancel during either pass is seen.
    counting.cancel = frames.cancel;
    // The result is not used: the second call meets the same file and reports its own result.
    // Passing null for the first-frame block leaves that work to the second call.
    read(path, dc, &counting, nullptr);
    frames.frameCount = 0;
    // Looked at before any slots are made, because a cancelled pass may have counted too few
    // frames.
    if (DecodeCancelled(frames.cancel)) return kDecodeCancelled;
    if (!MakeGifFrameSlots(frames, counting.frameCount)) return kGifNoMemory;
    return read(path, dc, &frames, firstFrameDib);
}

BmpPictureResult ReadBmpPicture(const std::string& path, Raster& picture, const DecodeCancelFlag* cancel) {
    // Emptied first, so each early return below leaves no older picture behind.
    picture = Raster{};
    FileBytes file;
    try {
        file = FileBytes::Read(path, kFileBudgetBytes);
    } catch (const std::bad_alloc&) {
        return BmpPictureResult::NoMemory;
    }
    switch (file.status()) {
        case FileBytes::Status::Ok: break;
        case FileBytes::Status::CannotOpen: return BmpPictureResult::CannotRead;
        case FileBytes::Status::TooLarge: return BmpPictureResult::TooLarge;
        case FileBytes::Status::NoMemory: return BmpPictureResult::NoMemory;
    }
    // Reading a large file can take long, so a cancel that came meanwhile ends the work before
    // decoding starts.
    if (DecodeCancelled(cancel)) return BmpPictureResult::Cancelled;
    return LoadBmpPicture(file.bytes(), picture, cancel);
}

int ReadAnyJpegPicture(const std::string& path, Raster& picture, const DecodeCancelFlag* cancel) {
    FileBytes file;
    try {
        file = FileBytes::Read(path, kFileBudgetBytes);
    } catch (const std::bad_alloc&) {
        // Here the picture is emptied on each early return, not at the top; a new return before
        // the decode must do the same.
        picture = Raster{};
        return kJpegNoMemory;
    }
    if (!file.ok()) {
        picture = Raster{};
        return JpegReadResult(file.status());
    }
    if (DecodeCancelled(cancel)) {
        picture = Raster{};
        return kDecodeCancelled;
    }
    return DecodeAnyJpegPicture(file.bytes(), picture, cancel);
}

int ReadJpegOrientation(const std::string& path) {
    // EXIF blocks stand right after the start marker; an APP0 and the APP1
    // itself take at most 64 KiB each.
    constexpr std::size_t kHeadBytes = 256 * 1024;
    const UniqueFd fd = OpenRegularFile(path);
    if (!fd) return kOrientationAsStored;
    std::vector<std::uint8_t> head(kHeadBytes);
    std::size_t filled = 0;
    // read may stop short, so the loop goes on until the buffer is full or the file ends. A file
    // shorter than the buffer is normal.
    while (filled < head.size()) {
        const ssize_t n = ::read(fd.get(), head.data() + filled, head.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        // A read error also ends the loop, and the bytes read so far are still searched.
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    // Only the filled part is passed on, not the zeros behind it.
    return JpegExifOrientation(ByteSpan(head.data(), filled));
}

}  // namespace peekar
