/*
 * Asks a separate worker process for media durations and stills, and turns its event reports into
 * awaitable results. A request gets a number in begin, is sent to the worker, and waits in
 * pending_ until handleEvent stores the answer and settle wakes the coroutine. One worker serves
 * all requests in flight, so ending it leaves each of them with an empty result. It is started on
 * demand and dropped once no request has been pending for idleLimit.
 */
#include "Features/Torrents/Playback/Worker/MediaWorkerMetadata.h"

#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"

#include <QPointer>

#include <coroutine>

namespace vx {

using namespace mediaworker;

// One request in flight: what came back, and the coroutine that waits for it.
struct MediaWorkerMetadata::Pending {
    std::uint64_t request = 0;
    bool settled = false;
    std::optional<double> duration;
    std::optional<QImage> still;
    // Room for one waiter only; null until that coroutine suspends.
    std::coroutine_handle<> waiting;
    QTimer deadline;

    struct Settled {
        Pending* pending;
        // A request settled before anyone waits does not suspend, since nothing would resume it
        // later.
        bool await_ready() const noexcept { return pending->settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
        void await_resume() const noexcept { }
    };
};

MediaWorkerMetadata& MediaWorkerMetadata::shared()
{
    // Lives as long as the application; its worker ends with it.
    static auto* const metadata = new MediaWorkerMetadata();
    return *metadata;
}

MediaWorkerMetadata::MediaWorkerMetadata()
{
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, so a worker with a request in flight is kept.
        if (pending_.isEmpty())
            worker_.reset();
    });
}

MediaWorkerMetadata::~MediaWorkerMetadata()
{
    worker_.reset();
    finishAll();
}

qint64 MediaWorkerMetadata::workerPid() const
{
    return worker_ && worker_->isRunning() ? qint64(worker_->pid()) : 0;
}

bool MediaWorkerMetadata::ensureWorker()
{
    if (worker_ && worker_->isRunning())
        return true;
    worker_ = MediaWorkerProcess::start(metadataRingLayout(), QStringLiteral("media metadata"));
    if (!worker_)
        return false;
    MediaWorkerProcess* worker = worker_.get();
    connect(worker, &MediaWorkerProcess::eventReceived, this, &MediaWorkerMetadata::handleEvent);
    // A late report from a worker already replaced must not end its successor's requests, hence
    // the pointer check. The worker is the sender of this signal, so it is deleted later from the
    // event loop and not inside its own emit.
    connect(worker, &MediaWorkerProcess::ended, this, [this, worker] {
        if (worker_.get() != worker)
            return;
        // Whatever it held gets nothing; the next request starts another.
        worker_.release()->deleteLater();
        finishAll();
    });
    return true;
}

// When no worker can be started, the request comes back already settled and is not in pending_.
// Callers must check that before they use worker_, which is then null.
std::shared_ptr<MediaWorkerMetadata::Pending> MediaWorkerMetadata::begin(std::chrono::milliseconds timeout)
{
    idle_.stop();
    auto pending = std::make_shared<Pending>();
    pending->request = nextRequest_++;
    if (!ensureWorker()) {
        pending->settled = true;
        return pending;
    }
    pending_.insert(pending->request, pending);
    pending->deadline.setSingleShot(true);
    // The timer belongs to the pending request, so its callback captures the number; capturing the
    // shared pointer would make the request keep itself alive.
    const std::uint64_t request = pending->request;
    connect(&pending->deadline, &QTimer::timeout, this, [this, request] {
        if (pending_.contains(request) && worker_)
            worker_->terminate(QStringLiteral("did not answer a request in time"));
    });
    // The worker is told the plain timeout and gets answerGrace on top to report back. Past that
    // the whole worker is ended, which costs the other requests in flight their answers too.
    pending->deadline.start(timeout + answerGrace);
    return pending;
}

// Taking the pointer by value keeps the request alive in this coroutine's frame while it is
// suspended.
QCoro::Task<> MediaWorkerMetadata::wait(std::shared_ptr<Pending> pending)
{
    co_await Pending::Settled { pending.get() };
}

void MediaWorkerMetadata::settle(std::uint64_t request)
{
    // Taking the entry out first makes a repeated settle for the same number a no-op.
    const std::shared_ptr<Pending> pending = pending_.take(request);
    if (!pending || pending->settled)
        return;
    pending->settled = true;
    pending->deadline.stop();
    // The waiting coroutine goes on later, never inside the worker's report.
    if (const std::coroutine_handle<> waiting = std::exchange(pending->waiting, {}))
        QMetaObject::invokeMethod(
            this, [waiting, pending] { waiting.resume(); }, Qt::QueuedConnection);
    scheduleIdleEnd();
}

void MediaWorkerMetadata::finishAll()
{
    // Works on a copy of the keys because settle removes entries from pending_.
    const QList<std::uint64_t> requests = pending_.keys();
    for (const std::uint64_t request : requests)
        settle(request);
}

void MediaWorkerMetadata::scheduleIdleEnd()
{
    if (pending_.isEmpty())
        idle_.start(idleLimit);
}

void MediaWorkerMetadata::handleEvent(const Event& event)
{
    if (const auto* duration = std::get_if<DurationResult>(&event)) {
        // An answer to a request no longer pending finds null here and is dropped.
        if (const std::shared_ptr<Pending> pending = pending_.value(duration->request))
            pending->duration = duration->seconds;
        settle(duration->request);
        return;
    }
    if (const auto* read = std::get_if<MetadataResult>(&event)) {
        const std::shared_ptr<Pending> pending = pending_.value(read->request);
        if (read->thumbnail && worker_) {
            // A copy of its own: the slot goes back to the worker at once.
            const QImage still = worker_->frameImage(*read->thumbnail).copy();
            if (pending && !still.isNull())
                pending->still = still;
        }
        if (pending)
            pending->duration = read->duration;
        settle(read->request);
    }
}

QCoro::Task<std::optional<double>> MediaWorkerMetadata::probeDuration(QUrl location, std::chrono::milliseconds timeout)
{
    const std::shared_ptr<Pending> pending = begin(timeout);
    if (!pending->settled)
        worker_->send(ProbeDuration { pending->request, location, qint64(timeout.count()) });
    co_await wait(pending);
    co_return pending->duration;
}

QCoro::Task<MediaWorkerMediaReading> MediaWorkerMetadata::read(
    QUrl location, std::chrono::milliseconds timeout, int thumbnailSide, CancellationToken cancellation)
{
    const std::shared_ptr<Pending> pending = begin(timeout);
    if (!pending->settled)
        worker_->send(ReadMetadata { pending->request, location, qint64(timeout.count()), thumbnailSide });
    QPointer<MediaWorkerMetadata> self(this);
    const std::uint64_t request = pending->request;
    // The window that asked went away: its reading is of no use any more.
    const CancellationRegistration cancelled = cancellation.onCancel([self, request] {
        // Posted to the application object's thread, since worker_ and pending_ must not be
        // touched from wherever the token is cancelled. The contains check there spares the worker
        // when the answer came first.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request] {
                if (self && self->pending_.contains(request) && self->worker_)
                    self->worker_->terminate(QStringLiteral("its reading was called off"));
            },
            Qt::QueuedConnection);
    });
    co_await wait(pending);
    // A reading that arrived despite the cancellation is discarded as well.
    if (cancellation.isCancelled())
        co_return MediaWorkerMediaReading {};
    co_return MediaWorkerMediaReading { pending->duration, pending->still };
}

} // namespace vx
