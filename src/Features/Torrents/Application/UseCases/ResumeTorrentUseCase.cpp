#include "Features/Torrents/Application/UseCases/ResumeTorrentUseCase.h"

#include "Features/Torrents/Application/UseCases/TorrentControlStateLoading.h"
#include "Features/Torrents/Model/VolumeRootPath.h"
#include "Shared/Logging/LogManager.h"

#include <algorithm>

namespace vx {

namespace {

    void warn(const QString& text, const TorrentTaskID& id)
    {
        LogManager::warning(QStringLiteral("[TorrentStore]") + text + id.rawValue, LogCategory::Torrent);
    }

} // namespace

ResumeTorrentUseCase::ResumeTorrentUseCase(TorrentEngineClient& engine, TorrentTaskRepository& repository,
    TorrentFileManaging& fileManager, TorrentAnalyticsTracking& analytics, TorrentSeedingPolicy seedingPolicy,
    TorrentDiskSpacePolicy diskSpacePolicy, VolumeMountParents volumeMountParents)
    : engine_(engine)
    , repository_(repository)
    , fileManager_(fileManager)
    , analytics_(analytics)
    , seedingPolicy_(seedingPolicy)
    , diskSpacePolicy_(diskSpacePolicy)
    , volumeMountParents_(
          volumeMountParents ? std::move(volumeMountParents) : VolumeMountParents(defaultVolumeMountParents))
{
}

void ResumeTorrentUseCase::persist(const TorrentTaskControlState& control, const QString& action)
{
    persistRunControl(repository_, control, action);
}

QCoro::Task<> ResumeTorrentUseCase::run(TorrentTaskID id, QList<TorrentTaskViewState> currentTasks)
{
    const auto listed = std::find_if(currentTasks.cbegin(), currentTasks.cend(),
        [&id](const TorrentTaskViewState& task) { return task.id == id.rawValue; });
    if (listed == currentTasks.cend()) {
        warn(QStringLiteral(" Resume skipped because task was not found infoHash="), id);
        co_return;
    }
    const TorrentTaskViewState task = *listed;

    // An unreadable control is not replaced by a fresh one: saving that would
    // wipe the stored schedule, ratio and labels. The task stays as it is.
    auto loaded = loadControlStateForChange(repository_, id, QStringLiteral("resume"));
    if (!loaded)
        co_return;
    TorrentTaskControlState control = std::move(*loaded);

    std::optional<TorrentTaskRecord> record;
    if (auto stored = repository_.loadRecord(id.rawValue))
        record = std::move(*stored);

    // Location: whenever the task is known to have lost its folder, or its
    // folder lies on a removable volume that may not be mounted.
    const bool heldForLocation = control.pauseReason == TorrentPauseReason::DownloadLocationUnavailable;
    const bool onRemovableVolume = record && volumeRootPath(record->savePath, volumeMountParents_()).has_value();
    if (heldForLocation || task.downloadLocationUnavailable || onRemovableVolume) {
        if (!record) {
            warn(QStringLiteral(" Resume blocked by unavailable download location infoHash="), id);
            co_return;
        }
        const bool available = co_await fileManager_.isDownloadLocationAvailable(record->savePath);
        if (!available) {
            warn(QStringLiteral(" Resume blocked by unavailable download location infoHash="), id);
            co_return;
        }
        if (heldForLocation) {
            const bool cleared = co_await engine_.clearStorageErrorAfterVolumeReconnect(id);
            if (!cleared)
                co_return; // the bridge has said why
        }
    }

    // Disk space: only for a task the disk-space rule held, measured with the
    // shown sizes; an unreadable free space lets it go.
    if (control.pauseReason == TorrentPauseReason::DiskSpaceLow && record) {
        const std::optional<qint64> space = co_await fileManager_.availableSpace(record->savePath, false);
        if (diskSpacePolicy_.lacksDiskSpace(space, task.totalSize, task.totalDownloaded)) {
            warn(QStringLiteral(" Resume blocked by insufficient disk space infoHash="), id);
            co_return;
        }
    }

    // A finished task the user restarts at its ratio would be stopped again at
    // once by the seeding rule: it seeds on without a ratio of its own.
    if (task.isFinished) {
        const bool heldAtRatio
            = control.pauseReason == TorrentPauseReason::RatioLimit && control.stopSeedingRatioOverride.has_value();
        if (heldAtRatio || seedingPolicy_.reachesRatioLimit(shownTotals(task), control.stopSeedingRatioOverride)) {
            control.stopSeedingRatioOverride.reset();
            analytics_.trackStopSeedingRatioChanged(QStringLiteral("manual"));
            LogManager::info(
                QStringLiteral("[TorrentStore] Cleared stop-seeding ratio for manual seeding restart infoHash=")
                    + id.rawValue,
                LogCategory::Torrent);
        }
    }

    control.pauseReason.reset();
    control.scheduledStartDate.reset();
    persist(control, QStringLiteral("resume"));
    co_await engine_.resumeTorrent(id);
    analytics_.trackTorrentResumed();
}

} // namespace vx
