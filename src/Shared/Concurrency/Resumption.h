#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <mutex>
#include <utility>

namespace vx::detail {

// Resumes one suspended coroutine exactly once, on the thread it suspended on,
// through that thread's event loop. The awaiters of this folder race a result
// against a cancellation with it: whichever calls complete() first settles the
// outcome; the other finds it settled and does nothing.
//
// Create it in await_suspend (on the awaiting thread, which must run a Qt event
// loop). complete() may be called from any thread.
class Resumption : public std::enable_shared_from_this<Resumption> {
public:
    static std::shared_ptr<Resumption> create(std::coroutine_handle<> handle)
    {
        return std::shared_ptr<Resumption>(new Resumption(handle));
    }

    ~Resumption()
    {
        if (context_)
            context_->deleteLater();
    }

    // The first call runs `settle` under the lock, so it can store the outcome
    // that await_resume() reads, and posts the resumption; returns whether it won.
    template <class Settle> bool complete(Settle&& settle)
    {
        {
            std::lock_guard lock(mutex_);
            if (done_)
                return false;
            done_ = true;
            settle();
        }
        post();
        return true;
    }
    bool complete()
    {
        return complete([] {});
    }

    bool isDone() const
    {
        std::lock_guard lock(mutex_);
        return done_;
    }

    // An object living on the awaiting thread until the coroutine resumes: a
    // parent for timers and a target for queued calls to that thread. Read it in
    // await_suspend only.
    QObject* context() const { return context_; }

private:
    explicit Resumption(std::coroutine_handle<> handle)
        : handle_(handle)
        , context_(new QObject)
    {
    }

    void post()
    {
        QMetaObject::invokeMethod(
            context_,
            [self = shared_from_this()] {
                // The context goes first: what hangs off it (a timer and the
                // state its slot holds) would otherwise keep this object alive.
                std::exchange(self->context_, nullptr)->deleteLater();
                self->handle_.resume();
            },
            Qt::QueuedConnection);
    }

    mutable std::mutex mutex_;
    bool done_ = false;
    std::coroutine_handle<> handle_;
    QObject* context_;
};

} // namespace vx::detail
