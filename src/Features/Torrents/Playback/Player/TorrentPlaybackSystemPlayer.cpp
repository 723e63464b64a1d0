/*
 * Runs the system media player in a separate worker process and presents it as a
 * TorrentPlaybackSystemPlayer. Commands go out through send(); reports come back through
 * handleEvent(), which stores the whole report first and then emits signals without values, so
 * receivers read the new state from the getters. Play and pause are answered locally at once and
 * reconciled with later reports by a serial number. A seek is finished by the first settled report
 * after it. Once the worker has ended, lost_ keeps the item failed and stops further commands.
 */
#include "Features/Torrents/Playback/Player/TorrentPlaybackSystemPlayer.h"

#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"
#include "Shared/Logging/LogManager.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace vx {

namespace {

    using namespace mediaworker;
    using Status = SystemMediaStatus;

    // Stands for an unknown duration or time; it compares false with everything, so callers test
    // with std::isfinite() or a negated comparison.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // QMediaPlayer in a media worker. The worker reports each of the player's
    // signals with its values at that moment (media status, playback state,
    // error, duration, position, buffered ranges), which this facade keeps and
    // turns into an item status, a buffer flag and whether the player plays,
    // waits or is paused, as the model wants them. Pictures arrive in the
    // worker's frame ring and go to the output without a copy.
    class WorkerSystemPlayer final : public TorrentPlaybackSystemPlayer {
    public:
        // The worker's signals are connected before the first command is sent, so no report that
        // answers it can be missed. An empty URL leaves hasItem_ false, and the getters then give
        // their values for no item.
        WorkerSystemPlayer(std::unique_ptr<MediaWorkerProcess> worker, const QUrl& url, PlaybackVideoOutput* output)
            : worker_(std::move(worker))
            , output_(output)
        {
            connect(worker_.get(), &MediaWorkerProcess::eventReceived, this, &WorkerSystemPlayer::handleEvent);
            connect(worker_.get(), &MediaWorkerProcess::ended, this, &WorkerSystemPlayer::handleEnded);
            if (output)
                connect(output, &PlaybackVideoOutput::maximumFrameSizeChanged, this, [this] { applyDelivery(); });
            // The worker's player has its video sink before it opens the URL
            // (GStreamer relinks a pipeline that gets one while it prerolls);
            // where the pictures go follows at once.
            worker_->send(OpenPlayer { PlayerKind::System, url });
            applyDelivery();
            ticks_.setInterval(250);
            connect(&ticks_, &QTimer::timeout, this, [this] {
                if (hasItem_)
                    Q_EMIT timeReported(currentTime());
            });
            hasItem_ = !url.isEmpty();
            ticks_.start();
        }

        bool hasItem() const override { return hasItem_; }

        ItemStatus itemStatus() const override
        {
            if (!hasItem_)
                return ItemStatus::Unknown;
            // A lost worker counts as failed whatever its last report said, since that report may
            // still show healthy media.
            if (lost_ || reported_.error != 0 || reported_.mediaStatus == Status::InvalidMedia)
                return ItemStatus::Failed;
            switch (reported_.mediaStatus) {
            case Status::LoadedMedia:
            case Status::BufferingMedia:
            case Status::BufferedMedia:
            case Status::StalledMedia:
            case Status::EndOfMedia:
                return ItemStatus::ReadyToPlay;
            // Media that is absent or still loading is not a failure, only not ready yet.
            default:
                return ItemStatus::Unknown;
            }
        }

        std::optional<TorrentPlaybackFailureReason> failureReason() const override
        {
            if (lost_)
                return TorrentPlaybackFailureReason::Unavailable;
            return std::nullopt;
        }

        bool isPlaybackBufferEmpty() const override
        {
            return hasItem_ && !lost_ && reported_.mediaStatus == Status::StalledMedia;
        }

        double duration() const override
        {
            // The worker reports milliseconds, so 90500 becomes 90.5. Zero or less means the
            // length is not known yet and gives NaN.
            return hasItem_ && reported_.duration > 0 ? double(reported_.duration) / 1000 : kNaN;
        }

        QList<TorrentPlaybackBufferedRange> loadedTimeRanges() const override
        {
            QList<TorrentPlaybackBufferedRange> ranges;
            if (!hasItem_)
                return ranges;
            for (const auto& [start, end] : reported_.bufferedRanges)
                ranges.append({ double(start) / 1000, double(end) / 1000 });
            return ranges;
        }

