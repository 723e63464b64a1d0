#include "Features/Torrents/Playback/TorrentPlaybackFileRateEstimator.h"

#include <cmath>

namespace vx {

void TorrentPlaybackFileRateEstimator::update(
    const TorrentPlaybackFiles& files, qint64 taskDownloadRate, Clock::time_point now)
{
    // 1. Too soon after the last sample, or before it.
    if (lastSampleTimestamp_ && now - *lastSampleTimestamp_ < shortestInterval)
        return;

    // 2, 3. A sample per listed file, the window trimmed to ten seconds but
    // never below two samples; growth of the files still downloading.
    lastSampleTimestamp_ = now;
    const Clock::time_point cutOff = now - window;
    QHash<QString, QList<Sample>> samples;
    QHash<QString, qint64> growth;
    for (const TorrentPlaybackFile& file : files) {
        QList<Sample> list = samples_.value(file.relativePath);
        list.append(Sample { now, file.downloadedBytes });
        while (list.size() > 2 && list.first().timestamp <= cutOff)
            list.removeFirst();
        const bool incomplete = file.size <= 0 || file.downloadedBytes < file.size;
        if (incomplete && list.last().timestamp > list.first().timestamp)
            growth.insert(
                file.relativePath, std::max<qint64>(0, list.last().downloadedBytes - list.first().downloadedBytes));
        samples.insert(file.relativePath, std::move(list));
    }

    // 4. Files no longer listed are forgotten.
    samples_ = std::move(samples);

    // 5. The task rate split by growth; shares under 1 KiB/s are dropped.
    rates_.clear();
    if (taskDownloadRate <= 0)
        return;
    qint64 total = 0;
    for (const qint64 bytes : std::as_const(growth))
        total += bytes;
    if (total <= 0)
        return;
    for (auto it = growth.cbegin(); it != growth.cend(); ++it) {
        const double share = double(it.value()) / double(total) * double(taskDownloadRate);
        if (share >= smallestRate)
            rates_.insert(it.key(), std::llround(share));
    }
}

} // namespace vx
