// PictureLoader: the viewer's decoding worker. One thread decodes the
// pictures the viewer asks for (the one to show first, then the neighbours
// to have ready), each under its own cancel flag, and hands every finished
// picture to the user-interface thread; the user-interface thread never
// waits on a decode.
#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codecs/decode_cancel.h"
#include "codecs/gif_canvas.h"
#include "codecs/gif_file.h"
#include "codecs/packed_dib.h"
#include "codecs/raster.h"
#include "model/file_kind.h"
#include "viewer/picture_decoders.h"

namespace peekar {

// One decoded entry, in the form the screen draws: a still picture, or a
// GIF's frames.
struct DecodedPicture {
    int index = -1;
    std::string path;
    PictureDecoder decoder = PictureDecoder::None;
    PictureFault fault = PictureFault::None;
    StillPicture still;
    GifFrames gifFrames;
    PackedDib firstFrameDib;
    // GIF: ReadGifFrames's result.
    int gifResult = 0;

    // The memory its pictures hold.
    std::uint64_t Bytes() const;
    // Whether it is the entry `index` with this path and decoder.
    bool Is(int i, const std::string& p, PictureDecoder d) const {
        return index == i && decoder == d && path == p;
    }
};

// What to decode.
struct LoadJob {
    int index = -1;
    std::string path;
    PictureDecoder decoder = PictureDecoder::None;
    DeviceContext dc;
    int reduce = 0;
    bool orient = false;  // a JPEG is turned upright as its EXIF orientation says
    PictureDecoders decoders;
};

// Decodes `job` now, on the calling thread; `cancel` may stop it (the
// fault is then Cancelled). An allocation that fails gives TooLarge.
DecodedPicture DecodePicture(const LoadJob& job, const DecodeCancelFlag* cancel);

class PictureLoader {
public:
    using Ticket = std::uint64_t;
    // Called on `receiver`'s thread with each finished picture (cancelled
    // ones are not handed out).
    using Delivery = std::function<void(Ticket, std::shared_ptr<DecodedPicture>)>;

    PictureLoader(QObject* receiver, Delivery deliver);
    ~PictureLoader();  // stops the decode under way and joins the thread
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Queues `job`; `first` puts it before every queued job. Never 0.
    Ticket Start(LoadJob job, bool first);
    // Stops the job: a queued one is dropped, a running one is cancelled;
    // nothing is handed out for it. 0 and finished tickets are ignored.
    void Cancel(Ticket ticket);
    // Moves a queued job to the front; false when it is not queued.
    bool Hurry(Ticket ticket);
    // Whether the job is queued or being decoded.
    bool Pending(Ticket ticket) const;

private:
    struct Entry {
        Ticket ticket;
        LoadJob job;
    };
    void Run();

    QObject* m_receiver;  // outlives the loader
    Delivery m_deliver;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_queue;
    Ticket m_running = 0;
    DecodeCancelFlag m_cancelRunning{false};
    Ticket m_nextTicket = 1;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace peekar
