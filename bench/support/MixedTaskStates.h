#pragma once

// Tasks as the list shows them, in every state and every row height: progress
// bars (downloading, paused), warning lines (failed file check), missing-file
// badges, scheduled chips, rates and ratios. Row i is the same in every run.

#include "Features/Torrents/Model/TorrentTaskViewState.h"

namespace vx::bench {

inline TorrentTaskViewStates mixedTaskStates(int count, const QDateTime& now)
{
    const TorrentState states[] = { TorrentState::Downloading, TorrentState::Seeding, TorrentState::Paused,
        TorrentState::Completed, TorrentState::Checking, TorrentState::Unknown };
    TorrentTaskViewStates tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TorrentTaskViewState t;
        t.id = QString::number(i, 16).rightJustified(40, QLatin1Char('0'));
        t.name = QStringLiteral("Task number %1 with a reasonably long name to elide").arg(i);
        t.state = states[i % 6];
        t.totalSize = 4'000'000'000LL + i;
        t.totalDownloaded = 1'000'000'000LL + i * 1000;
        t.totalUploaded = 500'000'000LL;
        t.downloadRate = (i % 3) * 700'000;
        t.uploadRate = (i % 4) * 90'000;
        t.progress = float(i % 100) / 100.0f;
        if (i % 17 == 0)
            t.scheduledStartDate = now.addDays(i % 5);
        if (i % 11 == 0)
            t.fileCheckFailed = true;
        if (i % 13 == 0)
            t.downloadedFileMissing = true;
        tasks.append(t);
    }
    return tasks;
}

} // namespace vx::bench
