/*
 * Decodes pictures one at a time on a worker thread and posts each finished one to the receiver's
 * thread. Start, Cancel, Hurry and Pending work on a queue guarded by m_mutex; Run takes its front
 * entry and decodes it with the lock released, so these calls do not wait for a decode. m_running
 * names the ticket being decoded, 0 between jobs, and tells Cancel whether to raise the shared
 * cancel flag or search the queue. DecodePicture does the decoding without using the loader, and
 * returns either a complete picture or a fault with no pixels.
 */
#include "viewer/picture_loader.h"

#include <QMetaObject>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "codecs/jpeg_orientation.h"
#include "files/picture_files.h"

namespace peekar {

// Counts capacity rather than size, since that is what is allocated: a 1000 x 500 raster without
// spare room counts 2,000,000 bytes. Palettes and the GIF's rectangles, controls and delays are
// left out.
std::uint64_t DecodedPicture::Bytes() const {
    auto rasterBytes = [](const Raster& r) {
        return static_cast<std::uint64_t>(r.pixels.capacity()) * sizeof(std::uint32_t);
    };
    std::uint64_t total = rasterBytes(still.picture) + still.dib.bytes.capacity() +
                          firstFrameDib.bytes.capacity();
    for (const Raster& frame : gifFrames.bitmaps) total += rasterBytes(frame);
    return total;
}

namespace {

void DecodeGif(const LoadJob& job, const DecodeCancelFlag* cancel, DecodedPicture& out) {
    if (!job.decoders.readGif) {
        out.fault = PictureFault::Damaged;
        return;
    }
    // A count, then a rectangle, control and delay for every frame, and
    // bitmaps (the transparent pixels marked for composing) for as many as
    // may have one.
    GifFrameSet frames = out.gifFrames.Set(true, true);
    frames.cancel = cancel;
    out.gifResult = ReadGifFrames(job.decoders.readGif, job.path, &job.dc, frames, &out.firstFrameDib);
    // The flag is tested as well as the result, because it may be raised too late for the reader
    // to notice.
    if (out.gifResult == kDecodeCancelled || DecodeCancelled(cancel)) {
        out.fault = PictureFault::Cancelled;
        return;
    }
    const bool framed = std::any_of(out.gifFrames.bitmaps.begin(), out.gifFrames.bitmaps.end(),
                                    [](const Raster& r) { return !r.empty(); });
    // One frame with pixels is enough to show the GIF, so the fault then stays None whatever
    // gifResult says.
    if (!framed) out.fault = GifFault(job.path, out.gifResult, out.gifFrames.rects);
}

// A photo turned upright as its EXIF orientation says: the shown picture
// and, on a palette screen, its reduced DIB, so that copy and drag-out
// hand out what is shown.
PictureFault TurnUpright(const std::string& path, StillPicture& still) {
    const int orientation = ReadJpegOrientation(path);
    if (orientation == kOrientationAsStored) return PictureFault::None;
    if (!OrientRaster(still.picture, orientation)) return PictureFault::TooLarge;
    // A failure here leaves the raster turned and the DIB not; DecodePicture discards both on any
    // fault, so the mismatch is not handed out.
    if (!still.dib.empty() && !OrientPackedDib(still.dib, orientation)) return PictureFault::TooLarge;
    return PictureFault::None;
}

}  // namespace

DecodedPicture DecodePicture(const LoadJob& job, const DecodeCancelFlag* cancel) {
    DecodedPicture out;
    out.index = job.index;
    out.path = job.path;
    out.decoder = job.decoder;
    // Run calls this on the worker, where an exception leaving the thread function would terminate
    // the program.
    try {
        switch (job.decoder) {
            case PictureDecoder::Bmp:
            case PictureDecoder::Jpeg:
            case PictureDecoder::Image: {
                auto read = job.decoder == PictureDecoder::Jpeg    ? job.decoders.readJpeg
                            : job.decoder == PictureDecoder::Image ? job.decoders.readImage
                                                                   : job.decoders.readBmp;
                out.fault = read ? read(job.path, job.dc, job.reduce, out.still, cancel)
                                 : PictureFault::Damaged;
                // Keeps the rule that a still picture with fault None has pixels.
                if (out.fault == PictureFault::None && out.still.picture.empty()) {
                    out.fault = PictureFault::Damaged;
                }
                if (out.fault == PictureFault::None && job.orient && job.decoder == PictureDecoder::Jpeg)
                    out.fault = TurnUpright(job.path, out.still);
                break;
            }
            case PictureDecoder::Gif: DecodeGif(job, cancel, out); break;
            case PictureDecoder::None: out.fault = PictureFault::Damaged; break;
        }
    } catch (const std::bad_alloc&) {
        out.fault = PictureFault::TooLarge;
    } catch (const std::length_error&) {
        out.fault = PictureFault::TooLarge;
    }
    // Cancellation overrides every other outcome, a finished picture included.
    if (DecodeCancelled(cancel)) out.fault = PictureFault::Cancelled;
    if (out.fault != PictureFault::None) {
        // Nothing of a picture that is not shown is kept.
        const int gifResult = out.gifResult;
        const PictureFault fault = out.fault;
        // Assigning a fresh object frees partly decoded pixels; the index, path and decoder are
        // put back so the receiver can still match the failure to its entry.
        out = DecodedPicture{};
        out.index = job.index;
        out.path = job.path;
        out.decoder = job.decoder;
        out.fault = fault;
        out.gifResult = gifResult;
    }
    return out;
}

// The thread starts inside the initialiser list, so m_thread has to stay the last member declared:
// Run uses the mutex, queue and flags at once.
PictureLoader::PictureLoader(QObject* receiver, Delivery deliver)
    : m_receiver(receiver), m_deliver(std::move(deliver)), m_thread([this] { Run(); }) {}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
        // Raised under the lock that Run holds when it clears the flag, so Run either sees m_stop
        // first or has already done its clearing. The join below still waits until the decoder
        // notices.
        m_cancelRunning.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
}

