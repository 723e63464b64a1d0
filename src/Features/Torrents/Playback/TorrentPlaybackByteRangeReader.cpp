/*
 * Delivers bytes of one torrent file to playback, waiting until the engine reports them available
 * before reading them from disk. A caller opens a request, reads under its id as often as it needs
 * and then ends it; prefetch and readVerifiedRange run that same cycle on their own. Opening,
 * reading and ending change the engine's piece priorities through a chain in which an operation
 * waits for the one before it. A read with no data yet pauses and asks again, and a shared list of
 * pauses lets other code wake it early. Since the reader or a request may vanish during a
 * co_await, coroutines hold the reader weakly and check again afterwards.
 */
#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Logging/LogManager.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vx {

namespace {

    using Clock = std::chrono::steady_clock;

    // What a pool-thread file read hands back: values only, thrown on the
    // awaiting side.
    struct LocalFileRead {
        // Empty whenever one of the two errors below is set. At most one of them is set, and
        // readLocalFile turns it into the matching exception.
        QByteArray data;
        std::optional<TorrentPlaybackError> error;
        std::error_code systemError;
    };

    // Gives back the whole slice or none of it: a partial read is dropped and reported as an
    // error. It takes plain values and touches no reader state, so it can run on a pool thread.
    LocalFileRead readFileSlice(const QString& path, qint64 offset, qint64 length)
    {
        LocalFileRead result;
        const QByteArray nativePath = path.toLocal8Bit();
        const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            // Copied at once because later calls may overwrite errno. ENOTDIR means that a parent
            // in the path is not a folder, so the file cannot exist there either.
            const int error = errno;
            result.error = (error == ENOENT || error == ENOTDIR) ? TorrentPlaybackError::FileMissing
                                                                 : TorrentPlaybackError::LocalFileUnavailable;
            return result;
        }
        struct stat info { };
        // A folder opens for reading too; only a plain file is the one we want.
        if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(descriptor);
            result.error = TorrentPlaybackError::LocalFileUnavailable;
            return result;
        }
        if (::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
            // Stored before close, which may change errno.
            result.systemError = std::error_code(errno, std::generic_category());
            ::close(descriptor);
            return result;
        }
        // The clamp keeps a negative length from reaching resize. Such a length skips the loop and
        // ends below as UnexpectedEndOfFile, as does zero.
        result.data.resize(static_cast<qsizetype>(std::max<qint64>(length, 0)));
        qint64 filled = 0;
        // One read may return less than asked. If 262144 bytes are wanted and the first call gives
        // 65536, the next asks for 196608 and stores them behind the first part.
        while (filled < length) {
            const ssize_t count = ::read(descriptor, result.data.data() + filled, static_cast<size_t>(length - filled));
            if (count < 0) {
                // A signal interrupted the call before any byte arrived, so the file position has
                // not moved and the same read can be repeated.
                if (errno == EINTR)
                    continue;
                result.systemError = std::error_code(errno, std::generic_category());
                ::close(descriptor);
                result.data.clear();
                return result;
            }
            if (count == 0)
                break;
            filled += count;
        }
        ::close(descriptor);
        if (filled < length || length <= 0) {
            result.data.clear();
            result.error = TorrentPlaybackError::UnexpectedEndOfFile;
        }
        return result;
    }

    [[noreturn]] void failCancelled()
    {
        throw TorrentPlaybackCancelled();
    }
    [[noreturn]] void fail(TorrentPlaybackError error)
    {
        throw TorrentPlaybackException(error);
    }

    // Rethrowing is how the type behind an exception_ptr is found out. Everything except this one
    // playback error gives false, so read passes it on instead of waiting.
    bool isUnexpectedEndOfFile(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const TorrentPlaybackException& exception) {
            return exception.error() == TorrentPlaybackError::UnexpectedEndOfFile;
        } catch (...) {
            return false;
        }
    }

    // Each priority operation first waits for the one issued before it, so the
    // engine applies them in issue order whatever the reader does meanwhile.
    QCoro::Task<> awaitPredecessor(std::optional<SharedTask<bool>> predecessor)
    {
        if (!predecessor)
            co_return;
        try {
            co_await *predecessor;
        } catch (...) {
            // Its outcome belongs to its own caller.
        }
    }

    // The predecessor is awaited to its end whether it succeeded or failed. The engine comes as a
    // pointer and the rest by value, so no reader member is used and the operation can finish
    // after the reader is gone.
    QCoro::Task<bool> prioritizeAfter(std::optional<SharedTask<bool>> predecessor, TorrentEngineClient* engine,
        TorrentTaskID task, qint64 fileIndex, qint64 offset, qint64 length)
    {
        auto waiting = awaitPredecessor(std::move(predecessor));
        co_await waiting;
        auto call = engine->prioritizeStreamingRange(task, fileIndex, offset, length);
        const bool applied = co_await call;
        co_return applied;
    }

    // Repeats the shape of the reader's PriorityRange, which is private and cannot be named by a
    // free function.
    struct RangeToPush {
        qint64 offset;
        qint64 length;
    };

    // Clearing comes first so that ranges of ended requests do not linger. Clearing and pushing
    // form one link of the chain, so no other chained operation lands between them. The answers to
    // the single pushes are ignored and the result is true unless something throws.
    QCoro::Task<bool> clearAndPrioritizeAfter(std::optional<SharedTask<bool>> predecessor, TorrentEngineClient* engine,
        TorrentTaskID task, qint64 fileIndex, QList<RangeToPush> ranges)
    {
        auto waiting = awaitPredecessor(std::move(predecessor));
        co_await waiting;
        auto clearing = engine->clearStreamingPriorities(task);
        co_await clearing;
        for (const RangeToPush& range : ranges) {
            auto call = engine->prioritizeStreamingRange(task, fileIndex, range.offset, range.length);
            co_await call;
        }
        co_return true;
    }

} // namespace

