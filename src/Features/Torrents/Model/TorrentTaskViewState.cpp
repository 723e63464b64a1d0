/*
 * Derives a task's display texts, running state and issue from its fields on each call, caching
 * nothing, and adds up byte counts over a task list.
 */
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"

#include <limits>

namespace vx {

bool TorrentTaskViewState::isRunning() const
{
    return !scheduledStartDate && (state == TorrentState::Downloading || state == TorrentState::Seeding);
}

std::optional<QString> TorrentTaskViewState::remainingTimeText() const
{
    // The lower limit on the rate also keeps the division below from having a zero divisor.
    if (state != TorrentState::Downloading || downloadLocationUnavailable || downloadRate < 1024
        || totalDownloaded >= totalSize)
        return std::nullopt;
    // A negative downloaded count is taken as 0. With 500 bytes left at 1024 bytes per second the
    // division gives 0, which the next line raises to 1.
    const qint64 seconds = (totalSize - qMax<qint64>(totalDownloaded, 0)) / downloadRate;
    return formatRemainingTime(qMax<qint64>(seconds, 1));
}

std::optional<QString> TorrentTaskViewState::shareRatioText() const
{
    return formatShareRatio(totalUploaded, totalDownloaded);
}

std::optional<TorrentTaskStatusIndicator> TorrentTaskViewState::statusIndicator() const
{
    if (downloadLocationUnavailable)
        return TorrentTaskStatusIndicator::DownloadLocationUnavailable;
    if (fileCheckFailed)
        return TorrentTaskStatusIndicator::FileCheckFailed;
    if (scheduledStartDate && pauseReason == TorrentPauseReason::DiskSpaceLow)
        return TorrentTaskStatusIndicator::InsufficientDiskSpace;
    return std::nullopt;
}

qint64 TorrentTaskViewState::totalBytes(const QList<TorrentTaskViewState>& tasks)
{
    qint64 total = 0;
    for (const TorrentTaskViewState& task : tasks) {
        // A task of size 100 with 120 bytes downloaded counts as 120.
        const qint64 bytes = qMax(task.totalSize, task.totalDownloaded);
        // On overflow the sum is no longer usable, so the largest qint64 is returned at once.
        if (bytes > 0 && qAddOverflow(total, bytes, &total))
            return std::numeric_limits<qint64>::max();
    }
    return total;
}

} // namespace vx
