#include "Features/Torrents/Playback/Player/TorrentPlaybackSystemPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMediaTimeRange>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace vx {

namespace {

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // QMediaPlayer reports a media status and a playback state; the model wants an
    // item status, a buffer flag and whether the player plays, waits or is paused.
    class QtSystemPlayer final : public TorrentPlaybackSystemPlayer {
    public:
        explicit QtSystemPlayer(const QUrl& url)
        {
            player_.setAudioOutput(&audio_);
            connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
                Q_EMIT itemStatusChanged();
                Q_EMIT playbackBufferEmptyChanged();
                Q_EMIT timeControlStatusChanged();
                if (status == QMediaPlayer::EndOfMedia)
                    Q_EMIT didPlayToEnd();
            });
            connect(&player_, &QMediaPlayer::errorOccurred, this, [this] { Q_EMIT itemStatusChanged(); });
            connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this] { Q_EMIT timeControlStatusChanged(); });
            connect(&player_, &QMediaPlayer::durationChanged, this, [this] { Q_EMIT durationChanged(); });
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

        TimeControlStatus timeControlStatus() const override
        {
            if (!hasItem_ || player_.playbackState() != QMediaPlayer::PlayingState)
                return TimeControlStatus::Paused;
            switch (player_.mediaStatus()) {
            case QMediaPlayer::BufferingMedia:
            case QMediaPlayer::BufferedMedia:
                return TimeControlStatus::Playing;
            default:
                return TimeControlStatus::WaitingToPlay;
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
        void setVolume(float volume) override { audio_.setVolume(volume); }

        void seek(double seconds, std::function<void(bool)> completion) override
        {
            const quint64 generation = ++seekGeneration_;
            player_.setPosition(qint64(std::llround(std::max(0.0, seconds) * 1000)));
            // The back end seeks at once (a flushing seek) and has no completion of
            // its own: the seek counts as done on the next turn unless a newer one
            // or a cancellation came first.
            QPointer<QtSystemPlayer> self(this);
            QTimer::singleShot(0, this, [self, generation, completion = std::move(completion)] {
                completion(self && self->hasItem_ && self->seekGeneration_ == generation);
            });
        }
        void cancelPendingSeeks() override { ++seekGeneration_; }

        void replaceCurrentItemWithNone() override
        {
            // No setSource({}): stopping a pipeline that never filled blocks the
            // caller for a second on this Qt; the player is dropped instead.
            hasItem_ = false;
            ++seekGeneration_;
            ticks_.stop();
            audio_.setMuted(true);
            player_.pause();
        }

        QMediaPlayer* mediaPlayer() const override { return const_cast<QMediaPlayer*>(&player_); }

    private:
        QAudioOutput audio_;
        QMediaPlayer player_;
        QTimer ticks_;
        bool hasItem_ = false;
        quint64 seekGeneration_ = 0;
    };

} // namespace

std::unique_ptr<TorrentPlaybackSystemPlayer> makeQtSystemPlayer(const QUrl& url)
{
    return std::make_unique<QtSystemPlayer>(url);
}

} // namespace vx
