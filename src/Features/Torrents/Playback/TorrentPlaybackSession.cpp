/*
 * Keeps one playback's parts together until it is stopped, and runs the fallback duration probe at
 * most once on behalf of all who ask. Callers of loadFallbackDuration share the task in
 * durationTask_; stop cancels that task, waits for it, then stops the source and reports the
 * reason. The flag isStopped_ is set before the first wait, so no probe starts during teardown.
 */
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[Playback]");

    // What a failed fallback attempt logs as its reason.
    QString readFailureName(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const TorrentPlaybackException& exception) {
            return playbackErrorName(exception.error());
        } catch (...) {
            return QStringLiteral("read_failed");
        }
    }

    // The body of a session's one fallback duration run: up to two attempts,
    // `retryDelay` apart. Every failure is logged and gives none.
    QCoro::Task<std::optional<double>> runFallbackProbe(
        TorrentPlaybackDurationLoader loader, std::chrono::milliseconds retryDelay, CancellationToken cancellation)
    {
        // With the default delay, a read that throws is tried again after 15 seconds, and a second
        // throw ends the run without another wait. A loader that returns no duration has answered,
        // so that is not retried.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (cancellation.isCancelled())
                co_return std::nullopt;
            std::exception_ptr failure;
            try {
                const std::optional<double> duration = co_await loader(cancellation);
                if (!duration)
                    LogManager::info(kTag + QStringLiteral(" TS duration probe found no supported boundary clock"),
                        LogCategory::Torrent);
                co_return duration;
            } catch (const TorrentPlaybackCancelled&) {
                co_return std::nullopt;
            } catch (...) {
                // A handler may not contain co_await, so the exception is carried out of it and
                // the pause happens below.
                failure = std::current_exception();
            }
            LogManager::info(kTag + QStringLiteral(" TS duration probe read failed attempt=") + QString::number(attempt)
                    + QStringLiteral(" reason=") + readFailureName(failure),
                LogCategory::Torrent);
            if (attempt == 1 && !co_await sleepFor(retryDelay, cancellation))
                co_return std::nullopt;
        }
        co_return std::nullopt;
    }

} // namespace

TorrentPlaybackSession::TorrentPlaybackSession(Parts parts, std::chrono::milliseconds fallbackRetryDelay)
    : parts_(std::move(parts))
    , fallbackRetryDelay_(fallbackRetryDelay)
{
}

TorrentPlaybackSession::~TorrentPlaybackSession() = default;

void TorrentPlaybackSession::setStopHandler(std::function<void(TorrentPlaybackStopReason)> handler)
{
    stopHandler_ = std::move(handler);
}

QCoro::Task<> TorrentPlaybackSession::stop(TorrentPlaybackStopReason reason)
{
    if (isStopped_)
        co_return;
    // Whoever asked may drop the session while this waits.
    const std::shared_ptr<TorrentPlaybackSession> self = shared_from_this();
    // Set before anything is awaited: a second stop arriving meanwhile returns at once, without
    // waiting for the teardown to finish.
    isStopped_ = true;
    stopReason_ = reason;
    if (durationTask_) {
        SharedTask<std::optional<double>> task = *durationTask_;
        task.cancel();
        co_await task;
        durationTask_.reset();
    }
    co_await parts_.source.stop();
    // The handler is taken out of the member before it runs, so it cannot be called twice.
    if (auto handler = std::exchange(stopHandler_, nullptr))
        handler(reason);
}

QCoro::Task<std::optional<double>> TorrentPlaybackSession::loadFallbackDuration(CancellationToken cancellation)
{
    if (isStopped_ || !parts_.durationLoader)
        co_return std::nullopt;
    // The task stays here after it ends, so a failed or cancelled run is not repeated for later
    // callers.
    if (!durationTask_) {
        LogManager::info(kTag + QStringLiteral(" Starting verified TS duration probe"), LogCategory::Torrent);
        CancellationSource source;
        durationTask_.emplace(runFallbackProbe(parts_.durationLoader, fallbackRetryDelay_, source.token()), source);
    }
    // The session may go away meanwhile; the task's shared state outlives it.
    SharedTask<std::optional<double>> task = *durationTask_;
    // The run is shared, so one caller's cancellation ends it for everyone waiting.
    const CancellationRegistration cancelProbe = cancellation.onCancel([task]() mutable { task.cancel(); });
    co_return co_await task;
}

} // namespace vx
