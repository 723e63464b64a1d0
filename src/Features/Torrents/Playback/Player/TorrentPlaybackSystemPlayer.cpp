#include "Features/Torrents/Playback/Player/TorrentPlaybackSystemPlayer.h"

#include "Shared/Logging/LogManager.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMediaTimeRange>
#include <QTimer>
#include <QVideoSink>

#include <cmath>
#include <limits>

namespace vx {

namespace {

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // QMediaPlayer reports a media status and a playback state; the model wants an
    // item status, a buffer flag and whether the player plays, waits or is paused.
    class QtSystemPlayer final : public TorrentPlaybackSystemPlayer {
    public:
        QtSystemPlayer(const QUrl& url, QVideoSink* sink)
        {
            player_.setVideoSink(sink);
            // Without a sound device GStreamer's audio sink fails the whole item.
            if (!QMediaDevices::audioOutputs().isEmpty()) {
                audio_ = std::make_unique<QAudioOutput>();
                player_.setAudioOutput(audio_.get());
            }
            connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
                settlePendingSeek();
                Q_EMIT itemStatusChanged();
                Q_EMIT playbackBufferEmptyChanged();
                Q_EMIT timeControlStatusChanged();
                if (status == QMediaPlayer::EndOfMedia)
                    Q_EMIT didPlayToEnd();
            });
            connect(
                &player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
                    if (error != QMediaPlayer::NoError)
                        LogManager::warning(
                            QStringLiteral("[Playback] System player error=%1 message=%2").arg(int(error)).arg(text),
                            LogCategory::Torrent);
                    Q_EMIT itemStatusChanged();
                });
            connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this] { Q_EMIT timeControlStatusChanged(); });
            connect(&player_, &QMediaPlayer::durationChanged, this, [this] { Q_EMIT durationChanged(); });
            connect(&player_, &QMediaPlayer::positionChanged, this, [this] { settlePendingSeek(); });
            connect(&player_, &QMediaPlayer::bufferProgressChanged, this, [this] { Q_EMIT loadedTimeRangesChanged(); });
            ticks_.setInterval(250);
            connect(&ticks_, &QTimer::timeout, this, [this] {
                if (hasItem_)
                    Q_EMIT timeReported(currentTime());
            });
            player_.setSource(url);
            hasItem_ = !url.isEmpty();
            ticks_.start();
        }

        bool hasItem() const override { return hasItem_; }

        ItemStatus itemStatus() const override
        {
            if (!hasItem_)
                return ItemStatus::Unknown;
            if (player_.error() != QMediaPlayer::NoError || player_.mediaStatus() == QMediaPlayer::InvalidMedia)
                return ItemStatus::Failed;
            switch (player_.mediaStatus()) {
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferingMedia:
            case QMediaPlayer::BufferedMedia:
            case QMediaPlayer::StalledMedia:
            case QMediaPlayer::EndOfMedia:
                return ItemStatus::ReadyToPlay;
            default:
                return ItemStatus::Unknown;
            }
        }

        bool isPlaybackBufferEmpty() const override
        {
            return hasItem_ && player_.mediaStatus() == QMediaPlayer::StalledMedia;
        }

        double duration() const override
        {
            const qint64 ms = player_.duration();
            return hasItem_ && ms > 0 ? double(ms) / 1000 : kNaN;
        }

        QList<TorrentPlaybackBufferedRange> loadedTimeRanges() const override
        {
            QList<TorrentPlaybackBufferedRange> ranges;
            if (!hasItem_)
                return ranges;
            for (const QMediaTimeRange::Interval& interval : player_.bufferedTimeRange().intervals())
                ranges.append({ double(interval.start()) / 1000, double(interval.end()) / 1000 });
            return ranges;
        }

        // Waiting to play: asked to play while the media still loads or stalls.
        TimeControlStatus timeControlStatus() const override
        {
            if (!hasItem_ || player_.playbackState() != QMediaPlayer::PlayingState)
                return TimeControlStatus::Paused;
            switch (player_.mediaStatus()) {
            case QMediaPlayer::LoadingMedia:
            case QMediaPlayer::StalledMedia:
            case QMediaPlayer::NoMedia:
                return TimeControlStatus::WaitingToPlay;
            default:
                return TimeControlStatus::Playing;
            }
        }

        double currentTime() const override { return hasItem_ ? double(player_.position()) / 1000 : kNaN; }

        void play() override
        {
            if (hasItem_)
                player_.play();
        }
        void pause() override
        {
            if (hasItem_)
                player_.pause();
        }
        void setVolume(float volume) override
        {
            if (audio_)
                audio_->setVolume(volume);
        }

        void seek(double seconds, std::function<void(bool)> completion) override
        {
            endPendingSeek(false);
            pendingSeek_ = std::move(completion);
            player_.setPosition(qint64(std::llround(std::max(0.0, seconds) * 1000)));
        }
        void cancelPendingSeeks() override { endPendingSeek(false); }

        void replaceCurrentItemWithNone() override
        {
            // No setSource({}): stopping a pipeline that never filled blocks the
            // caller for a second on this Qt; the player is dropped instead.
            hasItem_ = false;
            endPendingSeek(false);
            ticks_.stop();
            if (audio_)
                audio_->setMuted(true);
            player_.setVideoSink(nullptr);
            player_.pause();
        }

        QMediaPlayer* mediaPlayer() const override { return const_cast<QMediaPlayer*>(&player_); }

    private:
        // The seek ends at the first report after it that shows the pipeline
        // settled; completions run on a later turn, never inside the report.
        void settlePendingSeek()
        {
            if (pendingSeek_ && isSeekSettled(player_.mediaStatus()))
                endPendingSeek(true);
        }
        void endPendingSeek(bool finished)
        {
            if (!pendingSeek_)
                return;
            QTimer::singleShot(
                0, this, [completion = std::exchange(pendingSeek_, {}), finished] { completion(finished); });
        }

        std::unique_ptr<QAudioOutput> audio_;
        QMediaPlayer player_;
        QTimer ticks_;
        bool hasItem_ = false;
        std::function<void(bool)> pendingSeek_;
    };

} // namespace

bool isSeekSettled(int mediaStatus)
{
    switch (static_cast<QMediaPlayer::MediaStatus>(mediaStatus)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TorrentPlaybackSystemPlayer> makeQtSystemPlayer(const QUrl& url, QVideoSink* sink)
{
    return std::make_unique<QtSystemPlayer>(url, sink);
}

} // namespace vx
