/*
 * Fetches pictures through three layers, each filling the ones before it. load() looks in the
 * memory list, then has a pool thread read the cache file, and at last calls download(), whose
 * body is decoded, scaled and stored on the pool. The memory list, clock and request count are
 * touched only by the loader's own methods, while pool functions get copies of what they need and
 * share just the folder, guarded by diskMutex(). Since the loader can be destroyed during any
 * wait, the coroutines check a QPointer to it before using members again.
 */
#include "Features/Sidebar/Views/SidebarImageLoader.h"

#include "Shared/Config/AppRuntimeEnvironment.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace vx {

namespace {

    // A cache file: magic, format version, fetch time (ms since the epoch, UTC), picture.
    constexpr quint32 kFileMagic = 0x56585349; // "VXSI"
    // Raise this when the layout of the file changes: a file with another version counts as
    // unreadable, so it is removed and the picture is downloaded again.
    constexpr quint32 kFileVersion = 1;
    constexpr int kTransferTimeoutMs = 30'000;

    // Cache folders are shared by every loader over them; one writer or trimmer at a time.
    std::mutex& diskMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    struct DiskEntry {
        QImage image;
        QDateTime fetchedAt;
    };

    // Reads the fields in the order decodeAndStore writes them and leaves the stream at the
    // encoded picture. A file too short for the header fails the status check and gives nullopt.
    std::optional<QDateTime> readFetchTime(QDataStream& stream)
    {
        quint32 magic = 0;
        quint32 version = 0;
        qint64 fetchedMs = 0;
        stream >> magic >> version >> fetchedMs;
        if (stream.status() != QDataStream::Ok || magic != kFileMagic || version != kFileVersion)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(fetchedMs, Qt::UTC);
    }

    // The boundary counts as expired: with 86,400 seconds, a picture fetched at 12:00:00 UTC is
    // gone at exactly 12:00:00 UTC the next day.
    bool isExpired(const QDateTime& fetchedAt, const QDateTime& now, qint64 expirySeconds)
    {
        return fetchedAt.addSecs(expirySeconds) <= now;
    }

    // Runs on the pool: the entry when present, readable and not expired; an
    // expired or unreadable file is removed.
    std::optional<DiskEntry> readDiskEntry(
        const QString& filePath, QDateTime now, qint64 expirySeconds, int allocationMiB)
    {
        // Held through the decoding as well, so no other task can replace or trim the file between
        // the read and a removal below.
        std::lock_guard lock(diskMutex());
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QDataStream stream(&file);
        const std::optional<QDateTime> fetchedAt = readFetchTime(stream);
        if (!fetchedAt || isExpired(*fetchedAt, now, expirySeconds)) {
            // Closed first, because some platforms refuse to remove an open file.
            file.close();
            QFile::remove(filePath);
            return std::nullopt;
        }
        QByteArray encoded;
        stream >> encoded;
        QBuffer buffer(&encoded);
        QImageReader reader(&buffer, "png");
        reader.setAllocationLimit(allocationMiB);
        QImage image;
        // A cut-off byte array or a broken PNG ends here; with the file removed, load() goes on to
        // the download.
        if (stream.status() != QDataStream::Ok || !reader.read(&image)) {
            file.close();
            QFile::remove(filePath);
            return std::nullopt;
        }
        return DiskEntry { std::move(image), *fetchedAt };
    }

