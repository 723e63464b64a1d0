#pragma once

#include "MediaWorker/Protocol/MediaWorkerProtocol.h"

#include <QImage>

#include <mutex>
#include <optional>
#include <vector>

namespace vx::mediaworker {

// The worker's side of the frame ring: the shared memory it renders into and
// which slots are free. A slot is taken for writing, then either handed to
// the client (presented, free again once the client releases it) or given
// back unshown. Any thread; a mutex guards only the bookkeeping.
class WorkerFrameRing {
public:
    // Maps the ring the client made; none when `descriptor` does not hold `layout`.
    static std::unique_ptr<WorkerFrameRing> map(int descriptor, RingLayout layout);
    ~WorkerFrameRing();
    WorkerFrameRing(const WorkerFrameRing&) = delete;
    WorkerFrameRing& operator=(const WorkerFrameRing&) = delete;

    const RingLayout& layout() const { return layout_; }
    uchar* slotMemory(std::uint32_t slot) const { return base_ + layout_.offsetOf(slot); }
    // A free slot for writing, the one after `after` first (none: from 0);
    // none when every slot is written or shown.
    std::optional<std::uint32_t> acquire(std::optional<std::uint32_t> after = std::nullopt);
    // The slot's picture goes to the client.
    void markPresented(std::uint32_t slot);
    // A slot taken for writing goes back unshown.
    void giveBack(std::uint32_t slot);
    // The client no longer shows the slot's picture (a slot it was not shown is left alone).
    void releasePresented(std::uint32_t slot);
    // An RGB32 image over the slot's memory, for writing.
    QImage image(std::uint32_t slot, QSize size, int bytesPerLine) const;

private:
    enum class State { Free, Writing, Presented };
    WorkerFrameRing(uchar* base, RingLayout layout);

    uchar* base_;
    RingLayout layout_;
    std::mutex mutex_;
    std::vector<State> states_;
};

} // namespace vx::mediaworker
