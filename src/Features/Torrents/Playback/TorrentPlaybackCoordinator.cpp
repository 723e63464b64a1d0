/*
 * Takes a request to play a torrent file through to an active session: engine descriptor, stop of
 * the session that was playing, reader with a range server or resource loader on top, duration for
 * a transport stream, then installation. A fresh token in pendingPreparation_ marks the current
 * request, and prepare() checks it again after a wait before it goes on. A stop or a newer request
 * records its reason under the old token and then cancels that request's waits. The coordinator
 * may be gone when a preparation resumes, so the preparing coroutines hold a QPointer and local
 * copies of what they need later.
 */
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"

#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"
#include "Features/Torrents/Playback/TorrentPlaybackTransportStreamDuration.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Logging/LogManager.h"

#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[Playback]");
    // Three runs have at most two pauses between them: with the default retry delay of 5 s that is
    // 10 s on top of the runs themselves.
    constexpr int kDurationAttempts = 3;

    using Reader = TorrentPlaybackByteRangeReader;

    // The reader is taken by value so that the coroutine frame owns a share of it: the probe gets
    // a plain reference, which has to stay valid until it ends.
    QCoro::Task<std::optional<double>> runDurationProbe(TorrentPlaybackCoordinator::DurationProbe probe,
        std::shared_ptr<Reader> reader, qint64 fileSize, std::chrono::milliseconds timeout,
        CancellationToken cancellation)
    {
        // Milliseconds convert implicitly to fractional seconds: the default 30000 ms becomes
        // 30.0.
        const std::chrono::duration<double> seconds = timeout;
        co_return co_await probe(*reader, fileSize, seconds, cancellation);
    }

    // The reader is held weakly: once its session is gone there is nothing to fetch for.
    QCoro::Task<bool> prefetchThrough(
        std::weak_ptr<Reader> weakReader, QList<TorrentStreamByteRange> ranges, std::chrono::milliseconds timeout)
    {
        // The locked pointer stays in the coroutine frame, so a session that goes away during the
        // prefetch does not take the reader with it.
        const std::shared_ptr<Reader> reader = weakReader.lock();
        if (!reader)
            co_return false;
        co_return co_await reader->prefetch(std::move(ranges), timeout);
    }

    // An exception_ptr can be inspected only by rethrowing it. `error` must not be null, as
    // rethrowing a null pointer is undefined; the caller tests it first.
    bool isTimeOut(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const TorrentPlaybackException& exception) {
            return exception.error() == TorrentPlaybackError::TimedOutWaitingForData;
        } catch (...) {
            return false;
        }
    }

    // NaN, infinities, zero and negative values count as no duration, so they lead to another run
    // instead of reaching the session.
    bool isValidDuration(const std::optional<double>& duration)
    {
        return duration && std::isfinite(*duration) && *duration > 0;
    }

} // namespace

TorrentPlaybackCoordinator::TorrentPlaybackCoordinator(TorrentEngineClient& engine,
    std::shared_ptr<TorrentPlaybackSourceFactory> sources, Options options, QObject* parent)
    : QObject(parent)
    , engine_(engine)
    , sources_(std::move(sources))
    , options_(std::move(options))
{
    Q_ASSERT(sources_);
    // An empty probe would throw when called, so it is filled in here once. The cast spells out
    // the signature, which keeps the choice clear even if the function is overloaded.
    if (!options_.durationProbe)
        options_.durationProbe
            = static_cast<QCoro::Task<std::optional<double>> (*)(TorrentPlaybackVerifiedRangeSource&, qint64,
                std::chrono::duration<double>, CancellationToken)>(&TorrentPlaybackTransportStreamDuration::duration);
}

TorrentPlaybackCoordinator::~TorrentPlaybackCoordinator()
{
    // Preparations still running end at their next check.
    for (CancellationSource& source : preparationCancellations_)
        source.cancel();
}