// A read's pause between two availability checks; cancelling `source` ends it
// early (a finished piece, endAllRequests, the caller's cancellation).
struct TorrentPlaybackByteRangeReader::Wake {
    CancellationSource source;
};

TorrentPlaybackByteRangeReader::TorrentPlaybackByteRangeReader(TorrentStreamFileDescriptor descriptor,
    TorrentEngineClient& engine, TorrentTaskID taskID, TorrentPlaybackReadConfiguration configuration,
    TorrentPlaybackReaderTimings timings, QObject* parent)
    : QObject(parent)
    , descriptor_(std::move(descriptor))
    , engine_(engine)
    , taskID_(std::move(taskID))
    , configuration_(configuration)
    , timings_(timings)
{
    QPointer<TorrentPlaybackByteRangeReader> self(this);
    // The callback holds the reader weakly, and a report that does not name this reader's task
    // wakes nothing.
    piecesFinished_ = engine_.subscribeToStreamingPiecesFinished([self](const QList<TorrentTaskID>& tasks) {
        if (self && tasks.contains(self->taskID_))
            self->wakeWaitingReads();
    });
}

TorrentPlaybackByteRangeReader::~TorrentPlaybackByteRangeReader()
{
    // The subscription goes first, before the timer and the pauses are called off.
    piecesFinished_.reset();
    if (cleanupTask_)
        cleanupTask_->cancel();
    // Reads still pausing resume, find the reader gone and end as cancelled.
    wakeWaitingReads();
}

// Computes the bytes to prioritise: the length, capped at maximumReadLength, plus the read-ahead,
// cut at the end of the file. With a size of 1000000, offset 900000, length 300000 and read-ahead
// 8388608, the sum is 262144 + 8388608 = 8650752, and the result is the last 100000 bytes. Nothing
// is returned for an offset outside the file or a length that is not positive.
std::optional<TorrentPlaybackByteRangeReader::PriorityRange> TorrentPlaybackByteRangeReader::priorityRange(
    qint64 offset, qint64 length, qint64 readAheadLength) const
{
    if (offset < 0 || length <= 0 || offset >= descriptor_.size)
        return std::nullopt;
    qint64 wanted = 0;
    // A huge read-ahead could overflow the sum; it then means everything up to the end of the
    // file.
    if (__builtin_add_overflow(readAheadLength, std::min(length, configuration_.maximumReadLength), &wanted))
        wanted = descriptor_.size - offset;
    return PriorityRange { offset, std::min(wanted, descriptor_.size - offset) };
}

