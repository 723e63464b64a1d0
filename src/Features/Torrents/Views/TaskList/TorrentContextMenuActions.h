#pragma once

#include "Features/Torrents/Model/TorrentFileVerificationResult.h"
#include "Features/Torrents/Model/TorrentRateLimits.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vx {

class TorrentSecurityScanCoordinator;
class TorrentStore;

// How a retry over several tasks went.
enum class RetryConnectionOutcome {
    NoEligibleTask, // nothing was tried: no toast
    AllStarted,
    SomeFailed, // at least one retry was skipped or did not start
};

// What the row menu and the row's follow-up operations do to a set of tasks
// (the multi-selection the row belongs to, else the row's own task). Every
// answer is read from the store at call time, so a value built for one menu
// stays truthful when the store changes before the click.
class TorrentContextMenuActions {
public:
    // `scanCoordinator` may be null: no task then counts as scanning and no scan starts.
    TorrentContextMenuActions(
        QSet<QString> taskIDs, TorrentStore& store, TorrentSecurityScanCoordinator* scanCoordinator = nullptr);

    const QSet<QString>& taskIDs() const { return taskIDs_; }

    // The store's tasks (in its order) whose ids are in the set.
    TorrentTaskViewStates selectedTasks() const;
    TorrentTaskViewStates retryConnectionTasks() const;
    TorrentTaskViewStates stopSeedingRatioTasks() const;
    bool canShowInFinder() const;
    bool canVerifyDownloadedFiles() const;
    bool canStartSecurityScan() const;
    bool isTorrentRateLimitSelected(qint64 bytesPerSecond, TorrentRateLimitKind kind) const;
    // With a ratio: every eligible task has a finite override within 0.001 of
    // it. Without one ("Manually"): no eligible task still held has an override
    // (a non-finite override counts as one).
    bool isStopSeedingRatioSelected(std::optional<double> ratio) const;

    // Sends each eligible task's new ratio as a task mutation; none clears it.
    // A ratio that is not finite is never sent.
    void setStopSeedingRatio(std::optional<double> ratio) const;
    RetryConnectionOutcome retryConnection() const;
    bool startSecurityScan() const;
    // Starts every verifiable task's check and calls `completion` exactly once
    // with the joint outcome: failed before missing file before completed.
    void verifyDownloadedFiles(std::function<void(TorrentFileVerificationResult)> completion) const;

private:
    bool isVerifiable(const QString& id) const;
    bool isScanning(const QString& id) const;

    QSet<QString> taskIDs_;
    TorrentStore* store_;
    TorrentSecurityScanCoordinator* scanCoordinator_;
};

} // namespace vx
