/*
 * Hands decoded MCUs from the decoding thread to one drawing thread through two queues of batch
 * pointers, guarded by a single mutex and condition variable. The decoder fills the current batch
 * outside the lock; McuDone moves a full one to the ready queue and takes the next from the free
 * queue. Work draws it, also outside the lock, and returns it. The queue operations under the
 * mutex are what make a batch's contents visible to the other thread. Finish has to run before the
 * pixels are read.
 */
#include "codecs/jpeg_mcu_pipeline.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace peekar {

namespace {

constexpr int kBatches = 4;
// Below this many pixels a second thread costs more than it saves.
constexpr std::uint64_t kLeastPixels = 1u << 18;
// Above this many bytes of coefficients per batch (odd sampling factors on
// wide pictures) the decoder draws by itself.
constexpr std::uint64_t kMostBatchBytes = 16u << 20;

std::atomic<bool> gThreadAllowed{true};

// Processors this process may run on (its affinity, as taskset or a
// container sets it), or what the library reports where that is unknown.
unsigned UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    // This may be 0 where the count is unknown, which Create treats like a single processor.
    return std::thread::hardware_concurrency();
}

}  // namespace

void AllowJpegDrawingThread(bool allowed) { gThreadAllowed.store(allowed); }

std::unique_ptr<JpegMcuPipeline> JpegMcuPipeline::Create(const JpegMcuDrawer& drawer, const JpegDecoderState& s) {
    if (!gThreadAllowed.load() || UsableProcessors() < 2) return nullptr;
    // The maxH8 test also keeps the division below from dividing by zero.
    if (!s.frameRead || s.maxH8 <= 0 || std::uint64_t{s.width} * s.height < kLeastPixels) return nullptr;
    const int components = s.componentCount == 3 ? 3 : 1;
    int blocks[3] = {};
    std::uint64_t blocksPerMcu = 0;
    for (int c = 0; c < 3; ++c) {
        blocks[c] = s.components[c].h * s.components[c].v;
        if (c < components) blocksPerMcu += static_cast<std::uint64_t>(blocks[c]);
    }
    // Rounds up so that a partly covered last MCU counts: width 1000 with maxH8 16 gives 1015 / 16
    // = 63.
    const int mcusPerRow = std::max(1, (s.width + s.maxH8 - 1) / s.maxH8);
    // A block is 64 coefficients of 4 bytes, so 6 blocks per MCU and 120 MCUs per row make 184320
    // bytes per batch.
    if (blocksPerMcu * 64 * 4 * static_cast<std::uint64_t>(mcusPerRow) > kMostBatchBytes) return nullptr;
    try {
        return std::make_unique<JpegMcuPipeline>(drawer, blocks, components, mcusPerRow);
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

JpegMcuPipeline::JpegMcuPipeline(const JpegMcuDrawer& drawer, const int blocks[3], int components,
                                 int mcusPerBatch)
    : m_drawer(drawer), m_components(components), m_mcusPerBatch(mcusPerBatch) {
    for (int c = 0; c < 3; ++c) m_blocks[c] = c < components ? blocks[c] : 0;
    for (int i = 0; i < kBatches; ++i) {
        auto batch = std::make_unique<Batch>();
        for (int c = 0; c < components; ++c) {
            const std::size_t n = static_cast<std::size_t>(mcusPerBatch) * static_cast<std::size_t>(m_blocks[c]);
            batch->coefficients[c].assign(n * 64, 0);
            batch->masks[c].assign(n, 0);
        }
        batch->positions.reserve(2 * static_cast<std::size_t>(mcusPerBatch));
        m_free.push_back(batch.get());
        m_batches.push_back(std::move(batch));
    }
    m_current = m_free.front();
    m_free.pop_front();
    // Started last, because Work reads the block counts and the queues set up above.
    m_thread = std::thread([this] { Work(); });
}

JpegMcuPipeline::~JpegMcuPipeline() { Finish(); }

void JpegMcuPipeline::McuDone(int mcuX, int mcuY) {
    m_current->positions.push_back(mcuX);
    m_current->positions.push_back(mcuY);
    if (++m_index < m_mcusPerBatch) return;
    Submit();
    TakeFreeBatch();
}

void JpegMcuPipeline::KeepPreviousFrom(int c, int b) {
    Batch* from = m_current;
    int index = m_index - 1;
    // The MCU before a batch's first one is the last of the batch submitted before it. That batch
    // may be being drawn right now, but both threads only read it, and the first-in, first-out
    // queues bring the other batches round before it is filled again.
    if (m_index == 0) {
        from = m_previous;
        index = m_mcusPerBatch - 1;
    }
    if (from == nullptr) return;  // the first MCU: its buffers were zero, as they still are
    // Component c starts at block b, the later ones at block 0: with 4, 1 and 1 blocks, c = 0 and
    // b = 3 copy three blocks.
    for (int k = c; k < m_components; ++k) {
        for (int block = k == c ? b : 0; block < m_blocks[k]; ++block) {
            const std::size_t source = static_cast<std::size_t>(index) * m_blocks[k] + block;
            const std::size_t target = static_cast<std::size_t>(m_index) * m_blocks[k] + block;
            std::memcpy(m_current->coefficients[k].data() + target * 64,
                        from->coefficients[k].data() + source * 64, 64 * sizeof(std::int32_t));
            m_current->masks[k][target] = from->masks[k][source];
        }
    }
}

void JpegMcuPipeline::Submit() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ready.push_back(m_current);
    }
    m_changed.notify_all();
    m_previous = m_current;
    // Block, Mask and McuDone need a current batch, so TakeFreeBatch has to follow unless decoding
    // is over.
    m_current = nullptr;
    m_index = 0;
}

void JpegMcuPipeline::TakeFreeBatch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    m_current = m_free.front();
    m_free.pop_front();
    // Only the positions are emptied. Coefficients and masks still hold an earlier MCU row's
    // values until they are overwritten.
    m_current->positions.clear();
}

void JpegMcuPipeline::Work() {
    std::vector<std::int32_t> samples[3];
    std::int32_t* samplePointers[3] = {};
    for (int c = 0; c < m_components; ++c) {
        samples[c].assign(static_cast<std::size_t>(m_blocks[c]) * 64, 128);
        samplePointers[c] = samples[c].data();
    }
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_ready.empty(); });
            // Stopping takes effect only once the ready queue is empty, so batches submitted
            // before Finish are still drawn.
            if (m_ready.empty()) return;  // stopped with nothing left to draw
            batch = m_ready.front();
            m_ready.pop_front();
        }
        // Counts the MCUs reported, not the batch's capacity, since Finish may submit a partly
        // filled batch.
        const std::size_t mcus = batch->positions.size() / 2;
        for (std::size_t i = 0; i < mcus; ++i) {
            JpegMcuBlocks blocks;
            for (int c = 0; c < m_components; ++c) {
                blocks.coefficients[c] = batch->coefficients[c].data() + i * m_blocks[c] * 64;
                blocks.columnMasks[c] = batch->masks[c].data() + i * m_blocks[c];
            }
            m_drawer.Draw(blocks, batch->positions[2 * i], batch->positions[2 * i + 1], samplePointers);
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_free.push_back(batch);
        }
        m_changed.notify_all();
    }
}

void JpegMcuPipeline::Finish() {
    // The flag has no lock, so Finish belongs on the decoding thread; the destructor's later call
    // returns here.
    if (m_finished) return;
    m_finished = true;
    if (m_current != nullptr && !m_current->positions.empty()) Submit();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace peekar