// Lists the range of each open request as it stands, in hash order. Overlapping ranges are not
// joined.
QList<TorrentPlaybackByteRangeReader::PriorityRange> TorrentPlaybackByteRangeReader::mergedPriorityRanges() const
{
    QList<PriorityRange> ranges;
    ranges.reserve(activeRequests_.size());
    for (const ActiveRequest& request : activeRequests_)
        ranges.append(request.priorityRange);
    return ranges;
}

// Returns whether the engine accepted the range. With prioritizesRanges off the engine is not
// asked and the answer is true, so callers go on as after a successful push.
QCoro::Task<bool> TorrentPlaybackByteRangeReader::pushPriorityRange(PriorityRange range)
{
    if (!configuration_.prioritizesRanges)
        co_return true;
    QPointer<TorrentPlaybackByteRangeReader> self(this);
    std::optional<SharedTask<bool>> predecessor;
    // From here until the new operation is stored there is no co_await. Otherwise two callers
    // could pick the same predecessor and their operations would no longer be in order.
    if (pendingPriorityOperation_)
        predecessor = pendingPriorityOperation_->task;
    const QUuid id = QUuid::createUuid();
    SharedTask<bool> task(
        prioritizeAfter(std::move(predecessor), &engine_, taskID_, descriptor_.fileIndex, range.offset, range.length));
    pendingPriorityOperation_ = PendingPriorityOperation { id, task };
    const bool applied = co_await task;
    // A later operation may have taken the slot during the wait. Clearing it then would let the
    // next one start without waiting for it, so only the own id is removed.
    if (self && self->pendingPriorityOperation_ && self->pendingPriorityOperation_->id == id)
        self->pendingPriorityOperation_.reset();
    co_return applied;
}

// Makes the given ranges the only ones prioritised for the task. An empty list just clears, which
// is how the last request's priorities are dropped.
QCoro::Task<> TorrentPlaybackByteRangeReader::replacePriorityRanges(QList<PriorityRange> ranges)
{
    if (!configuration_.prioritizesRanges)
        co_return;
    QPointer<TorrentPlaybackByteRangeReader> self(this);
    std::optional<SharedTask<bool>> predecessor;
    if (pendingPriorityOperation_)
        predecessor = pendingPriorityOperation_->task;
    QList<RangeToPush> pushes;
    pushes.reserve(ranges.size());
    for (const PriorityRange& range : ranges)
        pushes.append(RangeToPush { range.offset, range.length });
    const QUuid id = QUuid::createUuid();
    SharedTask<bool> task(
        clearAndPrioritizeAfter(std::move(predecessor), &engine_, taskID_, descriptor_.fileIndex, std::move(pushes)));
    pendingPriorityOperation_ = PendingPriorityOperation { id, task };
    co_await task;
    if (self && self->pendingPriorityOperation_ && self->pendingPriorityOperation_->id == id)
        self->pendingPriorityOperation_.reset();
}

void TorrentPlaybackByteRangeReader::cancelDeferredCleanup()
{
    // Cancelling the timer alone would not stop a cleanup whose delay has already run out. Without
    // its token, runDeferredPriorityCleanup does nothing.
    pendingCleanupToken_.reset();
    if (cleanupTask_) {
        cleanupTask_->cancel();
        cleanupTask_.reset();
    }
}

void TorrentPlaybackByteRangeReader::wakeWaitingReads()
{
    // A read that is busy asking the engine has no pause in the list to cancel. It notices the
    // changed number afterwards and asks again instead of pausing.
    ++wakeGeneration_;
    // The list is taken out before the loop, because a cancelled pause may resume a read that adds
    // a new entry to wakes_.
    const auto wakes = std::exchange(wakes_, {});
    for (const std::weak_ptr<Wake>& weak : wakes) {
        if (const auto wake = weak.lock())
            wake->source.cancel();
    }
}

QCoro::Task<QUuid> TorrentPlaybackByteRangeReader::beginRequest(
    qint64 offset, qint64 length, std::optional<qint64> readAheadLength, CancellationToken cancellation)
{
    if (cancellation.isCancelled())
        failCancelled();
    const qint64 readAhead = std::max<qint64>(0, readAheadLength.value_or(configuration_.readAheadLength));
    auto opening = openRequest(offset, length, readAhead, std::move(cancellation));
    const QUuid id = co_await opening;
    co_return id;
}

