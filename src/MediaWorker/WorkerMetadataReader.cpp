#include "MediaWorker/WorkerFrameRing.h"
#include "MediaWorker/WorkerPlayer.h"

#include <QCoro/QCoroTask>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <optional>

namespace vx::mediaworker {

namespace {

    // A hidden QMediaPlayer over one media, without sound. The reader awaits
    // changed(): it resumes on a later turn of the event loop once the media,
    // its length, its streams, its picture or the deadline may have decided
    // something, never inside
    // the player's own signals, and once for any number of reports.
    class MediaReading final : public QObject {
    public:
        MediaReading(const QUrl& url, std::chrono::milliseconds timeout)
        {
            player.setVideoSink(&sink);
            connect(&player, &QMediaPlayer::mediaStatusChanged, this, &MediaReading::report);
            connect(&player, &QMediaPlayer::errorOccurred, this, &MediaReading::report);
            connect(&player, &QMediaPlayer::durationChanged, this, &MediaReading::report);
            connect(&player, &QMediaPlayer::hasVideoChanged, this, &MediaReading::report);
            connect(&sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                if (frame.isValid())
                    frames.append(frame);
                report();
            });
            deadline.setSingleShot(true);
            connect(&deadline, &QTimer::timeout, this, &MediaReading::report);
            deadline.start(timeout);
            player.setSource(url);
        }

        bool isOver() const { return !deadline.isActive(); }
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

        QVideoSink sink;
        QMediaPlayer player;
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

        std::coroutine_handle<> waiting_;
        bool reportPosted_ = false;
    };

    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    // The time of a file's still: a tenth of its duration, at most one second
    // in; 0.1 s when the duration is not known.
    double thumbnailTime(std::optional<double> duration)
    {
        if (duration && std::isfinite(*duration) && *duration > 0)
            return std::min(1.0, std::max(0.0, 0.1 * *duration));
        return 0.1;
    }

    QCoro::Task<> read(ReadMetadata request, WorkerFrameRing* ring, EventSender send)
    {
        MetadataResult result { request.request, std::nullopt, std::nullopt };
        const std::unique_ptr<MediaReading, DeleteLater> reading(new MediaReading(
            request.url, std::chrono::milliseconds(std::max<std::int64_t>(request.timeoutMilliseconds, 0))));
        MediaReading& media = *reading;

        // Over HTTP the player reports buffering before it knows the length:
        // loaded means a length too (a media that never tells one waits to
        // the deadline, and gets none).
        while (!media.isOver() && !media.isFailed() && !(media.isLoaded() && media.player.duration() > 0))
            co_await media.changed();
        if (media.isLoaded()) {
            const double seconds = double(media.player.duration()) / 1000;
            if (std::isfinite(seconds) && seconds > 0)
                result.duration = seconds;
        }
        std::optional<QImage> still;
        if (!media.isOver() && !media.isFailed() && media.player.hasVideo()) {
            // Playing, since GStreamer gives a paused item up when it seeks: the
            // first picture tells where the stream's times start (an encoder's
            // delay moves them), a seek goes to the still's time, and the first
            // picture at or after it is the still.
            const qint64 target = qint64(std::llround(thumbnailTime(result.duration) * 1'000'000));
            constexpr qint64 tolerance = 20'000; // microseconds, under one frame at 50 frames a second
            std::optional<qint64> start;
            media.frames.clear();
            media.player.play();
            while (!still && !media.isOver() && !media.isFailed()
                && media.player.mediaStatus() != QMediaPlayer::EndOfMedia) {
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
                        still = image;
                        break;
                    }
                }
            }
            media.player.stop();
        }
        if (still && request.thumbnailSide > 0) {
            const QSize side(request.thumbnailSide, request.thumbnailSide);
            const QSize size = fittedFrameSize(still->size(), side, ring->layout().pixelBudget());
            const int bytesPerLine = bytesPerLineFor(size.width());
            const std::optional<std::uint32_t> slot = ring->acquire();
            QImage target = slot ? ring->image(*slot, size, bytesPerLine) : QImage();
            if (!target.isNull()) {
                QPainter painter(&target);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target.rect(), *still);
                painter.end();
                ring->markPresented(*slot);
                result.thumbnail = Frame { *slot, 0, size, bytesPerLine };
            } else if (slot) {
                ring->giveBack(*slot);
            }
        }
        send(result);
    }

} // namespace

void readSystemMetadata(const ReadMetadata& request, WorkerFrameRing& ring, EventSender send)
{
    read(request, &ring, std::move(send));
}

} // namespace vx::mediaworker
