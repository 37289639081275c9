// The picture decoders over files named by path: the file is read whole
// (within the file budget) and handed to the decoder of its format. A file
// that cannot be read gives the decoder's own "cannot open" or "no memory"
// result.
#pragma once

#include <string>

#include "codecs/bmp_file.h"
#include "codecs/decode_cancel.h"
#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"
#include "platform/file_bytes.h"

namespace peekar {

// LoadBmp over the file at `path`; 0 when it cannot be read. When only an
// unreduced copy is asked for (no bitmap, no packed DIB, reduce not 1) the
// copy is made by CopyBmpFile, the picture never read into memory.
int ReadBmpFile(const std::string& path, Raster* bitmap, const DeviceContext* dc,
                Palette* palette, int reduce, const std::string* copyPath,
                PackedDib* packedDibOut, CopyOutcome* copyOutcome = nullptr);

// The JPEG decoders' result for a file that could not be read whole.
int JpegReadResult(FileBytes::Status status);

// DecodeJpeg over the file at `path`.
int ReadJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                 Palette* palette, int reduce, const std::string* copyPath,
                 PackedDib* packedDibOut, CopyOutcome* copyOutcome = nullptr);

// DecodeAnyJpeg over the file at `path`.
int ReadAnyJpegFile(const std::string& path, const DeviceContext* dc, Raster* bitmap,
                    Palette* palette, int reduce, const std::string* copyPath,
                    PackedDib* packedDibOut, CopyOutcome* copyOutcome = nullptr);

// DecodeGif over the file at `path`.
int ReadGifFile(const std::string& path, const DeviceContext* dc, GifFrameSet* frameSet,
                PackedDib* firstFrameDib);

// The two calls the viewer makes for one file: the count, then the decoding
// call into the slots MakeGifFrameSlots makes for that count. `read` is
// ReadGifFile or a stand-in for it. Returns the decoding call's result, or
// 2 when the slots cannot be had (nothing is decoded then), or
// kDecodeCancelled when frames.cancel was set during either call.
using ReadGifFunction = int (*)(const std::string& path, const DeviceContext* dc,
                                GifFrameSet* frameSet, PackedDib* firstFrameDib);
int ReadGifFrames(ReadGifFunction read, const std::string& path, const DeviceContext* dc,
                  GifFrameSet& frames, PackedDib* firstFrameDib);

// The EXIF orientation (JpegExifOrientation) of the JPEG file at `path`,
// read from its first 256 KiB, where the segments before the first scan
// stand; 1 when the file cannot be read.
int ReadJpegOrientation(const std::string& path);

// For the screen, over the file at `path`: LoadBmpPicture and
// DecodeAnyJpegPicture. A file that cannot be read leaves `picture` empty
// with the result those give for it; `cancel` is also looked at once the
// file is read. Throw nothing.
BmpPictureResult ReadBmpPicture(const std::string& path, Raster& picture,
                                const DecodeCancelFlag* cancel = nullptr);
int ReadAnyJpegPicture(const std::string& path, Raster& picture, const DecodeCancelFlag* cancel = nullptr);

}  // namespace peekar
