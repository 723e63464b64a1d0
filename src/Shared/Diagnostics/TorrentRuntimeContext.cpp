/*
 * Condenses a task list into counts, sums and one maximum, and lays the result out as a variant
 * map. make() walks the list once, sorting each task by state and adding its numbers through a
 * saturating helper; dictionary() only converts what is already stored. empty() supplies a shared
 * instance whose fields other than the time keep their defaults.
 */
#include "Shared/Diagnostics/TorrentRuntimeContext.h"

#include <algorithm>
#include <limits>

namespace vx {

namespace {

    void addClamped(qint64& sum, qint64 value)
    {
        if (value <= 0)
            return;
        // The sum starts at 0 and never shrinks, so this subtraction can't overflow. With a sum 5
        // below the maximum and a value of 10, room is 5 and the sum stops at the maximum.
        const qint64 room = std::numeric_limits<qint64>::max() - sum;
        sum = value > room ? std::numeric_limits<qint64>::max() : sum + value;
    }

    bool countsAsSeeding(const TorrentTaskViewState& task)
    {
        // The flag counts on its own, so a task in another state, such as Completed, can also be
        // counted as seeding.
        return task.state == TorrentState::Seeding || task.isSeeding;
    }

} // namespace

TorrentRuntimeContext TorrentRuntimeContext::make(const QDateTime& sampledAt, bool isSessionRunning,
    const QString& libtorrentVersion, const TorrentTaskViewStates& tasks)
{
    TorrentRuntimeContext context;
    context.sampledAt = sampledAt;
    context.isSessionRunning = isSessionRunning;
    context.libtorrentVersion = libtorrentVersion;
    context.totalCount = tasks.size();
    for (const TorrentTaskViewState& task : tasks) {
        // Each case adds to exactly one of the active, paused, completed and unknown counts, so
        // these don't overlap. downloadingCount is a subset of activeCount, while seedingCount is
        // kept separately below and may overlap any of them.
        switch (task.state) {
        case TorrentState::Downloading:
            ++context.activeCount;
            ++context.downloadingCount;
            break;
        case TorrentState::Checking:
        case TorrentState::Seeding:
            ++context.activeCount;
            break;
        case TorrentState::Paused:
            ++context.pausedCount;
            break;
        case TorrentState::Completed:
            ++context.completedCount;
            break;
        case TorrentState::Unknown:
            ++context.unknownCount;
            break;
        }
        if (countsAsSeeding(task)) {
            ++context.seedingCount;
            if (task.seedingDate) {
                // Division truncates toward zero, so 1999 ms counts as 1 second. A seeding date
                // later than sampledAt gives a negative value, which the inner max turns into 0.
                const qint64 seconds = task.seedingDate->msecsTo(sampledAt) / 1000; // fraction dropped
                context.longestSeedingDurationSeconds
                    = std::max(context.longestSeedingDurationSeconds, std::max<qint64>(seconds, 0));
            }
        }
        addClamped(context.totalPeers, task.numPeers);
        addClamped(context.totalDownloadRate, task.downloadRate);
        addClamped(context.totalUploadRate, task.uploadRate);
        addClamped(context.totalDownloadedBytes, task.totalDownloaded);
        addClamped(context.totalUploadedBytes, task.totalUploaded);
        addClamped(context.totalSizeBytes, task.totalSize);
    }
    return context;
}

const TorrentRuntimeContext& TorrentRuntimeContext::empty()
{
    // Initialisation of a local static runs once even when several threads arrive together. Later
    // callers therefore see the time of the first call, not their own.
    static const TorrentRuntimeContext context = [] {
        TorrentRuntimeContext c;
        c.sampledAt = QDateTime::currentDateTimeUtc();
        return c;
    }();
    return context;
}

QVariantMap TorrentRuntimeContext::dictionary() const
{
    return {
        { QStringLiteral("sampled_at_unix"), static_cast<double>(sampledAt.toMSecsSinceEpoch()) / 1000.0 },
        { QStringLiteral("session_running"), isSessionRunning },
        { QStringLiteral("libtorrent_version"), libtorrentVersion },
        { QStringLiteral("total_count"), totalCount },
        { QStringLiteral("active_count"), activeCount },
        { QStringLiteral("downloading_count"), downloadingCount },
        { QStringLiteral("seeding_count"), seedingCount },
        { QStringLiteral("paused_count"), pausedCount },
        { QStringLiteral("completed_count"), completedCount },
        { QStringLiteral("unknown_count"), unknownCount },
        { QStringLiteral("total_peers"), totalPeers },
        { QStringLiteral("total_download_rate_bytes_per_second"), totalDownloadRate },
        { QStringLiteral("total_upload_rate_bytes_per_second"), totalUploadRate },
        { QStringLiteral("total_downloaded_bytes"), totalDownloadedBytes },
        { QStringLiteral("total_uploaded_bytes"), totalUploadedBytes },
        { QStringLiteral("total_size_bytes"), totalSizeBytes },
        { QStringLiteral("longest_seeding_duration_seconds"), longestSeedingDurationSeconds },
    };
}

} // namespace vx
