#pragma once

#include "Features/Torrents/Playback/Player/PlaybackVideoOutput.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// The states a libVLC media player reports.
enum class VLCPlayerState {
    NothingSpecial,
    Opening,
    Buffering,
    Playing,
    Paused,
    Stopped,
    Ended,
    Error,
};

// "opening", "buffering", ... as the log lines spell them.
QString toString(VLCPlayerState state);

// One media player on one media: the small surface of libVLC the playback
// controller drives, so that its rules also run against a scripted player.
// Every call is made on the main thread. Events (stateChanged, timeChanged)
// are delivered on the main thread, and only until detachEvents().
class VLCMediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VLCMediaPlayer() override = default;

    virtual VLCPlayerState state() const = 0;
    // The player's time in whole milliseconds (libVLC's signed 32-bit value
    // widened); may be negative while unknown. After setTime() it stays where
    // the player was until the player reports a time from the new place.
    virtual qint64 time() const = 0;
    // The media's length in milliseconds; 0 or less while unknown.
    virtual qint64 mediaLength() const = 0;
    virtual bool isSeekable() const = 0;
    // Whether libVLC found anything to decode in the media: an audio, video or
    // subtitle stream, or output of its decoders. Stays true once the input ended.
    virtual bool hasDecodableStreams() const = 0;
    virtual bool hasAudioOutput() const = 0;
    // 0...100.
    virtual void setAudioVolume(int volume) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setTime(qint64 milliseconds) = 0;

    // Where the frames go; none stops handing them over.
    virtual void setDrawable(PlaybackVideoOutput* output) = 0;
    virtual PlaybackVideoOutput* drawable() const = 0;

    // No further events reach anyone, nor lost().
    virtual void detachEvents() = 0;
    // The blocking native stop, safe to run on any thread, once; the player
    // and what it renders into stay alive until releaseAfterStop().
    virtual std::function<void()> nativeStop() = 0;
    // After the native stop, on the main thread: no drawable, no media.
    virtual void releaseAfterStop() = 0;

Q_SIGNALS:
    void stateChanged();
    void timeChanged();
    // The player is gone for good (its media worker ended or stopped
    // answering); nothing more comes from it.
    void lost();
};

// Makes players and probes media. The real one runs each player in a media
// worker of its own and probes in the metadata worker; tests script their own.
class VLCMediaPlayerLibrary {
public:
    virtual ~VLCMediaPlayerLibrary() = default;
    // A player on the media at `url` (created, not started); none when the
    // library cannot make one.
    virtual std::unique_ptr<VLCMediaPlayer> makePlayer(const QUrl& url) = 0;
    // The length of the media at `location` (a loopback URL of a range
    // server) found by parsing only, waiting at most `timeout`; none when it
    // finds none. Main thread.
    virtual QCoro::Task<std::optional<double>> probeDuration(QUrl location, std::chrono::milliseconds timeout) = 0;
};

// The application's library: libVLC in media workers.
std::shared_ptr<VLCMediaPlayerLibrary> sharedVLCMediaPlayerLibrary();

} // namespace vx
