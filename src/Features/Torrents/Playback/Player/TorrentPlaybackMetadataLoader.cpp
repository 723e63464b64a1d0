#include "Features/Torrents/Playback/Player/TorrentPlaybackMetadataLoader.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Application/UseCases/TorrentUseCaseContainer.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>

namespace vx {

namespace {

    // A hidden QMediaPlayer over one local file, without sound. The reader
    // awaits changed(): it resumes on a later turn of the event loop once its
    // media, its picture, the deadline or a cancellation may have decided
    // something, never inside the player's own signals, and once for any
    // number of reports.
    class MediaReading final : public QObject {
    public:
        MediaReading(const QUrl& url, CancellationToken cancellation)
            : cancellation_(std::move(cancellation))
        {
            player.setVideoSink(&sink);
            connect(&player, &QMediaPlayer::mediaStatusChanged, this, &MediaReading::report);
            connect(&player, &QMediaPlayer::errorOccurred, this, &MediaReading::report);
            connect(&sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                if (frame.isValid())
                    frames.append(frame);
                report();
            });
            deadline.setSingleShot(true);
            connect(&deadline, &QTimer::timeout, this, &MediaReading::report);
            deadline.start(playbackMetadataTimeout);
            QPointer<MediaReading> self(this);
            cancelled_ = cancellation_.onCancel([self] {
                if (self)
                    self->report(); // posts its report
            });
            player.setSource(url);
        }

        ~MediaReading() override
        {
            cancelled_.reset();
            player.stop();
        }

        bool isOver() const { return cancellation_.isCancelled() || !deadline.isActive(); }
        bool isFailed() const
        {
            return player.error() != QMediaPlayer::NoError || player.mediaStatus() == QMediaPlayer::InvalidMedia;
        }
        bool isLoaded() const
        {
            switch (player.mediaStatus()) {
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferingMedia:
            case QMediaPlayer::BufferedMedia:
            case QMediaPlayer::EndOfMedia:
                return true;
            default:
                return false;
            }
        }

        QMediaPlayer player;
        QVideoSink sink;
        QTimer deadline;
        QList<QVideoFrame> frames; // since the last look

        struct Change {
            MediaReading* reading;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { reading->waiting_ = waiting; }
            void await_resume() const noexcept { }
        };
        Change changed() { return { this }; }

