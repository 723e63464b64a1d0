#pragma once

#include "Features/Torrents/Playback/Player/PlaybackVideoOutput.h"
#include "Features/Torrents/Playback/TorrentPlaybackBufferedRange.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

// The system media player as the player window's model drives it: one item
// (the URL it was made with), its status, buffer, duration and loaded ranges,
// whether it plays, waits to play or is paused, exact seeks with a completion,
// and a time report every quarter second. Signals carry no values: the model
// reads the current ones. Main thread only.
class TorrentPlaybackSystemPlayer : public QObject {
    Q_OBJECT
public:
    enum class ItemStatus {
        Unknown, // still opening
        ReadyToPlay,
        Failed,
    };
    enum class TimeControlStatus {
        Paused,
        WaitingToPlay, // asked to play, waiting for data
        Playing,
    };

    using QObject::QObject;
    ~TorrentPlaybackSystemPlayer() override = default;

    virtual bool hasItem() const = 0;
    virtual ItemStatus itemStatus() const = 0;
    virtual bool isPlaybackBufferEmpty() const = 0;
    // Seconds; NaN while unknown.
    virtual double duration() const = 0;
    virtual QList<TorrentPlaybackBufferedRange> loadedTimeRanges() const = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    // Seconds; NaN without an item.
    virtual double currentTime() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setVolume(float volume) = 0;
    // Seeks exactly to `seconds`; `completion` runs once, later, with true when
    // the seek finished and false when a newer seek or a cancellation ended it.
    virtual void seek(double seconds, std::function<void(bool finished)> completion) = 0;
    virtual void cancelPendingSeeks() = 0;
    // Drops the item: the player shows and plays nothing any more.
    virtual void replaceCurrentItemWithNone() = 0;

    // Why a failed item failed when the player itself knows better than its
    // item status (its process ended); none otherwise.
    virtual std::optional<TorrentPlaybackFailureReason> failureReason() const { return std::nullopt; }

Q_SIGNALS:
    void itemStatusChanged();
    void playbackBufferEmptyChanged();
    void durationChanged();
    void loadedTimeRangesChanged();
    void timeControlStatusChanged();
    void didPlayToEnd();
    // Every quarter second while there is an item.
    void timeReported(double seconds);
};

// Makes the player of one item, its frames going to `output` from the start.
using TorrentPlaybackSystemPlayerFactory
    = std::function<std::unique_ptr<TorrentPlaybackSystemPlayer>(const QUrl&, PlaybackVideoOutput* output)>;

// QMediaPlayer (GStreamer) in a media worker of its own, with sound from the
// worker when the system lists an output. The worker's pictures are fitted
// into the output's largest size. A worker that ends fails the item as
// unavailable; none when no worker can start.
std::unique_ptr<TorrentPlaybackSystemPlayer> makeQtSystemPlayer(const QUrl& url, PlaybackVideoOutput* output);

// Whether a report of the player, the first after a seek, shows its pipeline
// settled there: the media is loaded, buffered or at its end. Qt has no seek
// completion of its own. `mediaStatus` is a QMediaPlayer::MediaStatus.
bool isSeekSettled(int mediaStatus);

} // namespace vx
