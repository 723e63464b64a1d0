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

void SerialQueue::asyncAfter(Clock::duration delay, Work work)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        delayed_.push(Delayed { Clock::now() + delay, delayedSeq_++, std::move(work) });
    }
    cv_.notify_one();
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
        while (!delayed_.empty() && delayed_.top().due <= now) {
            ready_.push_back(std::move(const_cast<Delayed&>(delayed_.top()).work));
            delayed_.pop();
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
            // By value: the wait reads the deadline again after it wakes, and an
            // asyncAfter() made meanwhile may have moved the heap's storage.
            const Clock::time_point due = delayed_.top().due;
            cv_.wait_until(lock, due);
        }
    }
}

} // namespace vx