// The order decides which error is reported. The caller's own cancellation comes first, then a
// recorded stop with its reason. The token test comes last because a replaced or stopped
// preparation fails it too, and would then end as a plain cancellation without its reason.
void TorrentPlaybackCoordinator::ensurePreparationIsCurrent(
    const QUuid& token, const CancellationToken& cancellation) const
{
    if (cancellation.isCancelled())
        throw TorrentPlaybackCancelled();
    if (const auto reason = stoppedPreparationReasons_.constFind(token); reason != stoppedPreparationReasons_.cend())
        throw TorrentPlaybackPreparationStopped(*reason);
    if (!pendingPreparation_ || pendingPreparation_->token != token)
        throw TorrentPlaybackCancelled();
}

void TorrentPlaybackCoordinator::recordStop(const QUuid& token, TorrentPlaybackStopReason reason)
{
    // Recorded before the cancel below: a wait that the cancel ends must already find the reason
    // when it checks itself.
    stoppedPreparationReasons_.insert(token, reason);
    if (const auto source = preparationCancellations_.find(token); source != preparationCancellations_.end())
        source->cancel();
}

void TorrentPlaybackCoordinator::finishPreparation(const QUuid& token)
{
    stoppedPreparationReasons_.remove(token);
    preparationCancellations_.remove(token);
    // A replaced preparation ends after its successor has registered, so the token is compared:
    // otherwise the old one would clear the new one's entry.
    if (pendingPreparation_ && pendingPreparation_->token == token)
        pendingPreparation_.reset();
}

