#pragma once

#include "Features/Torrents/Model/TorrentPlaybackStopReason.h"
#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// Works out how long a transport stream runs; none when it cannot tell.
// Throws what the reading throws (TorrentPlaybackCancelled once the token is
// cancelled).
using TorrentPlaybackDurationLoader = std::function<QCoro::Task<std::optional<double>>(CancellationToken)>;
// Fetches byte ranges of the file ahead of playback; true when all arrived.
using TorrentPlaybackRangePrefetch = std::function<QCoro::Task<bool>(QList<TorrentStreamByteRange>)>;

// One prepared playback as the player window receives it: the file, how its
// player is fed and, depending on the container, an index analyzer with a
// prefetch operation or a duration. Built by the playback coordinator and held
// by shared pointer (the player keeps a weak one); stopped once, never
// restarted.
//
// Main thread only; its coroutines interleave only at co_await.
class TorrentPlaybackSession final : public QObject, public std::enable_shared_from_this<TorrentPlaybackSession> {
    Q_OBJECT
public:
    struct Parts {
        TorrentTaskID taskID;
        TorrentStreamFileDescriptor descriptor;
        TorrentPlaybackSource source;
        // libVLC path, Matroska and WebM only.
        std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer> containerIndexAnalyzer;
        TorrentPlaybackRangePrefetch prefetchContainerIndexRanges;
        // Transport streams only.
        std::optional<double> initialDuration;
        TorrentPlaybackDurationLoader durationLoader;
    };

    // `fallbackRetryDelay` is the pause between the fallback probe's two attempts.
    explicit TorrentPlaybackSession(
        Parts parts, std::chrono::milliseconds fallbackRetryDelay = std::chrono::seconds(15));
    ~TorrentPlaybackSession() override;

    const QUuid& id() const { return id_; }
    const TorrentTaskID& taskID() const { return parts_.taskID; }
    const TorrentStreamFileDescriptor& descriptor() const { return parts_.descriptor; }
    const TorrentPlaybackSource& source() const { return parts_.source; }
    const std::shared_ptr<TorrentPlaybackMatroskaIndexAnalyzer>& containerIndexAnalyzer() const
    {
        return parts_.containerIndexAnalyzer;
    }
    const TorrentPlaybackRangePrefetch& prefetchContainerIndexRanges() const
    {
        return parts_.prefetchContainerIndexRanges;
    }
    std::optional<double> initialDuration() const { return parts_.initialDuration; }
    bool isStopped() const { return isStopped_; }
    std::optional<TorrentPlaybackStopReason> stopReason() const { return stopReason_; }

    // Called once with the reason when the session stops. The player window
    // sets it right after preparation while stopReason() is still none.
    void setStopHandler(std::function<void(TorrentPlaybackStopReason)> handler);

    // Stops the duration probe and the source, then calls the stop handler.
    // A second call does nothing.
    QCoro::Task<> stop(TorrentPlaybackStopReason reason);

    // The duration of a transport stream when the player cannot tell: one
    // verified probe run (two attempts) shared by every caller; none for other
    // files, after a stop or when the probe fails. Never throws. Cancelling
    // `cancellation` cancels the probe run.
    QCoro::Task<std::optional<double>> loadFallbackDuration(CancellationToken cancellation = {});

private:
    QUuid id_ = QUuid::createUuid();
    Parts parts_;
    std::chrono::milliseconds fallbackRetryDelay_;
    bool isStopped_ = false;
    std::optional<TorrentPlaybackStopReason> stopReason_;
    std::function<void(TorrentPlaybackStopReason)> stopHandler_;
    std::optional<SharedTask<std::optional<double>>> durationTask_;
};

} // namespace vx
