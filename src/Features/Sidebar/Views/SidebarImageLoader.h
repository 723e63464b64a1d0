#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <list>
#include <optional>

class QNetworkAccessManager;

namespace vx {

// The limits of one named picture cache.
struct SidebarImageCacheLimits {
    qint64 memoryCostLimit = 8 * 1024 * 1024; // bytes of decoded pixels
    int memoryCountLimit = 4; // images held in memory
    qint64 diskSizeLimit = 32 * 1024 * 1024; // bytes of cache files
    qint64 expirySeconds = 24 * 60 * 60; // from the fetch; reading never extends it
    qint64 maximumDownloadBytes = 10 * 1024 * 1024; // a larger body is refused
    int decodeAllocationLimitMiB = 128; // what the decoder may allocate for one picture
    QSize targetSize { 900, 483 }; // pictures are downsampled to cover it
};

// What a load brings: the downsampled picture, or the reason it failed in words
// fit for a log line.
struct SidebarImageResult {
    QImage image; // null on failure
    QString errorDescription;
    bool fromCache = false;

    bool succeeded() const { return !image.isNull(); }
};

// Downloads pictures for the sidebar's image card and keeps them in a named
// cache: a small in-memory LRU (limited by decoded bytes and by count) over a
// disk folder with a size limit. A cache file is named by the SHA-256 of the
// picture's address and holds the time it was fetched and the downsampled
// picture; an entry is gone once `expirySeconds` have passed since that fetch,
// whatever was read in between. Fetching is bounded in size; decoding and
// downsampling (never upscaling) run on the global thread pool with an
// allocation limit.
//
// Main thread only; the finished picture is handed back on the main thread.
class SidebarImageLoader final : public QObject {
    Q_OBJECT

public:
    static inline const QString sharedCacheName = QStringLiteral("sidebar-ad-thumbnails");

    // A cache in `directoryPath` (created when first written). `now` defaults
    // to the system clock; `network` to one of its own.
    explicit SidebarImageLoader(QString directoryPath, SidebarImageCacheLimits limits = {},
        std::function<QDateTime()> now = {}, QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~SidebarImageLoader() override;

    // The process's "sidebar-ad-thumbnails" cache, created on first use in
    // that folder beside the log folder (the parent of the runtime
    // environment's log directory) and kept for the whole run.
    static SidebarImageLoader& shared();
    // <parent of logDirectoryPath>/sidebar-ad-thumbnails.
    static QString defaultDirectoryPath();

    // The picture at `url` from memory, disk or the network, in that order.
    QCoro::Task<SidebarImageResult> load(QUrl url);

    const QString& directoryPath() const { return directoryPath_; }
    const SidebarImageCacheLimits& limits() const { return limits_; }
    // Network requests started so far (for tests and the bench).
    int requestCount() const { return requestCount_; }
    // Bytes of cache files on disk now.
    qint64 diskUsage() const;

    // The size a picture of `source` is decoded at: scaled down, keeping its
    // aspect ratio, to the smallest size that covers `target`; unchanged when
    // it is already no larger.
    static QSize downsampledSize(QSize source, QSize target);
    // Lowercase hex SHA-256 of the address's encoded form.
    static QString cacheKey(const QUrl& url);

private:
    struct MemoryEntry {
        QString key;
        QImage image;
        QDateTime fetchedAt;
    };

    std::optional<QImage> memoryLookup(const QString& key);
    void memoryInsert(const QString& key, const QImage& image, const QDateTime& fetchedAt);
    QCoro::Task<SidebarImageResult> download(QUrl url);
    void trimDisk();

    QString directoryPath_;
    SidebarImageCacheLimits limits_;
    std::function<QDateTime()> now_;
    QPointer<QNetworkAccessManager> network_;
    std::list<MemoryEntry> memory_; // most recently used first
    int requestCount_ = 0;
};

} // namespace vx