QCoro::Task<std::shared_ptr<TorrentPlaybackSession>> TorrentPlaybackCoordinator::prepare(
    TorrentTaskID taskID, QString relativePath, CancellationToken cancellation)
{
    // Tested before anything is touched, so a request for an unsupported file leaves the pending
    // preparation and the playing session alone.
    const std::optional<TorrentPlaybackEngineKind> engineKind = playbackEngineKind(relativePath);
    if (!engineKind)
        throw TorrentPlaybackException(TorrentPlaybackError::UnsupportedFileType);
    LogManager::info(kTag + QStringLiteral(" Preparing playback session"), LogCategory::Torrent);
    if (pendingPreparation_)
        recordStop(pendingPreparation_->token, TorrentPlaybackStopReason::Replaced);

    // A new token per call, not the task ID, tells two preparations of the same task apart.
    const QUuid token = QUuid::createUuid();
    pendingPreparation_ = PendingPreparation { token, taskID };
    // The preparation's waits end on the caller's cancellation and on a stop.
    CancellationSource ownCancellation;
    // The hash keeps a copy of the source. Cancelling that copy has to reach `waits`, so this
    // relies on copies sharing one state.
    preparationCancellations_.insert(token, ownCancellation);
    const CancellationToken waits = ownCancellation.token();
    // Kept as a local for the whole preparation, so the caller's cancellation is passed on for as
    // long as there are waits to end.
    const CancellationRegistration linkCancellation
        = cancellation.onCancel([ownCancellation]() mutable { ownCancellation.cancel(); });

    QPointer<TorrentPlaybackCoordinator> self(this);
    // Runs on a return and on a throw alike, so the stop record and the cancellation source do not
    // outlive the preparation.
    const auto finish = qScopeGuard([self, token] {
        if (self)
            self->finishPreparation(token);
    });
    const auto ensureCurrent = [&self, &token, &cancellation] {
        if (!self)
            throw TorrentPlaybackCancelled();
        self->ensurePreparationIsCurrent(token, cancellation);
    };
    // The same check, handed back for a clean-up before it is thrown.
    const auto currencyFailure = [&ensureCurrent]() -> std::exception_ptr {
        try {
            ensureCurrent();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };
    ensureCurrent();

    TorrentEngineClient& engine = engine_;
    const std::optional<TorrentStreamFileDescriptor> descriptor
        = co_await engine.streamFileDescriptor(taskID, relativePath);
    // Checked before the descriptor is looked at, so an overtaken preparation reports the stop and
    // not an unavailable file.
    ensureCurrent();
    if (!descriptor)
        throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);

    // Reached only with a descriptor in hand, so a file the engine cannot stream does not
    // interrupt what is playing. The member is emptied before the wait, so a stop() arriving
    // meanwhile does not stop the same session again.
    if (std::shared_ptr<TorrentPlaybackSession> previous = std::exchange(activeSession_, nullptr)) {
        co_await previous->stop(TorrentPlaybackStopReason::Replaced);
        ensureCurrent();
    }

    // Copied now because the coordinator may be destroyed during the waits below.
    const Options options = options_;
    const std::shared_ptr<TorrentPlaybackSourceFactory> sources = sources_;
    auto reader
        = std::make_shared<Reader>(*descriptor, engine, taskID, options.readConfiguration, options.readerTimings);
    const QString extension = playbackPathExtension(descriptor->relativePath);

    TorrentPlaybackSource source;
    std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> analyzer;
    TorrentPlaybackRangePrefetch prefetch;
    if (*engineKind == TorrentPlaybackEngineKind::Vlc) {
        const std::shared_ptr<TorrentPlaybackRangeServer> server = sources->makeRangeServer(reader, *descriptor);
        std::exception_ptr failure;
        try {
            source.mediaURL = co_await server->start();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A failed start is still followed by a stop. Cancellations and recorded stops then
            // keep their type, while any other start error becomes StreamFileUnavailable.
            co_await server->stop();
            try {
                std::rethrow_exception(failure);
            } catch (const TorrentPlaybackCancelled&) {
                throw;
            } catch (const TorrentPlaybackPreparationStopped&) {
                throw;
            } catch (...) {
                throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);
            }
        }
        // The server now runs but `source` does not own it yet, so an overtaken preparation has to
        // stop it here.
        if (const std::exception_ptr stale = currencyFailure()) {
            co_await server->stop();
            std::rethrow_exception(stale);
        }
        source.streamServer = server;
        if (containerIndexPlaybackExtensions().contains(extension)) {
            analyzer = sources->makeContainerIndexAnalyzer(descriptor->absolutePath, descriptor->size);
            // The lambda is no coroutine itself: it hands its captures to one as arguments, so the
            // running prefetch does not depend on the lambda staying alive.
            prefetch = [weakReader = std::weak_ptr<Reader>(reader), timeout = options.prefetchTimeout](
                           QList<TorrentStreamByteRange> ranges) {
                return prefetchThrough(weakReader, std::move(ranges), timeout);
            };
        }
    } else {
        source.resourceLoader = sources->makeResourceLoader(reader, *descriptor);
    }

    TorrentPlaybackDurationLoader durationLoader;
    std::optional<double> initialDuration;
    if (extension == QLatin1String("ts")) {
        // Unlike the prefetch above, this loader holds the reader strongly; it moves into the
        // session, whose later probe needs the reader too.
        durationLoader = [probe = options.durationProbe, reader, fileSize = descriptor->size,
                             timeout = options.durationProbeTimeout](CancellationToken probeCancellation) {
            return runDurationProbe(probe, reader, fileSize, timeout, std::move(probeCancellation));
        };
        std::exception_ptr failure;
        try {
            initialDuration = co_await waitForValidDuration(durationLoader, token, cancellation, waits);
            // waitForValidDuration() returns a valid duration without a check of its own, so a
            // stop that came in during the last run is caught here.
            ensureCurrent();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The source already holds the running server, so it is stopped before the error goes
            // on.
            co_await source.stop();
            std::rethrow_exception(failure);
        }
    }

    auto session = std::make_shared<TorrentPlaybackSession>(
        TorrentPlaybackSession::Parts {
            .taskID = taskID,
            .descriptor = *descriptor,
            .source = std::move(source),
            .containerIndexAnalyzer = std::move(analyzer),
            .prefetchContainerIndexRanges = std::move(prefetch),
            .initialDuration = initialDuration,
            .durationLoader = std::move(durationLoader),
        },
        options.fallbackDurationRetryDelay);
    // There is no co_await between the last check and this line, so the preparation is still
    // current. No other session is overwritten: one installed meanwhile would belong to a newer
    // preparation, and the check would have thrown.
    activeSession_ = session;
    LogManager::info(kTag + QStringLiteral(" Playback session prepared"), LogCategory::Torrent);
    co_return session;
}

