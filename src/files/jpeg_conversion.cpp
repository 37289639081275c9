/*
 * Converts a JPEG file to a BMP file, by one of two paths. For pictures given to libjpeg, the
 * decoder hands the finished picture to a BmpFileCopy. Otherwise the decoder drives a
 * JpegBmpStream: Begin opens the target, Rows puts each block in its place, and End writes the
 * headers, fills the gap and commits. Failures are kept in the stream until the decode is over,
 * then given to the caller as outcome and errno.
 */
#include "files/jpeg_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "codecs/bmp_file.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_any.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "codecs/size_budget.h"
#include "files/bmp_files.h"
#include "files/picture_files.h"
#include "platform/file_bytes.h"
#include "platform/file_replace.h"

namespace peekar {

namespace {

constexpr std::uint64_t kInfoHeaderSize = 40;
// 14 + 40 = 54: no colour table stands between the info header and the rows.
constexpr std::uint64_t kPixelOffset = kBmpFileHeaderSize + kInfoHeaderSize;

// The BMP file, taking the decoder's rows as they come.
class JpegBmpStream : public JpegRowSink {
public:
    explicit JpegBmpStream(const std::string& path) : m_path(path) {}

    bool Begin(std::uint16_t width, std::uint16_t height, std::uint16_t stride) override;
    void Rows(int top, int count, const std::uint8_t* rows) override;
    void End(const DibOutput& out) override;

    CopyOutcome outcome() const { return m_outcome; }
    int error() const { return m_error; }

private:
    bool Finish(const DibOutput& out);

    // A reference, so the caller's string must outlive the stream.
    const std::string& m_path;
    ReplacingFile m_file;
    bool m_open = false;
    int m_openError = 0;  // why the file could not be opened
    bool m_streaming = false;
    std::uint16_t m_height = 0;
    std::uint16_t m_stride = 0;
    int m_rowsDone = 0;  // rows [0, m_rowsDone) are written
    // Stays NotMade when the decode stops without calling End.
    CopyOutcome m_outcome = CopyOutcome::NotMade;
    int m_error = 0;
};

bool JpegBmpStream::Begin(std::uint16_t, std::uint16_t height, std::uint16_t stride) {
    m_height = height;
    m_stride = stride;
    m_rowsDone = 0;
    // A second frame header starts the file over.
    m_open = m_file.Open(m_path);
    // errno is saved at once, since the decode may change it before Finish puts it back.
    m_openError = m_open ? 0 : errno;
    // A file that cannot be opened takes no rows; End reports it.
    m_streaming = !m_open || m_file.Seekable();
    // False when the target is open but not seekable; Finish then expects the whole picture in
    // out.pixels24.
    return m_streaming;
}

void JpegBmpStream::Rows(int top, int count, const std::uint8_t* rows) {
    if (!m_open || count <= 0) return;
    // Picture row y lies at bottom-up file row height - 1 - y: the block's
    // last row comes first in the file.
    const std::uint64_t fileRow = static_cast<std::uint64_t>(m_height) - static_cast<std::uint64_t>(top + count);
    // With height 100, a first block of 16 rows gives file row 84, so it starts 84 strides after
    // the headers. The rows inside the block are written as they come and must already be
    // bottom-up.
    m_file.WriteAt(kPixelOffset + fileRow * m_stride, ByteSpan(rows, static_cast<std::size_t>(count) * m_stride));
    // One number is enough to track progress only because blocks come from the top down without
    // gaps.
    m_rowsDone = top + count;
}

void JpegBmpStream::End(const DibOutput& out) {
    const bool written = Finish(out);
    m_outcome = written ? CopyOutcome::Written : CopyOutcome::Failed;
    m_error = written ? 0 : errno;
}

bool JpegBmpStream::Finish(const DibOutput& out) {
    if (!m_open) {
        errno = m_openError;
        return false;
    }
    m_open = false;
    std::uint8_t fileHeader[kBmpFileHeaderSize];
    std::uint8_t info[kInfoHeaderSize];
    out.header24.Write(info);
    if (!MakeBmpFileHeader(kInfoHeaderSize, out.size24, fileHeader)) {
        m_file.Abandon();
        errno = EFBIG;
        return false;
    }
    if (!m_streaming) {
        // The info header promises size24 bytes of pixels, so a buffer of another length is not
        // written.
        if (out.pixels24.size() != out.size24) {
            m_file.Abandon();
            errno = ENOMEM;
            return false;
        }
        m_file.Write(ByteSpan(fileHeader));
        m_file.Write(ByteSpan(info));
        m_file.Write(ByteSpan(out.pixels24.data(), out.pixels24.size()));
        return m_file.Commit();
    }
    m_file.WriteAt(0, ByteSpan(fileHeader));
    m_file.WriteAt(kBmpFileHeaderSize, ByteSpan(info));
    // The rows the decode never reached lie at the start of the pixel data:
    // black, as the output stage's rows would hold them.
    const std::uint64_t missing = static_cast<std::uint64_t>(m_height - m_rowsDone) * m_stride;
    // With height 100 and 64 rows done, 36 rows are missing: file rows 0 to 35, directly after the
    // headers.
    if (missing > 0) {
        // One block of zeros, at most 1 MiB, is written again and again, so a tall gap needs no
        // buffer of its own size.
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(std::min<std::uint64_t>(missing, 1u << 20)), 0);
        for (std::uint64_t at = 0; at < missing; at += zeros.size()) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), missing - at));
            if (!m_file.WriteAt(kPixelOffset + at, ByteSpan(zeros.data(), n))) break;
        }
    }
    return m_file.Commit();
}

}  // namespace

int ConvertJpegFile(const std::string& path, const std::string& bmpPath, JpegConversionDecoders decoders,
                    CopyOutcome* copyOutcome) {
    if (copyOutcome) *copyOutcome = CopyOutcome::NotMade;
    const FileBytes file = FileBytes::Read(path, kFileBudgetBytes);
    if (!file.ok()) return JpegReadResult(file.status());
    if (decoders == JpegConversionDecoders::Any && ChooseJpegDecoder(file.bytes()) == JpegDecoderChoice::Libjpeg) {
        BmpFileCopy copy(bmpPath);
        return DecodeAnyJpeg(file.bytes(), nullptr, nullptr, nullptr, 0, &copy, nullptr, copyOutcome);
    }
    JpegBmpStream stream(bmpPath);
    const int result = DecodeJpegRows(file.bytes(), stream);
    if (copyOutcome) *copyOutcome = stream.outcome();
    // Set last, from the value End saved, because the decoder may have changed errno after End.
    if (stream.outcome() == CopyOutcome::Failed) errno = stream.error();
    return result;
}

}  // namespace peekar
