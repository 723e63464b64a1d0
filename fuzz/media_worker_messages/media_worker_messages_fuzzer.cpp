// What a media worker sends, as the client decodes it: a worker reads
// whatever a torrent holds and may be made to send anything. Every message
// that decodes encodes back to itself, and a frame the ring would take lies
// within its slot.
#include "MediaWorker/Protocol/MediaWorkerProtocol.h"

#include <cstdint>
#include <cstdlib>

using namespace vx::mediaworker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView message(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Event> event = decodeEvent(message)) {
        if (decodeEvent(encode(*event)) != event)
            std::abort();
        const RingLayout ring = playerRingLayout();
        if (const auto* frame = std::get_if<Frame>(&*event); frame && ring.holds(*frame)) {
            const std::int64_t end = ring.offsetOf(frame->slot)
                + std::int64_t(frame->bytesPerLine) * std::int64_t(frame->size.height() - 1)
                + std::int64_t(frame->size.width()) * 4;
            if (end > ring.offsetOf(frame->slot) + ring.slotBytes)
                std::abort();
        }
    }
    // The worker's side: commands decode or not, nothing more.
    decodeCommand(message);
    return 0;
}