QCoro::Task<std::optional<double>> TorrentPlaybackCoordinator::waitForValidDuration(
    TorrentPlaybackDurationLoader loader, QUuid token, CancellationToken cancellation, CancellationToken waits)
{
    QPointer<TorrentPlaybackCoordinator> self(this);
    const auto ensureCurrent = [&self, &token, &cancellation] {
        if (!self)
            throw TorrentPlaybackCancelled();
        self->ensurePreparationIsCurrent(token, cancellation);
    };
    const std::chrono::milliseconds retryDelay = options_.durationRetryDelay;
    ensureCurrent();
    // The loop ends from inside: with a valid duration, with none after a time-out or the third
    // run, or with an exception.
    for (int attempt = 1;; ++attempt) {
        std::optional<double> duration;
        std::exception_ptr failure;
        try {
            duration = co_await loader(waits);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A stop or a cancellation that cut the probe short reports itself.
            ensureCurrent();
            // A slow swarm: the player can still work the duration out itself.
            if (isTimeOut(failure)) {
                LogManager::warning(
                    kTag + QStringLiteral(" TS duration probe timed out attempt=") + QString::number(attempt),
                    LogCategory::Torrent);
                co_return std::nullopt;
            }
            std::rethrow_exception(failure);
        }
        if (isValidDuration(duration))
            co_return duration;
        ensureCurrent();
        if (attempt == kDurationAttempts) {
            // Recordings often carry clocks the probe cannot follow; the
            // player may still find the duration, and the session has a
            // fallback probe.
            LogManager::warning(kTag + QStringLiteral(" TS duration probe exhausted attempts"), LogCategory::Torrent);
            co_return std::nullopt;
        }
        LogManager::info(kTag + QStringLiteral(" Retrying TS duration probe attempt=") + QString::number(attempt + 1),
            LogCategory::Torrent);
        const bool slept = co_await sleepFor(retryDelay, waits);
        // Goes before the test of `slept`, so a recorded stop that cut the sleep short is thrown
        // with its reason.
        ensureCurrent();
        if (!slept)
            throw TorrentPlaybackCancelled();
    }
}

QCoro::Task<bool> TorrentPlaybackCoordinator::stop(
    std::optional<TorrentTaskID> taskID, TorrentPlaybackStopReason reason)
{
    bool stopped = false;
    if (pendingPreparation_ && (!taskID || *taskID == pendingPreparation_->taskID)) {
        recordStop(pendingPreparation_->token, reason);
        // Cleared at once, so hasPendingPreparation() is false straight away. The stop record
        // stays until the preparation itself ends and removes it.
        pendingPreparation_.reset();
        stopped = true;
    }
    // Not an alternative to the step above: while a new file waits for its descriptor, the
    // previous session is still active, and both have to stop.
    if (co_await stopActiveSession(taskID, reason))
        stopped = true;
    if (stopped)
        LogManager::info(
            kTag + QStringLiteral(" Playback session stopped reason=") + toString(reason), LogCategory::Torrent);
    co_return stopped;
}

QCoro::Task<bool> TorrentPlaybackCoordinator::stopActiveSession(
    std::optional<TorrentTaskID> taskID, TorrentPlaybackStopReason reason)
{
    if (!activeSession_ || (taskID && *taskID != activeSession_->taskID()))
        co_return false;
    // Taken out of the member before the wait, so a second stop finds nothing to do; the local
    // pointer keeps the session alive until it has stopped.
    const std::shared_ptr<TorrentPlaybackSession> session = std::exchange(activeSession_, nullptr);
    co_await session->stop(reason);
    co_return true;
}

} // namespace vx
