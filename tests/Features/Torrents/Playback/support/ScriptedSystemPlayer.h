#pragma once

// Stand-ins of the system player and its resource loader for the player
// window's tests: the test drives every report.

#include "Features/Torrents/Playback/Player/TorrentPlaybackSystemPlayer.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

namespace vx::test {

// The system player as the model sees it, driven by the test.
class ScriptedPlayer final : public TorrentPlaybackSystemPlayer {
public:
    using Status = TorrentPlaybackSystemPlayer::TimeControlStatus;
    QStringList calls;
    ItemStatus status = ItemStatus::Unknown;
    bool bufferEmpty = false;
    double itemDuration = std::numeric_limits<double>::quiet_NaN();
    double time = 0;
    Status control = Status::Paused;
    QList<std::function<void(bool)>> seeks;
    bool itemPresent = true;
    // The player's own reason for a failed item (its worker ended).
    std::optional<TorrentPlaybackFailureReason> ownReason;

    bool hasItem() const override { return itemPresent; }
    std::optional<TorrentPlaybackFailureReason> failureReason() const override { return ownReason; }
    ItemStatus itemStatus() const override { return status; }
    bool isPlaybackBufferEmpty() const override { return bufferEmpty; }
    double duration() const override { return itemDuration; }
    QList<TorrentPlaybackBufferedRange> loadedTimeRanges() const override { return {}; }
    TimeControlStatus timeControlStatus() const override { return control; }
    double currentTime() const override { return time; }
    void play() override
    {
        calls.append("play");
        if (control == Status::Paused)
            report(Status::WaitingToPlay);
    }
    void pause() override
    {
        calls.append("pause");
        if (control != Status::Paused)
            report(Status::Paused);
    }
    void setVolume(float volume) override { calls.append(QStringLiteral("volume %1").arg(volume)); }

    void seek(double seconds, std::function<void(bool)> completion) override
    {
        calls.append(QStringLiteral("seek %1").arg(seconds));
        seeks.append(std::move(completion));
    }
    void cancelPendingSeeks() override { calls.append("cancel seeks"); }
    void replaceCurrentItemWithNone() override
    {
        calls.append("no item");
        itemPresent = false;
    }

    void report(Status next)
    {
        control = next;
        Q_EMIT timeControlStatusChanged();
    }
    void becomeReady(double seconds)
    {
        status = ItemStatus::ReadyToPlay;
        itemDuration = seconds;
        Q_EMIT itemStatusChanged();
        Q_EMIT durationChanged();
    }
    // Runs the completion of seek `index` and lets its queued report arrive.
    void completeSeek(qsizetype index, bool finished)
    {
        seeks.at(index)(finished);
        QCoreApplication::processEvents();
    }
};

// The loader of a system-player source; what it recorded is set by the test.
class RecordedFailureLoader final : public TorrentPlaybackResourceLoader {
public:
    std::optional<TorrentPlaybackFailureReason> reason;
    QCoro::Task<QUrl> makeSource() override { co_return QUrl(QStringLiteral("http://127.0.0.1:1/a.mp4")); }
    std::optional<TorrentPlaybackFailureReason> recordedFailureReason() const override { return reason; }
    QCoro::Task<> stop() override { co_return; }
};

} // namespace vx::test
