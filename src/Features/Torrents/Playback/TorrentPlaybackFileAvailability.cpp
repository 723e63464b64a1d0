#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

namespace vx {

namespace {
    // A few stat calls nobody is waiting for with the pointer: the shared
    // pool takes more pressing tasks first.
    constexpr int utilityPriority = -1;

    QCoro::Task<QSet<QString>> runRead(
        TorrentPlaybackFileAvailability::Read read, TorrentPlaybackFileAvailabilityRequest request)
    {
        auto work = [read = std::move(read), request = std::move(request)] { return read(request); };
        try {
            QFuture<QSet<QString>> found = QtConcurrent::task(std::move(work)).withPriority(utilityPriority).spawn();
            co_return co_await found;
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
    // The engine's paths are relative to the save folder. One that is
    // absolute, climbs out of the folder or has no folder to start from would
    // offer a file outside the torrent for playback: it is not the torrent's
    // file, so it counts as not found.
    QSet<QString> found;
    if (request.savePath.isEmpty())
        return found;
    QString folder = QDir::cleanPath(request.savePath);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const QString& entry : request.completedPaths) {
        if (entry.startsWith(QLatin1Char('/')))
            continue;
        const QString path = QDir::cleanPath(folder + entry);
        if (path.size() > folder.size() && path.startsWith(folder) && QFileInfo::exists(path))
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
