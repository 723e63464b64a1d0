/*
 * Reads the duration and a still picture of a torrent's files and hands them to the window model.
 * The loader takes one file at a time: it asks the engine for the descriptor and verified ranges,
 * passes over incomplete files, and serves a complete one on a temporary HTTP server for the
 * injected reader. `loadPlaybackMetadata` can be that reader and chooses between the duration
 * probe and the media worker by engine kind. The model, store or token may change during a wait,
 * so the loader tests them again after each one.
 */
#include "Features/Torrents/Playback/Player/TorrentPlaybackMetadataLoader.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"
#include "Features/Torrents/Playback/Worker/MediaWorkerMetadata.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vx {

namespace {

    bool coversWholeFile(const QList<TorrentStreamByteRange>& ranges, qint64 size)
    {
        // A file without bytes has nothing to wait for and counts as complete even with no ranges.
        if (size <= 0)
            return true;
        const QList<TorrentStreamByteRange> merged = normalizedByteRanges(ranges);
        // One range must span the file by itself: 0 to 60 and 70 to 100 of 100 bytes leave it
        // incomplete.
        return std::any_of(merged.cbegin(), merged.cend(),
            [&](const TorrentStreamByteRange& range) { return range.start <= 0 && range.end >= size; });
    }

    // Serves the file's verified bytes on a range server of its own while
    // `read` reads them from there. The server's reader sets no piece
    // priorities: the file is complete, and a playback of the same task owns
    // the priorities.
    QCoro::Task<TorrentPlaybackFileMetadata> readServed(TorrentStreamFileDescriptor descriptor,
        TorrentEngineClient& engine, TorrentTaskID taskID, TorrentPlaybackMetadataReader read,
        CancellationToken cancellation)
    {
        TorrentPlaybackReadConfiguration configuration;
        configuration.prioritizesRanges = false;
        auto reader = std::make_shared<TorrentPlaybackByteRangeReader>(descriptor, engine, taskID, configuration);
        auto server = std::make_shared<TorrentPlaybackHTTPServer>(reader, descriptor);
        TorrentPlaybackFileMetadata metadata;
        std::optional<QUrl> location;
        try {
            auto starting = server->start();
            location = co_await starting;
        } catch (...) {
            // A failed start is treated as having no location: the read is skipped and the
            // metadata stays empty.
            location.reset();
        }
        if (location && !cancellation.isCancelled()) {
            auto reading = read(descriptor.relativePath, *location, cancellation);
            metadata = co_await reading;
        }
        // Also reached after a failed start or a cancellation; the metadata is returned only once
        // the stop has finished.
        auto stopping = server->stop();
        co_await stopping;
        co_return metadata;
    }

    // Arguments are taken by value because the coroutine outlives the call that starts it. The
    // QPointers become null if the model or store is destroyed during a wait.
    QCoro::Task<> runMetadataLoader(QPointer<TorrentPlaybackWindowModel> model, QPointer<TorrentStore> store,
        QUuid token, TorrentPlaybackFiles files, TorrentTaskID taskID, TorrentPlaybackMetadataReader read)
    {
        // Fetched once, so the whole run follows the same cancellation. Without a model the
        // default token does no harm, as `current` is then false.
        const CancellationToken cancellation = model ? model->metadataCancellation() : CancellationToken();
        // The pointers are tested before the model is asked for its token. A different token there
        // means this run may no longer write to the model.
        const auto current
            = [&] { return model && store && !cancellation.isCancelled() && model->metadataToken() == token; };
        for (const TorrentPlaybackFile& file : std::as_const(files)) {
            if (!current())
                break;
            // Named: GCC 12 destroys a temporary awaited task twice.
            auto asking = store->useCases().engine().streamFileDescriptor(taskID, file.relativePath);
            const std::optional<TorrentStreamFileDescriptor> descriptor = co_await asking;
            if (!current())
                break;
            // Unlike an incomplete file, one without a descriptor is not returned to the model as
            // pending.
            if (!descriptor)
                continue;
            // Only verified bytes are read: a file still downloading may have
            // holes or unchecked pieces on disk. It is read once complete.
            auto polling = store->useCases().engine().downloadedStreamingRanges(taskID, descriptor->fileIndex);
            const QList<TorrentStreamByteRange> verified = co_await polling;
            if (!current())
                break;
            // The file goes back to the model under this run's token, and the loop moves on to the
            // next one.
            if (!coversWholeFile(verified, descriptor->size)) {
                model->returnPendingMetadataFile(token, file.relativePath);
                continue;
            }
            TorrentPlaybackFileMetadata metadata;
            if (read) {
                auto reading = readServed(*descriptor, store->useCases().engine(), taskID, read, cancellation);
                metadata = co_await reading;
            }
            // Results that arrive after the run has lost its place are dropped here.
            if (!current())
                break;
            // Duration and thumbnail are independent: either may be set without the other.
            if (metadata.duration)
                model->setFileDuration(token, file.relativePath, *metadata.duration);
            if (metadata.thumbnail && !metadata.thumbnail->isNull())
                model->setFileThumbnail(token, file.relativePath, *metadata.thumbnail);
        }
        // Runs after an early break too, and needs only the model. The token tells the model which
        // run has ended.
        if (model)
            model->finishMetadataLoader(token);
    }

} // namespace

