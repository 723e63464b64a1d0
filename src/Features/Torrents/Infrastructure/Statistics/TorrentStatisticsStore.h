#pragma once

#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsSnapshot.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsSummary.h"
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsWriter.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>
#include <QVariant>

#include <memory>
#include <optional>

namespace vx {

class UserDefaults;

// The user's lifetime transfer totals across runs and removed tasks. Recording
// the task list adds to the totals only what each task's counters rose beyond
// the highest values already counted for its info-hash; nothing is ever
// subtracted. Kept in the settings store under "<prefix>.downloaded",
// "<prefix>.uploaded", "<prefix>.downloadedByInfoHash" and
// "<prefix>.uploadedByInfoHash" (the application's prefix is
// "torrentLifetimeStatistics"), written by a coalescing background writer.
//
// Main thread only. Created once by the composition root.
class TorrentStatisticsStore {
public:
    static constexpr const char* defaultKeyPrefix = "torrentLifetimeStatistics";

    // Loads the stored totals; values of the wrong kind read as 0 (totals) or
    // are dropped (map entries), negative values read as 0.
    TorrentStatisticsStore(
        std::shared_ptr<UserDefaults> defaults, QString keyPrefix, std::shared_ptr<SerialQueue> writerQueue = nullptr);

    // Folds the tasks' `totalDownloaded` and `totalUploaded` in; writes only when something grew.
    void record(const QList<TorrentTaskViewState>& tasks);
    // Forgets the task's counted highs (the totals keep what it transferred), so
    // a task added again later counts from 0.
    void removeTask(const TorrentTaskID& id);

    TorrentStatisticsSummary summary() const;
    const TorrentStatisticsSnapshot& snapshot() const { return snapshot_; }

    // Returns once everything recorded before the call is in the settings store
    // (and synced to disk). The caller needs an event loop.
    QCoro::Task<void> flush();

    // "%.2f" of uploaded over downloaded rounded up to hundredths, computed in
    // integers; "0.00" when nothing was downloaded.
    static QString ratioText(qint64 uploaded, qint64 downloaded);
    // A stored value as a 64-bit count: numbers, and the decimal text the INI
    // file keeps numbers as; anything else is no number.
    static std::optional<qint64> storedCount(const QVariant& value);

private:
    static TorrentStatisticsSnapshot load(const UserDefaults& defaults, const QString& keyPrefix);

    TorrentStatisticsSnapshot snapshot_;
    TorrentStatisticsWriter writer_;
};

} // namespace vx