    private:
        void report()
        {
            if (std::exchange(reportPosted_, true))
                return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    reportPosted_ = false;
                    if (const std::coroutine_handle<> waiting = std::exchange(waiting_, {}))
                        waiting.resume();
                },
                Qt::QueuedConnection);
        }

        CancellationToken cancellation_;
        CancellationRegistration cancelled_;
        std::coroutine_handle<> waiting_;
        bool reportPosted_ = false;
    };

    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    QImage fitted(const QImage& image)
    {
        if (image.width() <= playbackThumbnailSide && image.height() <= playbackThumbnailSide)
            return image;
        return image.scaled(
            playbackThumbnailSide, playbackThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QCoro::Task<TorrentPlaybackFileMetadata> readWithSystemPlayer(QString absolutePath, CancellationToken cancellation)
    {
        TorrentPlaybackFileMetadata metadata;
        const std::unique_ptr<MediaReading, DeleteLater> reading(
            new MediaReading(QUrl::fromLocalFile(absolutePath), cancellation));
        MediaReading& media = *reading;

        while (!media.isOver() && !media.isFailed() && !media.isLoaded())
            co_await media.changed();
        if (media.isLoaded()) {
            const double seconds = double(media.player.duration()) / 1000;
            if (std::isfinite(seconds) && seconds > 0)
                metadata.duration = seconds;
        }
        if (media.isOver() || media.isFailed() || !media.player.hasVideo())
            co_return metadata;

        // Playing, since GStreamer gives a paused item up when it seeks: the
        // first picture tells where the stream's times start (an encoder's
        // delay moves them), a seek goes to the still's time, and the first
        // picture at or after it is the still.
        const qint64 target = qint64(std::llround(playbackThumbnailTime(metadata.duration) * 1'000'000));
        constexpr qint64 tolerance = 20'000; // microseconds, under one frame at 50 frames a second
        std::optional<qint64> start;
        std::optional<QImage> still;
        media.frames.clear();
        media.player.play();
        while (
            !still && !media.isOver() && !media.isFailed() && media.player.mediaStatus() != QMediaPlayer::EndOfMedia) {
            co_await media.changed();
            for (const QVideoFrame& frame : std::exchange(media.frames, {})) {
                const qint64 time = frame.startTime();
                if (!start) {
                    start = std::max<qint64>(time, 0);
                    if (target > tolerance) {
                        media.player.setPosition(target / 1000);
                        continue;
                    }
                }
                // Pictures still on their way from before the seek.
                if (time >= 0 && time - *start < target - tolerance)
                    continue;
                QImage image = frame.toImage();
                if (!image.isNull()) {
                    still = fitted(image);
                    break;
                }
            }
        }
        media.player.stop();
        if (!cancellation.isCancelled())
            metadata.thumbnail = std::move(still);
        co_return metadata;
    }

    bool coversWholeFile(const QList<TorrentStreamByteRange>& ranges, qint64 size)
    {
        if (size <= 0)
            return true;
        const QList<TorrentStreamByteRange> merged = normalizedByteRanges(ranges);
        return std::any_of(merged.cbegin(), merged.cend(),
            [&](const TorrentStreamByteRange& range) { return range.start <= 0 && range.end >= size; });
    }

    QCoro::Task<> runMetadataLoader(QPointer<TorrentPlaybackWindowModel> model, QPointer<TorrentStore> store,
        QUuid token, TorrentPlaybackFiles files, TorrentTaskID taskID, TorrentPlaybackMetadataReader read)
    {
        const CancellationToken cancellation = model ? model->metadataCancellation() : CancellationToken();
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
            if (!descriptor)
                continue;
            // Only verified bytes are read: a file still downloading may have
            // holes or unchecked pieces on disk. It is read once complete.
            auto polling = store->useCases().engine().downloadedStreamingRanges(taskID, descriptor->fileIndex);
            const QList<TorrentStreamByteRange> verified = co_await polling;
            if (!current())
                break;
            if (!coversWholeFile(verified, descriptor->size)) {
                model->returnPendingMetadataFile(token, file.relativePath);
                continue;
            }
            TorrentPlaybackFileMetadata metadata;
            if (read) {
                auto reading = read(descriptor->relativePath, descriptor->absolutePath, cancellation);
                metadata = co_await reading;
            }
            if (!current())
                break;
            if (metadata.duration)
                model->setFileDuration(token, file.relativePath, *metadata.duration);
            if (metadata.thumbnail && !metadata.thumbnail->isNull())
                model->setFileThumbnail(token, file.relativePath, *metadata.thumbnail);
        }
        if (model)
            model->finishMetadataLoader(token);
    }

} // namespace

double playbackThumbnailTime(std::optional<double> duration)
{
    if (duration && std::isfinite(*duration) && *duration > 0)
        return std::min(1.0, std::max(0.0, 0.1 * *duration));
    return 0.1;
}

QCoro::Task<TorrentPlaybackFileMetadata> loadPlaybackMetadata(QString relativePath, QString absolutePath,
    TorrentPlaybackDurationProbe probeDuration, CancellationToken cancellation)
{
    const std::optional<TorrentPlaybackEngineKind> kind = playbackEngineKind(relativePath);
    if (!kind || cancellation.isCancelled())
        co_return TorrentPlaybackFileMetadata {};
    if (*kind == TorrentPlaybackEngineKind::Vlc) {
        TorrentPlaybackFileMetadata metadata;
        if (probeDuration) {
            auto probing = probeDuration(absolutePath, double(playbackMetadataTimeout.count()));
            const std::optional<double> found = co_await probing;
            if (found && std::isfinite(*found) && *found > 0)
                metadata.duration = found;
        }
        co_return metadata;
    }
    auto reading = readWithSystemPlayer(std::move(absolutePath), std::move(cancellation));
    TorrentPlaybackFileMetadata metadata = co_await reading;
    co_return metadata;
}

TorrentPlaybackMetadataReader makePlaybackMetadataReader(TorrentPlaybackDurationProbe probeDuration)
{
    return [probeDuration = std::move(probeDuration)](QString relativePath, QString absolutePath,
               CancellationToken cancellation) -> QCoro::Task<TorrentPlaybackFileMetadata> {
        return loadPlaybackMetadata(
            std::move(relativePath), std::move(absolutePath), probeDuration, std::move(cancellation));
    };
}

TorrentPlaybackWindowModel::MetadataLoader makeTorrentPlaybackMetadataLoader(TorrentPlaybackMetadataReader read)
{
    return [read = std::move(read)](QPointer<TorrentPlaybackWindowModel> model, QPointer<TorrentStore> store,
               QUuid token, TorrentPlaybackFiles files, TorrentTaskID taskID) -> QCoro::Task<> {
        return runMetadataLoader(
            std::move(model), std::move(store), std::move(token), std::move(files), std::move(taskID), read);
    };
}

} // namespace vx
