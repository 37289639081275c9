// The state of one JPEG decode: tables and parameters read from the marker
// segments, the per-component MCU buffers, the entropy decoder's position
// within the MCU and the output rows. One record per call; nothing of it
// outlives the decode.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/decode_cancel.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_huffman.h"
#include "codecs/raster.h"

namespace peekar {

// Result codes of the decoder.
enum JpegResult : int {
    kJpegOk = 0,
    kJpegNotBaseline = 1,      // Ss, Se or Ah/Al of the scan not 0, 63, 0
    kJpegCannotOpen = 2,
    kJpegNoMemory = 3,
    kJpegNotJpeg = 4,          // bad signature, short APP0, or tables missing at the scan
    kJpegBadPrecision = 6,     // DQT precision other than 8 or 16 bits
    kJpegBadQuantId = 7,       // DQT table id above 3
    kJpegBadFrame = 8,         // short frame header, component count or id
    kJpegBadHuffmanId = 9,     // DHT class/id byte
    kJpegUnsupported = 11,     // progressive, lossless or differential frame
    kJpegNoCode = 12,          // more than 24 bits buffered without a matching code
};

// Takes the decoded picture an MCU row at a time, as the bottom-up 24-bit
// rows the output stage would hold, for a writer that needs no picture
// buffer (a BMP file written as the rows come).
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    // The frame header gave a picture of width x height whose rows are
    // `stride` bytes (a second frame header starts over). True: the rows
    // are to come through Rows; false: the decoder is to draw the whole
    // picture into the output stage's rows as usual (the sink cannot take
    // rows out of order).
    virtual bool Begin(std::uint16_t width, std::uint16_t height, std::uint16_t stride) = 0;
    // Picture rows [top, top + count) complete, bottom row first: `rows`
    // holds count * stride bytes, as they lie in a bottom-up BMP file.
    virtual void Rows(int top, int count, const std::uint8_t* rows) = 0;
    // The decode is over (not cancelled) and a frame header was read: `out`
    // holds the picture's shape, and its rows when Begin declined them.
    // Rows the decode never reached were not handed out: they are black.
    virtual void End(const DibOutput& out) = 0;
};

// Where a decode puts its pixels. Nothing given: the bottom-up 24-bit rows
// of DibOutput. `screen`: the caller's raster, made when the frame header
// is read and drawn straight into as 0xFFRRGGBB pixels, top row first
// (the reduce flag must be 0). `rows`: handed out an MCU row at a time.
struct JpegPixelTarget {
    Raster* screen = nullptr;
    JpegRowSink* rows = nullptr;
    const DecodeCancelFlag* cancel = nullptr;  // checked after each MCU row
};

struct JpegComponentArea {
    int h = 0;
    int v = 0;
    std::uint8_t quantSelector = 255;
    std::uint8_t dcSelector = 255;
    std::uint8_t acSelector = 255;
    int blockArea = 0;                       // h * v * 64
    std::vector<std::int32_t> coefficients;  // dequantised, natural order, block after block
    std::vector<std::int32_t> samples;       // after the inverse DCT
    std::vector<std::uint8_t> columnMask;    // per block: columns that may be non-zero
    std::uint32_t dcPredictor = 0;           // wraps like a 32-bit int
};

struct JpegDecoderState {
    int reduce = 0;
    int componentCount = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t quantTables[4][64] = {};  // natural order
    CHuffmanDcTable dcTables[4];
    CHuffmanAcTable acTables[4];
    JpegComponentArea components[3];
    int maxH8 = 0;
    int maxV8 = 0;
    int mcuX = 0;
    int mcuY = 0;
    int restartInterval = -1;
    int expectedRestart = 0;
    int mcusSinceRestart = 0;
    std::uint8_t lastByte = 0;
    int currentComponent = 0;
    int currentBlock = 0;
    int nextIndex = 0;
    bool dcDone = false;
    bool frameRead = false;  // the output rows exist
    bool streaming = false;  // the rows go to target.rows, not to out.pixels24
    JpegPixelTarget target;
    DibOutput out;
};

// Zig-zag index -> natural index (v * 8 + u).
extern const std::uint8_t kJpegZigZag[64];

// Walks the marker segments of `file` and decodes the first scan into
// state.out (or state.target). Returns the result code, kDecodeCancelled
// when the target's flag stopped it.
int RunJpegDecode(JpegDecoderState& state, ByteSpan file);

// Decodes the entropy-coded data (from the first byte after the scan
// header to the end of the file). Returns the result code.
int DecodeEntropyData(JpegDecoderState& state, ByteSpan data);

}  // namespace peekar
