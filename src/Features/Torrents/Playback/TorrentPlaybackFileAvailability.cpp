#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Concurrency/QueueAwait.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace vx {

namespace {
    // One worker for every row's check: each is a handful of stat calls, and
    // a thread per row would cost more than the checks.
    SerialQueue& readQueue()
    {
        static SerialQueue queue("playback.file-availability");
        return queue;
    }

    QCoro::Task<QSet<QString>> runRead(TorrentPlaybackFileAvailability::Read read, TorrentPlaybackFileAvailabilityRequest request)
    {
        auto work = [read = std::move(read), request = std::move(request)] { return read(request); };
        try {
            std::optional<QSet<QString>> found = co_await runOn(readQueue(), work);
            co_return found.value_or(QSet<QString> {});
        } catch (...) {
            // A check that fails finds nothing: nothing complete is offered.
            co_return QSet<QString> {};
        }
    }
} // namespace

TorrentPlaybackFileAvailabilityRequest::TorrentPlaybackFileAvailabilityRequest(
    QString savePath, const TorrentImportFileEntries& files)
    : savePath(std::move(savePath))
{
    for (const TorrentImportFileEntry& entry : files)
        if (entry.isSelected && entry.downloadedBytes >= entry.size && isPlayablePath(entry.path))
            completedPaths.append(entry.path);
}

TorrentPlaybackFileAvailability::TorrentPlaybackFileAvailability(QObject* parent)
    : TorrentPlaybackFileAvailability(&TorrentPlaybackFileAvailability::readExistingPaths, parent)
{
}

TorrentPlaybackFileAvailability::TorrentPlaybackFileAvailability(Read read, QObject* parent)
    : QObject(parent)
    , read_(std::move(read))
{
}

TorrentPlaybackFileAvailability::~TorrentPlaybackFileAvailability() = default;

QSet<QString> TorrentPlaybackFileAvailability::availablePaths(const Request& request) const
{
    if (snapshot_ && snapshot_->request == request)
        return snapshot_->paths;
    return {};
}

QSet<QString> TorrentPlaybackFileAvailability::readExistingPaths(const Request& request)
{
    QSet<QString> found;
    for (const QString& entry : request.completedPaths) {
        QString path = entry;
        if (!entry.startsWith(QLatin1Char('/')) && !request.savePath.isEmpty())
            path = QDir::cleanPath(request.savePath + QLatin1Char('/') + entry);
        if (QFileInfo::exists(path))
            found.insert(entry);
    }
    return found;
}

QCoro::Task<> TorrentPlaybackFileAvailability::refresh(Request request, CancellationToken token)
{
    QPointer<TorrentPlaybackFileAvailability> self(this);
    // Wait for the check in flight and drop its answer. Several refreshes may
    // wait together; each then runs its own check in turn.
    while (self && self->pendingRead_) {
        const QUuid waited = self->pendingRead_->id;
        const SharedTask<QSet<QString>> pending = self->pendingRead_->task;
        co_await pending;
        if (!self)
            co_return;
        if (self->pendingRead_ && self->pendingRead_->id == waited)
            self->pendingRead_.reset();
        if (token.isCancelled())
            co_return;
    }
    if (!self || token.isCancelled())
        co_return;

    const QUuid id = QUuid::createUuid();
    const SharedTask<QSet<QString>> read(runRead(read_, request));
    pendingRead_ = PendingRead { id, read };
    const QSet<QString> found = co_await read;
    if (!self)
        co_return;
    if (self->pendingRead_ && self->pendingRead_->id == id)
        self->pendingRead_.reset();
    if (token.isCancelled())
        co_return;
    Snapshot next { std::move(request), found };
    if (self->snapshot_ == next)
        co_return;
    self->snapshot_ = std::move(next);
    Q_EMIT self->snapshotChanged();
}

} // namespace vx
