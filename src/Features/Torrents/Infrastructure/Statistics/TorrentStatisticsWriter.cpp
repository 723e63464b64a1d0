/*
 * Takes the newest recorded snapshot to a serial queue, stores it there as one batch and then
 * syncs the settings. Both record() and flush() end in State::drain(), which picks up under the
 * lock what they left in the shared state. The queued lambdas hold that state by shared pointer,
 * so they stay valid after the writer is gone.
 */
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsWriter.h"

#include "Shared/Config/UserDefaults.h"

#include <QVariantMap>

namespace vx {

namespace {
    QVariantMap toVariantMap(const QHash<QString, qint64>& values)
    {
        QVariantMap map;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            map.insert(it.key(), QVariant::fromValue<qint64>(it.value()));
        return map;
    }
} // namespace

TorrentStatisticsWriter::TorrentStatisticsWriter(
    std::shared_ptr<UserDefaults> defaults, QString keyPrefix, std::shared_ptr<SerialQueue> queue)
    : state_(std::make_shared<State>())
    , queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>("com.vendrel.statistics.persistence"))
{
    state_->defaults = std::move(defaults);
    state_->keyPrefix = std::move(keyPrefix);
}

// The check avoids waiting on the serial queue from within itself, which could not finish.
TorrentStatisticsWriter::~TorrentStatisticsWriter()
{
    // A drain that is still delayed would be dropped with the queue: write now.
    if (!queue_->isCurrent())
        queue_->sync([state = state_] { state->drain(); });
}

void TorrentStatisticsWriter::write(
    UserDefaults& defaults, const QString& keyPrefix, const TorrentStatisticsSnapshot& snapshot)
{
    // One batch: the file must never hold totals from one snapshot beside
    // per-task figures from another.
    defaults.setValues({
        { keyPrefix + QStringLiteral(".downloaded"), QVariant::fromValue<qint64>(snapshot.downloaded) },
        { keyPrefix + QStringLiteral(".uploaded"), QVariant::fromValue<qint64>(snapshot.uploaded) },
        { keyPrefix + QStringLiteral(".downloadedByInfoHash"), toVariantMap(snapshot.downloadedByInfoHash) },
        { keyPrefix + QStringLiteral(".uploadedByInfoHash"), toVariantMap(snapshot.uploadedByInfoHash) },
    });
}

// Records at 0, 30 and 90 ms cause one drain at about 100 ms, which writes the third snapshot.
void TorrentStatisticsWriter::record(TorrentStatisticsSnapshot snapshot)
{
    bool wasScheduled = false;
    {
        std::lock_guard guard(state_->lock);
        state_->pending = std::move(snapshot);
        wasScheduled = state_->isScheduled;
        state_->isScheduled = true;
    }
    if (!wasScheduled)
        queue_->asyncAfter(coalescingDelay, [state = state_] { state->drain(); });
}

void TorrentStatisticsWriter::flush(Completion completion)
{
    {
        std::lock_guard guard(state_->lock);
        state_->flushWaiters.push_back(std::move(completion));
    }
    queue_->async([state = state_] { state->drain(); });
}

void TorrentStatisticsWriter::State::drain()
{
    std::unique_lock guard(lock);
    bool wrote = false;
    // The lock is released during the write so that record() need not wait for the settings store.
    // A snapshot recorded meanwhile finds isScheduled still true and queues no drain, so this loop
    // has to pick it up.
    while (pending) {
        const TorrentStatisticsSnapshot snapshot = std::move(*pending);
        pending.reset();
        guard.unlock();
        write(*defaults, keyPrefix, snapshot);
        wrote = true;
        guard.lock();
    }
    // Cleared under the same lock hold that found nothing pending: a later record() sees false and
    // schedules its own drain.
    isScheduled = false;
    std::vector<Completion> waiters;
    waiters.swap(flushWaiters);
    guard.unlock();
    if (wrote)
        defaults->sync();
    // Waiters run after the sync and without the lock, so a completion may call record() or
    // flush() again.
    for (auto& waiter : waiters)
        waiter();
}

} // namespace vx
