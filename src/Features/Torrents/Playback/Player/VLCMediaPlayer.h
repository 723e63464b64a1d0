#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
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

// Where a player's pictures go. The player renders into memory and hands every
// finished frame over on the main thread; the output paints it. A frame of a
// player that is no longer the output's current one is dropped by the player
// before it gets here.
class VLCVideoOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VLCVideoOutput() override = default;

    // The largest picture worth rendering (the screen's size); frames are
    // made at the source size, scaled down to fit within it.
    virtual QSize maximumFrameSize() const = 0;
    // Main thread.
    virtual void presentFrame(const QImage& frame) = 0;
};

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
    virtual void setDrawable(VLCVideoOutput* output) = 0;
    virtual VLCVideoOutput* drawable() const = 0;

    // No further events reach anyone.
    virtual void detachEvents() = 0;
    // The blocking native stop, safe to run on any thread, once; the player
    // and what it renders into stay alive until releaseAfterStop().
    virtual std::function<void()> nativeStop() = 0;
    // After the native stop, on the main thread: no drawable, no media.
    virtual void releaseAfterStop() = 0;

Q_SIGNALS:
    void stateChanged();
    void timeChanged();
};

// Makes players and probes files. The real one wraps one libVLC instance for
// the whole process; tests script their own.
class VLCMediaPlayerLibrary {
public:
    virtual ~VLCMediaPlayerLibrary() = default;
    // A player on the media at `url` (created, not started); none when the
    // library cannot make one.
    virtual std::unique_ptr<VLCMediaPlayer> makePlayer(const QUrl& url) = 0;
    // The length of a local file found by local parsing only, waiting at most
    // `timeout`; none when it finds none. Blocking: called on a pool thread.
    virtual std::optional<double> probeDuration(const QString& path, std::chrono::milliseconds timeout) = 0;
};

// The process's libVLC library (created on first use).
std::shared_ptr<VLCMediaPlayerLibrary> sharedVLCMediaPlayerLibrary();

} // namespace vx