        // Waiting to play: asked to play while the media still loads or stalls.
        TimeControlStatus timeControlStatus() const override
        {
            // A lost worker counts as paused even if it was playing in its last report.
            if (!hasItem_ || lost_ || reported_.playbackState != SystemPlaybackState::Playing)
                return TimeControlStatus::Paused;
            switch (reported_.mediaStatus) {
            case Status::LoadingMedia:
            case Status::StalledMedia:
            // Play may be asked for before the worker has opened the media; with the state already
            // set to Playing, that time shows as waiting rather than playing.
            case Status::NoMedia:
                return TimeControlStatus::WaitingToPlay;
            default:
                return TimeControlStatus::Playing;
            }
        }

        double currentTime() const override { return hasItem_ ? double(reported_.position) / 1000 : kNaN; }

        // As QMediaPlayer does, the asked state holds from the call on and is
        // reported before it returns; the worker's reports of the state count
        // again once it carried the call out.
        void play() override
        {
            if (hasItem_)
                changePlaybackState(Play {}, SystemPlaybackState::Playing);
        }
        void pause() override
        {
            if (hasItem_)
                changePlaybackState(Pause {}, SystemPlaybackState::Paused);
        }
        void setVolume(float volume) override { send(SetVolume { double(volume) }); }

        void seek(double seconds, std::function<void(bool)> completion) override
        {
            // Just one seek can be pending: the older one is told false before its completion is
            // replaced.
            endPendingSeek(false);
            pendingSeek_ = std::move(completion);
            // Times before the start become 0, and seconds are rounded to whole milliseconds:
            // 12.3456 gives 12346.
            send(SetTime { std::llround(std::max(0.0, seconds) * 1000) });
        }
        void cancelPendingSeeks() override { endPendingSeek(false); }

        void replaceCurrentItemWithNone() override
        {
            // After this the getters answer as for no item, and handleEnded() ignores the end of
            // the worker, which is then no failure.
            hasItem_ = false;
            endPendingSeek(false);
            ticks_.stop();
            output_ = nullptr;
            // Frames already on their way carry the old number, so handleEvent() gives them back
            // instead of showing them.
            ++generation_;
            send(DropItem {});
        }

    private:
        void send(const Command& command)
        {
            // The one way out to the worker for commands after the constructor's first; it drops
            // them once the worker is gone.
            if (worker_ && !lost_)
                worker_->send(command);
        }

        void changePlaybackState(const Command& command, SystemPlaybackState state)
        {
            send(command);
            // Counted even when the state does not change, because the command was sent all the
            // same. After three calls a report with stateSerial 2 still gets askedState_, while
            // one with 3 is taken as it stands.
            ++stateRequests_;
            askedState_ = state;
            if (reported_.playbackState == state)
                return;
            // Stored before the signal, since a receiver reads timeControlStatus() from inside it.
            reported_.playbackState = state;
            Q_EMIT timeControlStatusChanged();
        }

        void applyDelivery()
        {
            // Without an output the worker is told to deliver no pictures. The generation sent
            // here is the one handleEvent() compares frames with.
            send(SetDelivery { output_ != nullptr, generation_, output_ ? output_->maximumFrameSize() : QSize() });
        }

