/*
 * Answers how much space is free at a path, from a recent entry or else by a read on a thread
 * pool. Callers that ask for the same path during a read share its future, and each stores the
 * result when it resumes. One mutex guards both the entries and the running requests; it is never
 * held across a co_await.
 */
#include "Features/Torrents/Infrastructure/Files/TorrentAvailableSpaceCache.h"

#include <QCoro/QCoroFuture>
#include <QStorageInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace vx {

TorrentAvailableSpaceCache::TorrentAvailableSpaceCache(Reader reader, Clock clock, double ttlSeconds, QThreadPool* pool)
    : ttl_(ttlSeconds)
    , reader_(std::move(reader))
    , clock_(std::move(clock))
    , pool_(pool ? pool : QThreadPool::globalInstance())
{
}

TorrentAvailableSpaceCache& TorrentAvailableSpaceCache::shared()
{
    static TorrentAvailableSpaceCache cache;
    return cache;
}

QDateTime TorrentAvailableSpaceCache::currentDate()
{
    return QDateTime::currentDateTimeUtc();
}

std::optional<qint64> TorrentAvailableSpaceCache::cachedAvailableSpace(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    const QDateTime now = clock_();
    std::lock_guard guard(lock_);
    const auto it = entries_.constFind(path);
    if (it == entries_.constEnd())
        return std::nullopt;
    // An age equal to the limit still counts as fresh: with a limit of 5, 5000 ms is served and
    // 5001 ms is not.
    const double age = it->updatedAt.msecsTo(now) / 1000.0;
    if (age > ttl_)
        return std::nullopt;
    // A failed read is stored as an empty value, which looks like a miss to availableSpace() and
    // leads to a new read.
    return it->bytes;
}

TorrentAvailableSpaceCache::InFlightRequest TorrentAvailableSpaceCache::inFlightRequest(const QString& path)
{
    // Lookup and insert share one lock, so two callers cannot both start a read for the same path.
    // A forced refresh also joins a read already running.
    std::lock_guard guard(lock_);
    if (const auto it = inFlightRequests_.constFind(path); it != inFlightRequests_.constEnd())
        return *it;
    InFlightRequest request;
    request.id = QUuid::createUuid();
    request.task = QtConcurrent::run(pool_, reader_, path);
    inFlightRequests_.insert(path, request);
    return request;
}

void TorrentAvailableSpaceCache::completeRequest(const QString& path, const QUuid& id, std::optional<qint64> result)
{
    const QDateTime now = clock_();
    std::lock_guard guard(lock_);
    entries_.insert(path, CacheEntry { result, now });
    // Several waiters finish the same request. The first removes it, and the id check keeps a
    // later one from erasing a newer request for that path.
    if (const auto it = inFlightRequests_.find(path); it != inFlightRequests_.end() && it->id == id)
        inFlightRequests_.erase(it);
}

QCoro::Task<std::optional<qint64>> TorrentAvailableSpaceCache::availableSpace(QString path, bool forceRefresh)
{
    if (path.isEmpty())
        co_return std::nullopt;
    if (!forceRefresh) {
        if (const auto cached = cachedAvailableSpace(path))
            co_return cached;
    }
    const InFlightRequest request = inFlightRequest(path);
    // Lets the resumed coroutine notice that the cache was destroyed meanwhile; it then returns
    // the result without touching members.
    const std::weak_ptr<int> alive = lifetime_;
    const std::optional<qint64> result = co_await request.task;
    if (!alive.expired())
        completeRequest(path, request.id, result);
    co_return result;
}

std::optional<qint64> TorrentAvailableSpaceCache::chooseAvailableSpace(qint64 bytesAvailable, qint64 /*bytesFree*/)
{
    // Zero is a valid answer, a full volume; only negative figures mean unknown.
    if (bytesAvailable < 0)
        return std::nullopt;
    return bytesAvailable;
}

std::optional<qint64> TorrentAvailableSpaceCache::readVolumeAvailableSpace(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    // QStorageInfo answers -1 for a figure it could not read.
    return chooseAvailableSpace(storage.bytesAvailable(), storage.bytesFree());
}

} // namespace vx
