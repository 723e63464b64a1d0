#pragma once

#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsSnapshot.h"
#include "Shared/Concurrency/Core/SerialQueue.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vx {

class UserDefaults;

// Writes statistics snapshots to the settings store off the main thread,
// coalesced: the first record of a quiet period schedules one drain 100 ms
// later, and every record until it runs only replaces the pending snapshot. A
// flush drains at once. After each drain the store is synced to disk, so a
// killed process loses at most the last interval.
//
// record() and flush() may be called from any thread; drains run only on the
// writer's serial queue ("com.vendrel.statistics.persistence" unless one is given).
class TorrentStatisticsWriter {
public:
    using Completion = std::function<void()>;
    static constexpr std::chrono::milliseconds coalescingDelay { 100 };

    TorrentStatisticsWriter(
        std::shared_ptr<UserDefaults> defaults, QString keyPrefix, std::shared_ptr<SerialQueue> queue = nullptr);
    ~TorrentStatisticsWriter();

    void record(TorrentStatisticsSnapshot snapshot);
    // `completion` runs on the writer's queue after a drain that began after this call.
    void flush(Completion completion);

    // Writes the four keys of one snapshot.
    static void write(UserDefaults& defaults, const QString& keyPrefix, const TorrentStatisticsSnapshot& snapshot);

private:
    // Shared with the queued drains, which may outlive the writer on an injected queue.
    struct State {
        std::shared_ptr<UserDefaults> defaults;
        QString keyPrefix;
        std::mutex lock;
        std::optional<TorrentStatisticsSnapshot> pending;
        bool isScheduled = false;
        std::vector<Completion> flushWaiters;
        void drain();
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace vx
