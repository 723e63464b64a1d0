#pragma once

// A libVLC media player and library for the player's tests: the test sets the
// player's state, time and length and fires its events; the player records
// what it was told. What happens to a player after it was handed over for
// teardown (where and when its native stop ran, its release, its deletion)
// is kept in a record that outlives it.

#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vx::test {

// What became of one player's teardown; shared with the test.
struct ScriptedVLCPlayerRecord {
    std::atomic<bool> nativeStopStarted { false };
    std::atomic<bool> nativeStopFinished { false };
    std::atomic<bool> released { false };
    std::atomic<bool> destroyed { false };
    std::atomic<bool> releasedAfterNativeStop { false };
    std::mutex mutex;
    std::thread::id nativeStopThread;
    std::thread::id releaseThread;
};

class ScriptedVLCPlayer final : public VLCMediaPlayer {
public:
    explicit ScriptedVLCPlayer(QUrl url)
        : url(std::move(url))
    {
    }
    ~ScriptedVLCPlayer() override { record->destroyed = true; }

    QUrl url;
    VLCPlayerState currentState = VLCPlayerState::NothingSpecial;
    qint64 currentTime = 0;
    qint64 length = 0;
    bool seekable = true;
    bool decodableStreams = false;
    bool audioOutput = true;
    std::optional<int> audioVolume;
    // "play", "pause", "time <ms>", "volume <0...100>", in order.
    QStringList calls;
    QPointer<PlaybackVideoOutput> output;
    bool eventsDetached = false;
    // Runs inside the native stop, on the thread it runs on (a sleep, a gate).
    std::function<void()> nativeStopWork;
    std::shared_ptr<ScriptedVLCPlayerRecord> record = std::make_shared<ScriptedVLCPlayerRecord>();

    // The player moves to `state` (and `milliseconds`) and says so.
    void report(VLCPlayerState state)
    {
        currentState = state;
        if (!eventsDetached)
            Q_EMIT stateChanged();
    }
    void report(VLCPlayerState state, qint64 milliseconds)
    {
        currentTime = milliseconds;
        report(state);
    }
    void reportTime(qint64 milliseconds)
    {
        currentTime = milliseconds;
        if (!eventsDetached)
            Q_EMIT timeChanged();
    }
    void clearCalls() { calls.clear(); }

    VLCPlayerState state() const override { return currentState; }
    qint64 time() const override { return currentTime; }
    qint64 mediaLength() const override { return length; }
    bool hasDecodableStreams() const override { return decodableStreams; }
    bool isSeekable() const override { return seekable; }
    bool hasAudioOutput() const override { return audioOutput; }
    void setAudioVolume(int volume) override
    {
        audioVolume = volume;
        calls.append(QStringLiteral("volume %1").arg(volume));
    }
    void play() override { calls.append(QStringLiteral("play")); }
    void pause() override { calls.append(QStringLiteral("pause")); }
    void setTime(qint64 milliseconds) override { calls.append(QStringLiteral("time %1").arg(milliseconds)); }
    void setDrawable(PlaybackVideoOutput* drawable) override { output = drawable; }
    PlaybackVideoOutput* drawable() const override { return output; }
    void detachEvents() override { eventsDetached = true; }
    std::function<void()> nativeStop() override
    {
        return [record = record, work = nativeStopWork] {
            {
                std::lock_guard lock(record->mutex);
                record->nativeStopThread = std::this_thread::get_id();
            }
            record->nativeStopStarted = true;
            if (work)
                work();
            record->nativeStopFinished = true;
        };
    }
    void releaseAfterStop() override
    {
        {
            std::lock_guard lock(record->mutex);
            record->releaseThread = std::this_thread::get_id();
        }
        record->releasedAfterNativeStop = record->nativeStopFinished.load();
        record->released = true;
        output = nullptr;
    }
};

// Makes scripted players (or none, when refusing) and answers probes.
class ScriptedVLCLibrary final : public VLCMediaPlayerLibrary {
public:
    bool refusesPlayers = false;
    // Set up each player before the controller sees it.
    std::function<void(ScriptedVLCPlayer&)> prepare;
    QList<QPointer<ScriptedVLCPlayer>> players;

    std::optional<double> probeResult;
    std::atomic<int> probeCalls { 0 };
    std::mutex probeMutex;
    std::thread::id probeThread;
    QUrl probedLocation;
    std::chrono::milliseconds probedTimeout { 0 };

    ScriptedVLCPlayer* lastPlayer() const { return players.isEmpty() ? nullptr : players.last().data(); }

    std::unique_ptr<VLCMediaPlayer> makePlayer(const QUrl& url) override
    {
        if (refusesPlayers)
            return nullptr;
        auto player = std::make_unique<ScriptedVLCPlayer>(url);
        if (prepare)
            prepare(*player);
        players.append(player.get());
        return player;
    }

    QCoro::Task<std::optional<double>> probeDuration(QUrl location, std::chrono::milliseconds timeout) override
    {
        {
            std::lock_guard lock(probeMutex);
            ++probeCalls;
            probeThread = std::this_thread::get_id();
            probedLocation = location;
            probedTimeout = timeout;
        }
        co_return probeResult;
    }
};

} // namespace vx::test
