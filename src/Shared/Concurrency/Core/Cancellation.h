#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace vx {

class CancellationRegistration;

// The read side of a cancellation: work checks isCancelled() at its steps, and
// what cannot poll (a network reply, a timer, a queued request) registers a
// callback that aborts it. A default token can never be cancelled. Copies share
// one state; safe to use from any thread.
class CancellationToken {
public:
    CancellationToken() = default;

    bool isCancelled() const noexcept { return token_.stop_requested(); }
    bool canBeCancelled() const noexcept { return token_.stop_possible(); }

    // Runs `callback` once when cancellation is requested, on the thread that
    // requests it, or right here when the token is already cancelled. Dropping the
    // registration unregisters; if the callback is running on another thread at
    // that moment, the drop waits for it to return, so after the drop the callback
    // no longer touches anything. Keep callbacks short: hand real work to the
    // owning thread (QMetaObject::invokeMethod).
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const;

    const std::stop_token& stopToken() const noexcept { return token_; }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::stop_token token)
        : token_(std::move(token))
    {
    }
    std::stop_token token_;
};

// Holds an onCancel() callback registered; move-only.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    void reset() { callback_.reset(); }

private:
    friend class CancellationToken;
    using Callback = std::stop_callback<std::function<void()>>;
    std::unique_ptr<Callback> callback_;
};

// The write side: whoever owns the work keeps the source and hands out tokens.
// Copies share one state. cancel() is idempotent and thread-safe.
class CancellationSource {
public:
    CancellationSource() = default;

    CancellationToken token() const noexcept { return CancellationToken(source_.get_token()); }
    void cancel() noexcept { source_.request_stop(); }
    bool isCancelled() const noexcept { return source_.stop_requested(); }

private:
    std::stop_source source_;
};

inline CancellationRegistration CancellationToken::onCancel(std::function<void()> callback) const
{
    CancellationRegistration registration;
    if (token_.stop_possible())
        registration.callback_ = std::make_unique<CancellationRegistration::Callback>(token_, std::move(callback));
    return registration;
}

} // namespace vx