QCoro::Task<QUuid> TorrentPlaybackByteRangeReader::openRequest(
    qint64 offset, qint64 length, qint64 readAheadLength, CancellationToken cancellation)
{
    QPointer<TorrentPlaybackByteRangeReader> self(this);
    const auto range = priorityRange(offset, length, readAheadLength);
    if (!range)
        fail(TorrentPlaybackError::InvalidByteRange);
    // The new request takes over the priorities, so a cleanup still waiting from an earlier one
    // must not clear them.
    cancelDeferredCleanup();
    const QUuid id = QUuid::createUuid();
    // Registered before the push so that a replacement issued by another request meanwhile
    // includes this range, and so that endAllRequests can end it during the wait.
    activeRequests_.insert(id, ActiveRequest { *range, readAheadLength });
    auto pushing = pushPriorityRange(*range);
    const bool pushed = co_await pushing;
    if (!self || !self->activeRequests_.contains(id))
        failCancelled();
    // A caller gone meanwhile never learns the id: its request goes with it.
    if (!pushed || cancellation.isCancelled()) {
        self->activeRequests_.remove(id);
        // Rebuilds the priorities from the requests still open, which also removes whatever this
        // push had set.
        auto replacing = self->replacePriorityRanges(self->mergedPriorityRanges());
        co_await replacing;
        if (!pushed)
            fail(TorrentPlaybackError::PrioritizationFailed);
        failCancelled();
    }
    co_return id;
}

QCoro::Task<QByteArray> TorrentPlaybackByteRangeReader::read(QUuid requestID, qint64 offset, qint64 length,
    std::optional<std::chrono::milliseconds> stallTimeout, CancellationToken cancellation)
{
    QPointer<TorrentPlaybackByteRangeReader> self(this);
    const auto request = activeRequests_.find(requestID);
    if (request == activeRequests_.end())
        failCancelled();
    const auto range = priorityRange(offset, length, request->readAheadLength);
    if (!range)
        failCancelled();
    // The iterator is used only up to here, before the first co_await; a change to the hash during
    // a wait could invalidate it.
    request->priorityRange = *range;

    auto pushing = pushPriorityRange(*range);
    const bool pushed = co_await pushing;
    if (!self || !self->activeRequests_.contains(requestID))
        failCancelled();
    if (pushed && cancellation.isCancelled())
        failCancelled();
    if (!pushed) {
        // A refused push closes the request, unlike a time-out or a cancelled token, which leave
        // it open for the caller to end.
        self->activeRequests_.remove(requestID);
        auto replacing = self->replacePriorityRanges(self->mergedPriorityRanges());
        co_await replacing;
        fail(TorrentPlaybackError::PrioritizationFailed);
    }

    // The smallest of three limits: with 100000 bytes left in the file, 300000 asked for and a
    // maximum of 262144, at most 100000 are read.
    const qint64 chunk = std::min({ descriptor_.size - offset, length, configuration_.maximumReadLength });
    // A limit of zero still allows one availability check, since the time is compared only after
    // the engine has answered.
    const auto limit = std::max(stallTimeout.value_or(configuration_.stallTimeout), std::chrono::milliseconds(0));
    const Clock::time_point start = Clock::now();
    Clock::time_point lastPush = start;
    // Values the loop needs after the reader might be gone.
    const QString path = descriptor_.absolutePath;

    for (;;) {
        if (cancellation.isCancelled() || !self || !self->activeRequests_.contains(requestID))
            failCancelled();
        // Noted before the engine is asked, so a piece that finishes while the answer is under way
        // is not missed.
        const quint64 generation = self->wakeGeneration_;

        auto asking = self->engine_.contiguousStreamingBytesAvailable(
            self->taskID_, self->descriptor_.fileIndex, offset, chunk);
        const qint64 available = co_await asking;
        if (cancellation.isCancelled() || !self || !self->activeRequests_.contains(requestID))
            failCancelled();

        if (available >= 1) {
            std::exception_ptr failure;
            try {
                // Only the available part is read: with a chunk of 262144 and 65536 available, the
                // caller gets 65536 bytes and must read again for the rest.
                auto reading = readLocalFile(path, offset, std::min(chunk, available));
                QByteArray data = co_await reading;
                co_return data;
            } catch (...) {
                failure = std::current_exception();
            }
            // The piece is verified but the file on disk is still shorter:
            // wait for it like for data not there yet.
            if (!isUnexpectedEndOfFile(failure))
                std::rethrow_exception(failure);
            if (cancellation.isCancelled() || !self || !self->activeRequests_.contains(requestID))
                failCancelled();
        }

        const Clock::time_point now = Clock::now();
        if (now - start >= limit) {
            LogManager::warning(
                QStringLiteral("[Playback] Playback range timed out waiting for verified data"), LogCategory::Torrent);
            fail(TorrentPlaybackError::TimedOutWaitingForData);
        }
        // The answer is ignored: a refused renewal does not end the read, unlike the first push.
        if (now - lastPush >= self->timings_.priorityRepushInterval) {
            lastPush = now;
            auto repushing = self->pushPriorityRange(*range);
            co_await repushing;
            if (!self || !self->activeRequests_.contains(requestID))
                failCancelled();
        }

        // A piece reported finished while the engine was asked: ask again now.
        if (generation != self->wakeGeneration_)
            continue;
        const auto wake = std::make_shared<Wake>();
        // No co_await lies between the generation check and this entry, so a wake-up cannot slip
        // through unseen. The list holds the pause weakly; the loop's local variable owns it.
        self->wakes_.push_back(wake);
        CancellationRegistration forward
            = cancellation.onCancel([source = wake->source]() mutable { source.cancel(); });
        // Why the pause ended does not matter, since the checks below and the next round sort out
        // cancellation, new data and time-out.
        co_await sleepFor(self->configuration_.pollingInterval, wake->source.token());
        forward.reset();
        if (cancellation.isCancelled() || !self)
            failCancelled();
        // Removes the entries of finished pauses. This round's own pause is still alive here and
        // goes in a later sweep.
        std::erase_if(self->wakes_, [](const std::weak_ptr<Wake>& weak) { return weak.expired(); });
    }
}

