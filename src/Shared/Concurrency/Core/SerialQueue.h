#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace vx {

// A named serial queue: one worker thread that runs submitted work items one
// after another, in submission order. Plain C++ so the engine bridge can use it.
//
// - async(): enqueue and return at once.
// - sync(): enqueue, wait for the item and return its result (exceptions are
//   rethrown in the caller). Calling sync() from a work item of the same queue
//   would wait for itself forever, so it throws SerialQueueDeadlock instead.
// - asyncAfter(): enqueue once the delay has passed on the steady clock. Delayed
//   items enter the FIFO when they fall due, behind what is already queued.
//   cancelDelayed() drops one that is not due yet, so a time-out that is no
//   longer needed does not wake the worker.
//
// Destruction runs everything already queued (delayed items that are not yet
// due are dropped), then joins the worker. Work submitted after destruction has
// begun is dropped.
class SerialQueueDeadlock : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class SerialQueue {
public:
    using Work = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // Names one delayed item for cancelDelayed().
    struct DelayedTicket {
        Clock::time_point due;
        std::uint64_t seq = 0;
        bool operator<(const DelayedTicket& other) const
        {
            return due != other.due ? due < other.due : seq < other.seq;
        }
    };

    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // True when the calling thread is this queue's worker.
    bool isCurrent() const { return std::this_thread::get_id() == workerId_; }

    void async(Work work);
    DelayedTicket asyncAfter(Clock::duration delay, Work work);
    // Drops the delayed item unless it has fallen due already; true when it
    // was dropped.
    bool cancelDelayed(const DelayedTicket& ticket);

    template <class F> auto sync(F&& f) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if (isCurrent())
            throw SerialQueueDeadlock("sync() called on its own queue '" + label_ + "'");
        std::packaged_task<R()> task(std::forward<F>(f));
        auto future = task.get_future();
        auto shared = std::make_shared<std::packaged_task<R()>>(std::move(task));
        if (!enqueue([shared] { (*shared)(); }))
            throw std::runtime_error("queue '" + label_ + "' is shutting down");
        return future.get();
    }

    // Waits until every item queued before this call has run.
    void drain()
    {
        sync([] {});
    }

    // Items waiting to run now (not counting delayed ones); for tests and diagnostics.
    std::size_t pendingCount() const;

private:
    bool enqueue(Work work);
    void run();

    const std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Work> ready_;
    std::map<DelayedTicket, Work> delayed_; // in due order, then in submission order
    std::uint64_t delayedSeq_ = 0;
    bool stopping_ = false;
    std::thread::id workerId_;
    std::thread worker_;
};

} // namespace vx