// A tenth of the duration, at most 1: a duration of 4 gives 0.4 and 60 gives 1. A missing,
// non-finite, zero or negative duration gives 0.1.
double playbackThumbnailTime(std::optional<double> duration)
{
    if (duration && std::isfinite(*duration) && *duration > 0)
        return std::min(1.0, std::max(0.0, 0.1 * *duration));
    return 0.1;
}

// Files of the Vlc kind get at most a duration, the others a duration and a still from the media
// worker. A path without an engine kind gives empty metadata.
QCoro::Task<TorrentPlaybackFileMetadata> loadPlaybackMetadata(
    QString relativePath, QUrl location, TorrentPlaybackDurationProbe probeDuration, CancellationToken cancellation)
{
    const std::optional<TorrentPlaybackEngineKind> kind = playbackEngineKind(relativePath);
    if (!kind || cancellation.isCancelled())
        co_return TorrentPlaybackFileMetadata {};
    if (*kind == TorrentPlaybackEngineKind::Vlc) {
        TorrentPlaybackFileMetadata metadata;
        if (probeDuration) {
            // The probe receives the timeout but no cancellation token; the loader checks for
            // cancellation itself after the wait.
            auto probing = probeDuration(location, double(playbackMetadataTimeout.count()));
            const std::optional<double> found = co_await probing;
            if (found && std::isfinite(*found) && *found > 0)
                metadata.duration = found;
        }
        co_return metadata;
    }
    auto reading = MediaWorkerMetadata::shared().read(
        std::move(location), playbackMetadataTimeout, playbackThumbnailSide, std::move(cancellation));
    const MediaWorkerMediaReading read = co_await reading;
    TorrentPlaybackFileMetadata metadata;
    if (read.duration && std::isfinite(*read.duration) && *read.duration > 0)
        metadata.duration = read.duration;
    // Passed on unchecked; the loader tests for a null image before it sets the thumbnail.
    metadata.thumbnail = read.still;
    co_return metadata;
}

TorrentPlaybackMetadataReader makePlaybackMetadataReader(TorrentPlaybackDurationProbe probeDuration)
{
    return [probeDuration = std::move(probeDuration)](QString relativePath, QUrl location,
               CancellationToken cancellation) -> QCoro::Task<TorrentPlaybackFileMetadata> {
        // The lambda returns the inner task instead of being a coroutine itself. The probe is
        // copied into that task's parameters, so the task does not depend on the lambda staying
        // alive.
        return loadPlaybackMetadata(
            std::move(relativePath), std::move(location), probeDuration, std::move(cancellation));
    };
}

TorrentPlaybackWindowModel::MetadataLoader makeTorrentPlaybackMetadataLoader(TorrentPlaybackMetadataReader read)
{
    return [read = std::move(read)](QPointer<TorrentPlaybackWindowModel> model, QPointer<TorrentStore> store,
               QUuid token, TorrentPlaybackFiles files, TorrentTaskID taskID) -> QCoro::Task<> {
        // `read` is copied rather than moved, so the same loader can be started again; the copy
        // lives in the task, as above.
        return runMetadataLoader(
            std::move(model), std::move(store), std::move(token), std::move(files), std::move(taskID), read);
    };
}

} // namespace vx