QCoro::Task<> TorrentPlaybackByteRangeReader::endRequest(QUuid requestID, bool deferPriorityCleanup)
{
    if (!activeRequests_.remove(requestID))
        co_return;
    // While others are open the priorities are rebuilt at once, even if a deferred cleanup was
    // asked for, as these requests still need theirs.
    if (!activeRequests_.isEmpty()) {
        pendingCleanupToken_.reset();
        auto replacing = replacePriorityRanges(mergedPriorityRanges());
        co_await replacing;
        co_return;
    }
    if (!deferPriorityCleanup) {
        cancelDeferredCleanup();
        auto replacing = replacePriorityRanges({});
        co_await replacing;
        co_return;
    }
    // The token marks this one cleanup. If a newer one replaces it or a request opens, the
    // comparison in runDeferredPriorityCleanup fails and the old timer has no effect.
    const QUuid token = QUuid::createUuid();
    pendingCleanupToken_ = token;
    if (cleanupTask_)
        cleanupTask_->cancel();
    cleanupTask_.emplace();
    // Not awaited, so endRequest returns without sitting out the grace period.
    runDeferredCleanupLater(
        QPointer<TorrentPlaybackByteRangeReader>(this), token, cleanupTask_->token(), timings_.deferredCleanupDelay);
}

QCoro::Task<> TorrentPlaybackByteRangeReader::runDeferredCleanupLater(QPointer<TorrentPlaybackByteRangeReader> reader,
    QUuid token, CancellationToken cancellation, std::chrono::milliseconds delay)
{
    const bool elapsed = co_await sleepFor(delay, cancellation);
    if (!elapsed || cancellation.isCancelled() || !reader)
        co_return;
    auto cleaning = reader->runDeferredPriorityCleanup(token);
    co_await cleaning;
}

QCoro::Task<> TorrentPlaybackByteRangeReader::runDeferredPriorityCleanup(QUuid token)
{
    if (pendingCleanupToken_ != token || !activeRequests_.isEmpty())
        co_return;
    pendingCleanupToken_.reset();
    auto replacing = replacePriorityRanges({});
    co_await replacing;
}

QCoro::Task<> TorrentPlaybackByteRangeReader::endAllRequests()
{
    cancelDeferredCleanup();
    // Cleared before the reads are woken, so that they find their request gone and end as
    // cancelled rather than pausing again.
    activeRequests_.clear();
    wakeWaitingReads();
    auto replacing = replacePriorityRanges({});
    co_await replacing;
}

