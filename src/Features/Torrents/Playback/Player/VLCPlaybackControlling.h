#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

class TorrentPlaybackRangeServer;
class PlaybackVideoOutput;

// The libVLC player of one session as the player window's model drives it:
// it publishes a position, a duration, whether it can seek, is paused or is
// buffering, reports that it is ready or failed (once) through its handlers,
// and takes play/pause, seeks, the volume and a stop. Its stop tears the
// native player down off the main thread; the model only calls it and drops
// its reference. Main thread only.
class VLCPlaybackControlling : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QUrl mediaURL;
        std::shared_ptr<TorrentPlaybackRangeServer> streamServer;
        double volume = 1.0;
        bool isSourceComplete = false;
        // Seconds; 0 when not known.
        double fallbackDuration = 0;
        // The session's own probe of the duration; none when it cannot tell.
        std::function<QCoro::Task<std::optional<double>>()> loadFallbackDuration;
    };

    using QObject::QObject;
    ~VLCPlaybackControlling() override = default;

    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual bool canSeek() const = 0;
    virtual bool isPaused() const = 0;
    virtual bool isBuffering() const = 0;
    virtual bool isStopped() const = 0;
    virtual bool isSourceComplete() const = 0;
    // Every byte of the file is verified: reads past the served end are final.
    virtual void setSourceComplete(bool complete) = 0;
    virtual void setFallbackDuration(double seconds) = 0;
    // Publishes the best duration known now.
    virtual void refreshDuration() = 0;

    virtual void togglePlayback() = 0;
    virtual void seek(double seconds) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void stop() = 0;

    // The video view's share: whether the native player exists, and making it
    // (once; not after stop()) with its pictures going to `output`. Attaching
    // shows the waiting indicator and starts playback.
    virtual bool hasMediaPlayer() const = 0;
    virtual void attachPlayer(PlaybackVideoOutput* output) = 0;

    std::function<void()> readyHandler;
    std::function<void(TorrentPlaybackFailureReason)> failureHandler;

Q_SIGNALS:
    void positionChanged();
    void durationChanged();
    void pausedChanged();
    void bufferingChanged();
};

// Makes the libVLC player of one session.
using VLCPlaybackControllerFactory
    = std::function<std::shared_ptr<VLCPlaybackControlling>(VLCPlaybackControlling::Configuration)>;

} // namespace vx