    // Removes expired files, then the oldest fetches until the folder fits `sizeLimit`.
    void trimFolder(const QString& directoryPath, const QDateTime& now, qint64 expirySeconds, qint64 sizeLimit)
    {
        struct Found {
            QString path;
            qint64 size;
            QDateTime fetchedAt;
        };
        std::vector<Found> files;
        qint64 total = 0;
        const QFileInfoList infos = QDir(directoryPath).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : infos) {
            QFile file(info.filePath());
            std::optional<QDateTime> fetchedAt;
            if (file.open(QIODevice::ReadOnly)) {
                QDataStream stream(&file);
                fetchedAt = readFetchTime(stream);
            }
            // Leftovers of an interrupted write and foreign files carry no fetch time.
            if (!fetchedAt || isExpired(*fetchedAt, now, expirySeconds)) {
                file.close();
                QFile::remove(info.filePath());
                continue;
            }
            files.push_back({ info.filePath(), info.size(), *fetchedAt });
            total += info.size();
        }
        // Oldest first. With a limit of 32 MiB and files of 14, 12 and 10 MiB from oldest to
        // newest, the total of 36 drops to 22 after the first removal and the loop stops.
        std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.fetchedAt < b.fetchedAt; });
        for (const Found& found : files) {
            if (total <= sizeLimit)
                break;
            // A file that can't be removed still counts towards the total, so the loop goes on to
            // the next oldest one.
            if (QFile::remove(found.path))
                total -= found.size;
        }
    }

    struct DecodeOutcome {
        QImage image;
        QString errorDescription;
    };

    // Runs on the pool: decodes and downsamples the body, then stores it.
    DecodeOutcome decodeAndStore(
        QByteArray body, SidebarImageCacheLimits limits, QString directoryPath, QString filePath, QDateTime fetchedAt)
    {
        QBuffer buffer(&body);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(limits.decodeAllocationLimitMiB);
        reader.setAutoTransform(true);
        // This is the size before the orientation stored in the picture is applied. A quarter turn
        // swaps width and height in the decoded image, which is why the transposed size is
        // accepted below.
        const QSize sourceSize = reader.size();
        if (!sourceSize.isValid())
            return { {}, QStringLiteral("The picture could not be read: %1").arg(reader.errorString()) };
        // Scaling inside the decoder avoids holding the full-size pixels where the format supports
        // it.
        const QSize size = SidebarImageLoader::downsampledSize(sourceSize, limits.targetSize);
        if (size != sourceSize)
            reader.setScaledSize(size);
        QImage image;
        if (!reader.read(&image))
            return { {}, QStringLiteral("The picture could not be decoded: %1").arg(reader.errorString()) };
        // Some decoders decode at full size whatever was asked.
        if (image.size() != size && image.size() != size.transposed())
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Stored as decoded (an opaque picture stays three channels on disk),
        // handed out in the format painting is fastest with.
        QByteArray encoded;
        {
            QBuffer out(&encoded);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "png");
        }
        // Both formats take 4 bytes per pixel, which sets the memory cost: a 900 × 483 picture
        // costs 1,738,800 bytes, so four of them fit into the default 8 MiB.
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // Locked only now, so decoding and PNG encoding don't hold up other tasks on the folder.
        std::lock_guard lock(diskMutex());
        if (QDir().mkpath(directoryPath)) {
            // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed
            // write leaves an earlier file for this key untouched.
            QSaveFile file(filePath);
            if (file.open(QIODevice::WriteOnly)) {
                QDataStream stream(&file);
                stream << kFileMagic << kFileVersion << fetchedAt.toMSecsSinceEpoch() << encoded;
                if (stream.status() == QDataStream::Ok)
                    file.commit();
            }
            // The new file has the latest fetch time as a rule and so goes last, but it is removed
            // too if it exceeds the limit alone.
            trimFolder(directoryPath, fetchedAt, limits.expirySeconds, limits.diskSizeLimit);
        }
        // A failed store is not a failed load: the decoded picture is returned either way.
        return { std::move(image), {} };
    }

} // namespace

