// The state of one JPEG decode: tables and parameters read from the marker
// segments, the per-component MCU buffers, the entropy decoder's position
// within the MCU and the output rows. One record per call; nothing of it
// outlives the decode.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/dib_output.h"
#include "codecs/jpeg_huffman.h"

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
    DibOutput out;
};

// Zig-zag index -> natural index (v * 8 + u).
extern const std::uint8_t kJpegZigZag[64];

// Walks the marker segments of `file` and decodes the first scan into
// state.out. Returns the result code.
int RunJpegDecode(JpegDecoderState& state, ByteSpan file);

// Decodes the entropy-coded data (from the first byte after the scan
// header to the end of the file). Returns the result code.
int DecodeEntropyData(JpegDecoderState& state, ByteSpan data);

}  // namespace peekar
