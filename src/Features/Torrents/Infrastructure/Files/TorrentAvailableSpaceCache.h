#pragma once

#include "Shared/Platform/Neighbours/AvailableSpaceCaching.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThreadPool;

namespace vx {

// Free bytes of download folders, cached per path for 30 seconds, with at most
// one volume read per path in flight: callers that ask while a read runs join
// it. Keys are the path texts exactly as given (no trimming, no resolving), so
// "/a" and "/a/" are two entries. A failed read is stored as "absent" and is
// read again on the next asynchronous call.
//
// Thread-safe: both operations may be called from any thread. The lock is held
// only around the maps, never while the reader runs or a caller waits.
class TorrentAvailableSpaceCache final : public AvailableSpaceCaching {
public:
    using Reader = std::function<std::optional<qint64>(const QString& path)>;
    using Clock = std::function<QDateTime()>;

    static constexpr double defaultTTLSeconds = 30;

    explicit TorrentAvailableSpaceCache(Reader reader = &readVolumeAvailableSpace, Clock clock = &currentDate,
        double ttlSeconds = defaultTTLSeconds, QThreadPool* pool = nullptr);

    // The one cache of the process.
    static TorrentAvailableSpaceCache& shared();

    // The cached value when it is at most `ttl` old; never touches the disk.
    std::optional<qint64> cachedAvailableSpace(const QString& path) const override;

    // A fresh cached value at once; otherwise joins or starts the path's read on
    // a background thread, stores its result and returns it. An empty path gives
    // absent and stores nothing. `forceRefresh` skips the cached value (but still
    // joins a read that is already running). The caller needs an event loop.
    QCoro::Task<std::optional<qint64>> availableSpace(QString path, bool forceRefresh = false);

    // The default reader: QStorageInfo's figures, see chooseAvailableSpace.
    static std::optional<qint64> readVolumeAvailableSpace(const QString& path);

    // The bytes this process may still write: the volume's available bytes, or
    // absent when they could not be read (negative). The free bytes include the
    // blocks reserved for root, so a disk that is full for an ordinary user
    // still has free bytes; they are never used in place of available ones.
    static std::optional<qint64> chooseAvailableSpace(qint64 bytesAvailable, qint64 bytesFree);

private:
    struct CacheEntry {
        std::optional<qint64> bytes;
        QDateTime updatedAt;
    };
    struct InFlightRequest {
        QUuid id;
        QFuture<std::optional<qint64>> task;
    };

    static QDateTime currentDate();
    InFlightRequest inFlightRequest(const QString& path);
    void completeRequest(const QString& path, const QUuid& id, std::optional<qint64> result);

    const double ttl_;
    const Reader reader_;
    const Clock clock_;
    QThreadPool* const pool_;
    mutable std::mutex lock_;
    QHash<QString, CacheEntry> entries_;
    QHash<QString, InFlightRequest> inFlightRequests_;
    // A read still running when the cache goes away resumes its caller
    // afterwards; this tells it the cache is gone and nothing may be stored.
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace vx
