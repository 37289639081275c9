// Draws a JPEG's MCUs on a second thread while the entropy decoder goes on.
// The decoder writes each MCU's coefficient blocks into a batch (a ring of
// a few batches of one MCU row each) and reports the MCU done where it
// would have drawn it; a full batch goes to the drawing thread, which runs
// the inverse DCT and the drawing of its MCUs in order and gives the batch
// back. The decoder waits only when every batch is still being drawn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codecs/jpeg_mcu_draw.h"

namespace peekar {

// Whether decodes may draw on a second thread (on unless a test turns it
// off to compare both ways).
void AllowJpegDrawingThread(bool allowed);

class JpegMcuPipeline {
public:
    // A pipeline for pictures where it pays and the machine has a second
    // core; nothing otherwise (the decoder then draws each MCU itself).
    static std::unique_ptr<JpegMcuPipeline> Create(const JpegMcuDrawer& drawer, const JpegDecoderState& s);

    JpegMcuPipeline(const JpegMcuDrawer& drawer, const int blocks[3], int components, int mcusPerBatch);
    ~JpegMcuPipeline();
    JpegMcuPipeline(const JpegMcuPipeline&) = delete;
    JpegMcuPipeline& operator=(const JpegMcuPipeline&) = delete;

    // Block `block` of component c of the MCU being decoded, and its mask.
    std::int32_t* Block(int c, int block) {
        return m_current->coefficients[c].data() + (static_cast<std::size_t>(m_index) * m_blocks[c] + block) * 64;
    }
    std::uint8_t* Mask(int c, int block) {
        return m_current->masks[c].data() + static_cast<std::size_t>(m_index) * m_blocks[c] + block;
    }

    // The MCU being decoded is to be drawn at (mcuX, mcuY); the next MCU's
    // blocks follow.
    void McuDone(int mcuX, int mcuY);

    // The blocks of the MCU being decoded from (component c, block b) on
    // take the contents the previous MCU left there, as a single MCU buffer
    // would hold them: for an MCU drawn before all its blocks were decoded.
    void KeepPreviousFrom(int c, int b);

    // Draws everything reported so far and stops the thread. Called on
    // every path before the picture is used; the destructor calls it too.
    void Finish();

private:
    struct Batch {
        std::vector<std::int32_t> coefficients[3];
        std::vector<std::uint8_t> masks[3];
        std::vector<std::int32_t> positions;  // x, y of each MCU reported done
    };

    void Submit();
    void TakeFreeBatch();
    void Work();

    const JpegMcuDrawer& m_drawer;
    int m_blocks[3] = {};
    int m_components = 0;
    int m_mcusPerBatch = 0;
    std::vector<std::unique_ptr<Batch>> m_batches;
    Batch* m_current = nullptr;
    Batch* m_previous = nullptr;  // batch of the MCU before m_index 0
    int m_index = 0;              // MCU being decoded within m_current

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch*> m_ready;  // to be drawn, in order
    std::deque<Batch*> m_free;
    bool m_stop = false;
    std::thread m_thread;
    bool m_finished = false;
};

}  // namespace peekar
