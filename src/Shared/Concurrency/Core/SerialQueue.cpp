#include "Shared/Concurrency/Core/SerialQueue.h"

#include "Shared/Concurrency/Core/ThreadName.h"

namespace vx {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label))
{
    std::promise<void> started;
    auto startedFuture = started.get_future();
    worker_ = std::thread([this, &started] {
        workerId_ = std::this_thread::get_id();
        nameCurrentThread(label_);
        started.set_value();
        run();
    });
    startedFuture.wait();
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) {
        if (isCurrent())
            worker_.detach(); // destroyed from its own work item: cannot join itself
        else
            worker_.join();
    }
}

bool SerialQueue::enqueue(Work work)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        ready_.push_back(std::move(work));
    }
    cv_.notify_one();
    return true;
}

void SerialQueue::async(Work work)
{
    enqueue(std::move(work));
}

SerialQueue::DelayedTicket SerialQueue::asyncAfter(Clock::duration delay, Work work)
{
    DelayedTicket ticket { Clock::now() + delay, 0 };
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return ticket;
        ticket.seq = ++delayedSeq_;
        delayed_.emplace(ticket, std::move(work));
    }
    cv_.notify_one();
    return ticket;
}

bool SerialQueue::cancelDelayed(const DelayedTicket& ticket)
{
    // No notification: a worker waiting for this item's time wakes once then
    // and finds nothing due, and one running now reads the next due time
    // before it waits again.
    std::lock_guard lock(mutex_);
    return delayed_.erase(ticket) > 0;
}

std::size_t SerialQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return ready_.size();
}

void SerialQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto now = Clock::now();
        while (!delayed_.empty() && delayed_.begin()->first.due <= now) {
            ready_.push_back(std::move(delayed_.begin()->second));
            delayed_.erase(delayed_.begin());
        }
        if (!ready_.empty()) {
            Work work = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
                // An escaping exception must not take the worker down; sync()
                // callers get theirs through the packaged task.
            }
            lock.lock();
            continue;
        }
        if (stopping_)
            return;
        if (delayed_.empty()) {
            cv_.wait(lock);
        } else {
            // By value: the wait reads the deadline again after it wakes, and the
            // item may be cancelled meanwhile.
            const Clock::time_point due = delayed_.begin()->first.due;
            cv_.wait_until(lock, due);
        }
    }
}

} // namespace vx