// A network manager passed in stays the caller's and is only watched through a QPointer; one
// created here is a child of the loader and goes with it.
SidebarImageLoader::SidebarImageLoader(QString directoryPath, SidebarImageCacheLimits limits,
    std::function<QDateTime()> now, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , directoryPath_(std::move(directoryPath))
    , limits_(limits)
    , now_(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
    , network_(network ? network : new QNetworkAccessManager(this))
{
}

SidebarImageLoader::~SidebarImageLoader() = default;

SidebarImageLoader& SidebarImageLoader::shared()
{
    // Never deleted, so the returned reference stays valid until the process ends.
    static auto* loader = new SidebarImageLoader(defaultDirectoryPath());
    return *loader;
}

QString SidebarImageLoader::defaultDirectoryPath()
{
    // cleanPath drops a trailing slash. Without that, dir() of "/a/logs/" would be "/a/logs"
    // itself instead of "/a".
    const QString logs = QDir::cleanPath(AppRuntimeEnvironment::shared().logDirectoryPath);
    return QFileInfo(logs).dir().filePath(sharedCacheName);
}

QString SidebarImageLoader::cacheKey(const QUrl& url)
{
    // The 64 hex digits are valid in any file name, and addresses that differ only in their query
    // get separate entries.
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

QSize SidebarImageLoader::downsampledSize(QSize source, QSize target)
{
    if (source.isEmpty() || target.isEmpty())
        return source;
    // The larger ratio makes both sides cover the target: 1800 × 1200 against 900 × 483 gives 0.5
    // and 0.4025, so 0.5 is used and the result is 900 × 600. If either side is already at or
    // below its target, as in 800 × 2000, the factor is at least 1 and the source size stays.
    const double factor = std::max(double(target.width()) / source.width(), double(target.height()) / source.height());
    if (factor >= 1.0)
        return source;
    // Rounding up keeps the target covered; the tiny subtraction stops floating-point noise from
    // turning an exact 483 into 484.
    return QSize(std::max(1, int(std::ceil(source.width() * factor - 1e-9))),
        std::max(1, int(std::ceil(source.height() * factor - 1e-9))));
}

qint64 SidebarImageLoader::diskUsage() const
{
    // Waits for a pool task that is using the folder, so the sum never includes a half-done trim.
    std::lock_guard lock(diskMutex());
    qint64 total = 0;
    for (const QFileInfo& info : QDir(directoryPath_).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        total += info.size();
    return total;
}

std::optional<QImage> SidebarImageLoader::memoryLookup(const QString& key)
{
    const auto found = std::find_if(memory_.begin(), memory_.end(), [&](const MemoryEntry& e) { return e.key == key; });
    if (found == memory_.end())
        return std::nullopt;
    // Expired entries leave the list when they are looked up; there is no timer that clears them.
    if (isExpired(found->fetchedAt, now_(), limits_.expirySeconds)) {
        memory_.erase(found);
        return std::nullopt;
    }
    // Recency moves; the expiry stays with the fetch.
    memory_.splice(memory_.begin(), memory_, found);
    return memory_.front().image;
}

void SidebarImageLoader::memoryInsert(const QString& key, const QImage& image, const QDateTime& fetchedAt)
{
    // Keeps one entry per key. The old one goes even when the new image is then too large to be
    // held.
    std::erase_if(memory_, [&](const MemoryEntry& e) { return e.key == key; });
    if (image.sizeInBytes() > limits_.memoryCostLimit || limits_.memoryCountLimit <= 0)
        return;
    memory_.push_front({ key, image, fetchedAt });
    qint64 cost = 0;
    for (const MemoryEntry& entry : memory_)
        cost += entry.image.sizeInBytes();
    // Drops the least recently used images from the back. The new image fits both limits alone, so
    // it is never evicted by its own insertion.
    while (int(memory_.size()) > limits_.memoryCountLimit || cost > limits_.memoryCostLimit) {
        cost -= memory_.back().image.sizeInBytes();
        memory_.pop_back();
    }
}

QCoro::Task<SidebarImageResult> SidebarImageLoader::load(QUrl url)
{
    const QString key = cacheKey(url);
    if (std::optional<QImage> held = memoryLookup(key))
        co_return SidebarImageResult { *held, {}, true };

    // Becomes null when the loader is destroyed, and must be checked after each co_await before a
    // member is used.
    QPointer<SidebarImageLoader> self(this);
    const QString filePath = QDir(directoryPath_).filePath(key);
    // Futures are named before they are awaited: g++ 12 destroys some
    // temporaries of a co_await expression twice.
    QFuture<std::optional<DiskEntry>> reading = QtConcurrent::run(QThreadPool::globalInstance(), readDiskEntry,
        filePath, now_(), limits_.expirySeconds, limits_.decodeAllocationLimitMiB);
    std::optional<DiskEntry> stored = co_await reading;
    if (!self)
        co_return SidebarImageResult { {}, QStringLiteral("The picture loader has gone.") };
    if (stored) {
        // Keeps the original fetch time: a picture read from disk 23 hours after its fetch stays
        // in memory for one more hour under the default expiry.
        memoryInsert(key, stored->image, stored->fetchedAt);
        co_return SidebarImageResult { std::move(stored->image), {}, true };
    }
    QCoro::Task<SidebarImageResult> downloading = download(std::move(url));
    SidebarImageResult downloaded = co_await downloading;
    co_return downloaded;
}

QCoro::Task<SidebarImageResult> SidebarImageLoader::download(QUrl url)
{
    QPointer<SidebarImageLoader> self(this);
    if (!network_)
        co_return SidebarImageResult { {}, QStringLiteral("No network access.") };
    QNetworkRequest request(url);
    // Follows redirects, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    ++requestCount_;
    QNetworkReply* reply = network_->get(request);
    // Copied to a local because the lambda and the checks after the wait use it before the loader
    // is known to be alive.
    const qint64 limit = limits_.maximumDownloadBytes;
    // Tells a refusal for size from other failures, as abort() also leaves an error on the reply.
    // It is therefore tested before reply->error() below.
    auto tooLarge = std::make_shared<bool>(false);
    // The body is refused as soon as it is announced or received beyond the limit.
    auto guard = [reply, limit, tooLarge](qint64 received) {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (received > limit || (announced.isValid() && announced.toLongLong() > limit)) {
            *tooLarge = true;
            // The flag is set before this call because abort() can emit signals at once, and the
            // progress handler must not call the guard again.
            reply->abort();
        }
    };
    // Zero bytes received means only the announced length is judged here. A reply without that
    // header is judged by the progress signal.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guard] { guard(0); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [guard, tooLarge](qint64 received, qint64) {
        if (!*tooLarge)
            guard(received);
    });
    co_await qCoro(reply).waitForFinished();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    if (*tooLarge)
        co_return SidebarImageResult { {}, QStringLiteral("The picture is larger than %1 bytes.").arg(limit) };
    if (reply->error() != QNetworkReply::NoError)
        co_return SidebarImageResult { {}, reply->errorString() };
    QByteArray body = reply->readAll();
    // Checks the body itself, whatever the signals reported on the way.
    if (body.size() > limit)
        co_return SidebarImageResult { {}, QStringLiteral("The picture is larger than %1 bytes.").arg(limit) };
    if (!self)
        co_return SidebarImageResult { {}, QStringLiteral("The picture loader has gone.") };

    // Taken once for both the cache file and the memory entry, so the two expire together.
    const QDateTime fetchedAt = now_();
    const QString key = cacheKey(url);
    QFuture<DecodeOutcome> decoding = QtConcurrent::run(QThreadPool::globalInstance(), decodeAndStore, std::move(body),
        limits_, directoryPath_, QDir(directoryPath_).filePath(key), fetchedAt);
    DecodeOutcome outcome = co_await decoding;
    if (outcome.image.isNull())
        co_return SidebarImageResult { {}, outcome.errorDescription };
    // If the loader went during decoding, only the memory entry is skipped; the caller still gets
    // the picture.
    if (self)
        memoryInsert(key, outcome.image, fetchedAt);
    co_return SidebarImageResult { std::move(outcome.image), {} };
}

} // namespace vx