QCoro::Task<bool> TorrentPlaybackByteRangeReader::prefetch(
    QList<TorrentStreamByteRange> ranges, std::chrono::milliseconds timeout, CancellationToken cancellation)
{
    if (ranges.isEmpty())
        co_return true;
    QPointer<TorrentPlaybackByteRangeReader> self(this);
    const qint64 size = descriptor_.size;
    const qint64 chunkLength = configuration_.maximumReadLength;
    const Clock::time_point start = Clock::now();
    for (const TorrentStreamByteRange& range : ranges) {
        // Ranges are checked as their turn comes, so those before an invalid one have already been
        // fetched.
        if (range.start < 0 || range.start >= range.end || range.end > size)
            co_return false;
        qint64 position = range.start;
        while (position < range.end) {
            if (cancellation.isCancelled() || !self)
                co_return false;
            // One budget covers all ranges. With a timeout of 5000 ms and 1200 ms gone, the next
            // read may wait 3800 ms.
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            if (elapsed >= timeout)
                co_return false;
            const qint64 length = std::min(range.end - position, chunkLength);

            QUuid request;
            try {
                // Read-ahead is zero so that the engine is asked for this chunk and nothing beyond
                // it.
                auto opening = self->openRequest(position, length, 0, cancellation);
                request = co_await opening;
            } catch (...) {
                co_return false;
            }
            if (!self)
                co_return false;
            qint64 read = -1;
            try {
                auto reading = self->read(request, position, length, timeout - elapsed, cancellation);
                read = (co_await reading).size();
            } catch (...) {
                read = -1;
            }
            if (!self)
                co_return false;
            // Ended before the result is looked at, so a failed read leaves no request open.
            auto ending = self->endRequest(request, false);
            co_await ending;
            if (read <= 0)
                co_return false;
            // Advances by what arrived, not by what was asked. A range of 600000 bytes takes at
            // least three reads at the default maximum: 262144, 262144 and 75712.
            position += read;
        }
    }
    co_return true;
}

QCoro::Task<QByteArray> TorrentPlaybackByteRangeReader::readVerifiedRange(
    TorrentStreamByteRange range, std::chrono::steady_clock::time_point deadline, CancellationToken cancellation)
{
    if (range.start < 0 || range.start >= range.end || range.end > descriptor_.size
        || range.end - range.start > maximumVerifiedRangeLength)
        fail(TorrentPlaybackError::InvalidByteRange);
    if (cancellation.isCancelled())
        failCancelled();
    if (Clock::now() >= deadline)
        fail(TorrentPlaybackError::TimedOutWaitingForData);

    QPointer<TorrentPlaybackByteRangeReader> self(this);
    const qint64 total = range.end - range.start;
    // One request serves the whole range; each read below moves its priority range on to the first
    // byte still missing.
    auto opening = openRequest(range.start, total, 0, cancellation);
    const QUuid request = co_await opening;

    QByteArray buffer;
    std::exception_ptr failure;
    try {
        buffer.reserve(static_cast<qsizetype>(total));
        while (buffer.size() < total) {
            if (cancellation.isCancelled() || !self)
                failCancelled();
            // The cast drops fractions, so less than one millisecond left counts as a passed
            // deadline.
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (remaining.count() <= 0)
                fail(TorrentPlaybackError::TimedOutWaitingForData);
            auto reading
                = self->read(request, range.start + buffer.size(), total - buffer.size(), remaining, cancellation);
            buffer.append(co_await reading);
        }
        if (cancellation.isCancelled())
            failCancelled();
    } catch (...) {
        // A catch block cannot contain co_await, so the failure is kept, the request is ended
        // below and the exception is thrown again after that.
        failure = std::current_exception();
    }
    if (self) {
        auto ending = self->endRequest(request, false);
        co_await ending;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return buffer;
}

QCoro::Task<QByteArray> TorrentPlaybackByteRangeReader::readLocalFile(QString path, qint64 offset, qint64 length)
{
    // The lambda copies its values, so the pool thread depends on neither the reader nor this
    // coroutine's variables. The errors it returns are thrown below, after the co_await.
    QFuture<LocalFileRead> future = QtConcurrent::run(
        QThreadPool::globalInstance(), [path, offset, length] { return readFileSlice(path, offset, length); });
    LocalFileRead result = co_await future;
    if (result.error)
        fail(*result.error);
    if (result.systemError)
        throw std::system_error(result.systemError);
    co_return std::move(result.data);
}

} // namespace vx
