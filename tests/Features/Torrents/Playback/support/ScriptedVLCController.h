#pragma once

#include "Features/Torrents/Playback/Player/VLCPlaybackControlling.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace vx::test {

// The libVLC player as the window model and the views drive it: it records
// what it is told ("fallback 7.25", "refresh duration", "seek 10", "stop",
// "attach", ...) and publishes what the test sets.
class ScriptedVLCController final : public VLCPlaybackControlling {
public:
    ScriptedVLCController() = default;
    explicit ScriptedVLCController(Configuration made)
        : configuration(std::move(made))
        , sourceComplete(configuration.isSourceComplete)
    {
    }

    Configuration configuration;
    QStringList calls;
    double at = 0;
    double length = 0;
    bool seekable = false;
    bool paused = false;
    bool buffering = true;
    bool stopped = false;
    bool sourceComplete = false;
    // What refreshDuration() publishes as the length; none: it stays.
    std::optional<double> refreshedLength;
    // Whether attachPlayer() makes the native player.
    bool attachMakesPlayer = true;
    bool hasPlayer = false;
    QList<PlaybackVideoOutput*> attachedTo;

    double position() const override { return at; }
    double duration() const override { return length; }
    bool canSeek() const override { return seekable; }
    bool isPaused() const override { return paused; }
    bool isBuffering() const override { return buffering; }
    bool isStopped() const override { return stopped; }
    bool isSourceComplete() const override { return sourceComplete; }
    void setSourceComplete(bool complete) override { sourceComplete = complete; }
    void setFallbackDuration(double seconds) override { calls.append(QStringLiteral("fallback %1").arg(seconds)); }
    void refreshDuration() override
    {
        calls.append(QStringLiteral("refresh duration"));
        if (refreshedLength) {
            length = *refreshedLength;
            Q_EMIT durationChanged();
        }
    }
    void togglePlayback() override { calls.append(QStringLiteral("toggle")); }
    void seek(double seconds) override { calls.append(QStringLiteral("seek %1").arg(seconds)); }
    void setVolume(double volume) override { calls.append(QStringLiteral("volume %1").arg(volume)); }
    void stop() override
    {
        calls.append(QStringLiteral("stop"));
        stopped = true;
    }
    bool hasMediaPlayer() const override { return hasPlayer; }
    void attachPlayer(PlaybackVideoOutput* output) override
    {
        calls.append(QStringLiteral("attach"));
        attachedTo.append(output);
        if (attachMakesPlayer)
            hasPlayer = true;
        Q_EMIT bufferingChanged();
    }

    void setBuffering(bool value)
    {
        buffering = value;
        Q_EMIT bufferingChanged();
    }
    // Something published (whoever follows it looks again).
    void publish() { Q_EMIT positionChanged(); }
};

} // namespace vx::test
