#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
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

    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // True when the calling thread is this queue's worker.
    bool isCurrent() const { return std::this_thread::get_id() == workerId_; }

    void async(Work work);
    void asyncAfter(Clock::duration delay, Work work);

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
    struct Delayed {
        Clock::time_point due;
        std::uint64_t seq;
        Work work;
        bool operator>(const Delayed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    bool enqueue(Work work);
    void run();

    const std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Work> ready_;
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
    std::uint64_t delayedSeq_ = 0;
    bool stopping_ = false;
    std::thread::id workerId_;
    std::thread worker_;
};

} // namespace vx
