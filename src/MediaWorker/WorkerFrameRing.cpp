/*
 * Maps the shared frame ring and tracks which of its slots are in use. A slot goes from Free to
 * Writing in acquire(), then to Presented in markPresented(), and returns to Free through
 * giveBack() if it was not presented or releasePresented() once it was. A mutex guards these
 * states, not the pixels.
 */
#include "MediaWorker/WorkerFrameRing.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace vx::mediaworker {

// The size is checked first because touching mapped pages beyond the end of the file raises
// SIGBUS. The descriptor stays open and remains the caller's.
std::unique_ptr<WorkerFrameRing> WorkerFrameRing::map(int descriptor, RingLayout layout)
{
    struct stat status { };
    if (layout.slotCount == 0 || layout.slotBytes <= 0 || ::fstat(descriptor, &status) != 0
        || status.st_size < layout.totalBytes())
        return nullptr;
    void* mapped = ::mmap(nullptr, size_t(layout.totalBytes()), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<WorkerFrameRing>(new WorkerFrameRing(static_cast<uchar*>(mapped), layout));
}

WorkerFrameRing::WorkerFrameRing(uchar* base, RingLayout layout)
    : base_(base)
    , layout_(layout)
    , states_(layout.slotCount, State::Free)
{
}

WorkerFrameRing::~WorkerFrameRing()
{
    ::munmap(base_, size_t(layout_.totalBytes()));
}

std::optional<std::uint32_t> WorkerFrameRing::acquire(std::optional<std::uint32_t> after)
{
    std::lock_guard lock(mutex_);
    const std::uint32_t count = layout_.slotCount;
    // Searching from the slot after `after` tries that one last: with three slots and `after` 1,
    // the order is 2, 0, 1.
    const std::uint32_t first = after ? (*after + 1) % count : 0;
    for (std::uint32_t offset = 0; offset < count; ++offset) {
        const std::uint32_t slot = (first + offset) % count;
        if (states_[slot] == State::Free) {
            states_[slot] = State::Writing;
            return slot;
        }
    }
    return std::nullopt;
}

void WorkerFrameRing::markPresented(std::uint32_t slot)
{
    std::lock_guard lock(mutex_);
    if (slot < states_.size())
        states_[slot] = State::Presented;
}

void WorkerFrameRing::giveBack(std::uint32_t slot)
{
    std::lock_guard lock(mutex_);
    if (slot < states_.size() && states_[slot] == State::Writing)
        states_[slot] = State::Free;
}

void WorkerFrameRing::releasePresented(std::uint32_t slot)
{
    std::lock_guard lock(mutex_);
    // Repeated releases, and releases of a slot still being written, change nothing.
    if (slot < states_.size() && states_[slot] == State::Presented)
        states_[slot] = State::Free;
}

QImage WorkerFrameRing::image(std::uint32_t slot, QSize size, int bytesPerLine) const
{
    const Frame frame { slot, 0, size, bytesPerLine };
    if (!layout_.holds(frame))
        return {};
    // The image wraps the slot's memory without owning it, so it must not outlive the ring.
    return QImage(slotMemory(slot), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32);
}

} // namespace vx::mediaworker