// Of several jobs started with `first`, the latest leads: with 1 and 2 queued, starting 3 and then
// 4 this way gives 4, 3, 1, 2. The decode under way is not interrupted.
PictureLoader::Ticket PictureLoader::Start(LoadJob job, bool first) {
    Ticket ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = m_nextTicket++;
        if (first) {
            m_queue.push_front({ticket, std::move(job)});
        } else {
            m_queue.push_back({ticket, std::move(job)});
        }
    }
    m_wake.notify_one();
    return ticket;
}

void PictureLoader::Cancel(Ticket ticket) {
    if (ticket == 0) return;
    std::lock_guard lock(m_mutex);
    // Once Run has set m_running back to 0 the ticket counts as finished, and a delivery already
    // posted still arrives.
    if (m_running == ticket) {
        m_cancelRunning.store(true);
        return;
    }
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [ticket](const Entry& e) { return e.ticket == ticket; }),
                  m_queue.end());
}

bool PictureLoader::Hurry(Ticket ticket) {
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                 [ticket](const Entry& e) { return e.ticket == ticket; });
    if (it == m_queue.end()) return false;
    Entry entry = std::move(*it);
    m_queue.erase(it);
    m_queue.push_front(std::move(entry));
    return true;
}

bool PictureLoader::Pending(Ticket ticket) const {
    std::lock_guard lock(m_mutex);
    // m_running is 0 when idle, so without the first test ticket 0 would look pending.
    if (ticket != 0 && m_running == ticket) return true;
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [ticket](const Entry& e) { return e.ticket == ticket; });
}

void PictureLoader::Run() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = entry.ticket;
            // Cleared in the same locked step that sets m_running: a Cancel for this ticket comes
            // either before, and removes it from the queue, or after, and raises the flag.
            // Clearing it later could lose a cancel.
            m_cancelRunning.store(false);
        }
        auto picture = std::make_shared<DecodedPicture>(DecodePicture(entry.job, &m_cancelRunning));
        bool cancelled = false;
        {
            std::lock_guard lock(m_mutex);
            // Decided under the lock together with clearing m_running, so a Cancel that still
            // finds the job running always prevents its delivery.
            cancelled = m_stop || m_cancelRunning.load() || picture->fault == PictureFault::Cancelled;
            m_running = 0;
        }
        if (cancelled) continue;  // the picture is released here, on the worker
        // The queued call carries its own copy of the delivery function and its share of the
        // picture, so it does not touch the loader when it runs.
        QMetaObject::invokeMethod(
            m_receiver,
            [deliver = m_deliver, ticket = entry.ticket, picture = std::move(picture)]() mutable {
                deliver(ticket, std::move(picture));
            },
            Qt::QueuedConnection);
    }
}

}  // namespace peekar