        void handleEvent(const Event& event)
        {
            if (const auto* frame = std::get_if<Frame>(&event)) {
                // A picture for a dropped item or a vanished output is not shown, and its slot in
                // the ring is handed back at once.
                if (frame->generation != generation_ || !output_) {
                    worker_->releaseFrame(frame->slot);
                    return;
                }
                const QImage image = worker_->frameImage(*frame);
                if (!image.isNull())
                    output_->presentFrame(image);
                return;
            }
            if (const auto* failed = std::get_if<Failed>(&event)) {
                LogManager::warning(
                    QStringLiteral("[Playback] System player could not open its item: ") + failed->reason,
                    LogCategory::Torrent);
                // The item is not marked as failed here: handleEnded() does that when the worker
                // reports its end.
                worker_->terminate(failed->reason);
                return;
            }
            const auto* reported = std::get_if<SystemEvent>(&event);
            if (!reported)
                return;
            reported_ = *reported;
            // A report from before the worker carried out the last play or
            // pause does not undo it.
            if (reported_.stateSerial < stateRequests_)
                reported_.playbackState = askedState_;
            // A receiver may delete this player from inside a signal, as the model can when it
            // tears playback down. That is why alive() is asked between the signals, before
            // members are used again.
            QPointer<WorkerSystemPlayer> self(this);
            const auto alive = [&] { return !self.isNull(); };
            if (reported->changes & SystemEvent::MediaStatus) {
                // Settled before the signals go out, although the completion itself runs on a
                // later turn.
                settlePendingSeek();
                Q_EMIT itemStatusChanged();
                if (!alive())
                    return;
                Q_EMIT playbackBufferEmptyChanged();
                if (!alive())
                    return;
                Q_EMIT timeControlStatusChanged();
                if (!alive())
                    return;
                if (reported->mediaStatus == Status::EndOfMedia)
                    Q_EMIT didPlayToEnd();
                if (!alive())
                    return;
            }
            if (reported->changes & SystemEvent::Error) {
                if (reported->error != 0)
                    LogManager::warning(QStringLiteral("[Playback] System player error=%1 message=%2")
                                            .arg(reported->error)
                                            .arg(reported->errorText),
                        LogCategory::Torrent);
                Q_EMIT itemStatusChanged();
                if (!alive())
                    return;
            }
            if (reported->changes & SystemEvent::PlaybackState) {
                Q_EMIT timeControlStatusChanged();
                if (!alive())
                    return;
            }
            if (reported->changes & SystemEvent::Duration) {
                Q_EMIT durationChanged();
                if (!alive())
                    return;
            }
            // A seek within loaded media may show up as a new position alone, so such a report can
            // settle it as well.
            if (reported->changes & SystemEvent::Position)
                settlePendingSeek();
            if (reported->changes & SystemEvent::BufferProgress)
                Q_EMIT loadedTimeRangesChanged();
        }

        void handleEnded()
        {
            // The end of a worker whose item was dropped is expected and stays silent.
            if (!hasItem_ || lost_)
                return;
            // Set first, so that itemStatus() and failureReason() already tell of the loss when
            // itemStatusChanged() goes out below.
            lost_ = true;
            LogManager::warning(
                QStringLiteral("[Playback] System player's media worker ended: ") + worker_->endReason(),
                LogCategory::Torrent);
            endPendingSeek(false);
            Q_EMIT itemStatusChanged();
        }

        // The seek ends at the first report after it that shows the pipeline
        // settled; completions run on a later turn, never inside the report.
        void settlePendingSeek()
        {
            // The stored media status is judged, so a report that carries just a position still
            // waits while the media loads, buffers or stalls.
            if (pendingSeek_ && isSeekSettled(int(reported_.mediaStatus)))
                endPendingSeek(true);
        }
        void endPendingSeek(bool finished)
        {
            if (!pendingSeek_)
                return;
            // The exchange empties pendingSeek_ before anything runs, so a completion cannot be
            // called twice and may itself start a new seek. With this player as the timer's
            // context, a completion still queued is dropped when the player is destroyed.
            QTimer::singleShot(
                0, this, [completion = std::exchange(pendingSeek_, {}), finished] { completion(finished); });
        }

        std::unique_ptr<MediaWorkerProcess> worker_;
        QPointer<PlaybackVideoOutput> output_;
        // Marks the frames that belong to the current item; raised when the item is dropped.
        std::uint64_t generation_ = 1;
        // The last report, except that its playback state may be overridden by play(), pause() or
        // a newer request than the report knows.
        SystemEvent reported_;
        QTimer ticks_;
        bool hasItem_ = false;
        // The worker ended while there was an item; it is not cleared again.
        bool lost_ = false;
        // Play and pause calls sent, and the state the last one asked for.
        std::uint64_t stateRequests_ = 0;
        SystemPlaybackState askedState_ = SystemPlaybackState::Stopped;
        std::function<void(bool)> pendingSeek_;
    };

} // namespace

// Loading, buffering and stalled media count as still on the way to the target, so a pending seek
// waits for a later report.
bool isSeekSettled(int mediaStatus)
{
    switch (Status(mediaStatus)) {
    case Status::LoadedMedia:
    case Status::BufferedMedia:
    case Status::EndOfMedia:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TorrentPlaybackSystemPlayer> makeQtSystemPlayer(const QUrl& url, PlaybackVideoOutput* output)
{
    std::unique_ptr<MediaWorkerProcess> worker
        = MediaWorkerProcess::startPlayer(PlayerKind::System, QStringLiteral("system playback"));
    if (!worker)
        return nullptr;
    return std::make_unique<WorkerSystemPlayer>(std::move(worker), url, output);
}

} // namespace vx
