#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vx {

// A download rate per playable file: the task's rate split over its files in
// proportion to what each gained over the last ten seconds. A plain value the
// player window's model feeds on every refresh of its file list.
//
// Samples are taken on the steady clock, so a change of the wall clock
// neither empties nor freezes the window.
class TorrentPlaybackFileRateEstimator {
public:
    using Clock = std::chrono::steady_clock;

    struct Sample {
        Clock::time_point timestamp;
        qint64 downloadedBytes = 0;
        friend bool operator==(const Sample&, const Sample&) = default;
    };

    // Samples taken closer together than this change nothing.
    static constexpr std::chrono::milliseconds shortestInterval { 800 };
    // How far back growth is measured.
    static constexpr std::chrono::seconds window { 10 };
    // Smaller shares of the task rate get no estimate.
    static constexpr double smallestRate = 1024;

    // Takes a sample of every file at `now` (unless the last one is less than
    // 0.8 s before it, or after it) and splits `taskDownloadRate` (bytes per
    // second) over the files still downloading that grew. Files no longer
    // listed are forgotten.
    void update(const TorrentPlaybackFiles& files, qint64 taskDownloadRate, Clock::time_point now);
    void update(const TorrentPlaybackFiles& files, qint64 taskDownloadRate)
    {
        update(files, taskDownloadRate, Clock::now());
    }

    // Recent samples of each file by relative path, oldest first.
    const QHash<QString, QList<Sample>>& samples() const { return samples_; }
    // Bytes per second by relative path; a file without an entry has no estimate.
    const QHash<QString, qint64>& rates() const { return rates_; }
    const std::optional<Clock::time_point>& lastSampleTimestamp() const { return lastSampleTimestamp_; }

    friend bool operator==(const TorrentPlaybackFileRateEstimator&, const TorrentPlaybackFileRateEstimator&) = default;

private:
    QHash<QString, QList<Sample>> samples_;
    QHash<QString, qint64> rates_;
    std::optional<Clock::time_point> lastSampleTimestamp_;
};

} // namespace vx
