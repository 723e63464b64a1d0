/*
 * Adds up the rates of a task list into one pair of totals, letting each task's state decide which
 * of its rates count.
 */
#include "Features/Torrents/Model/TorrentTransferTotals.h"

namespace vx {

TorrentTransferTotals TorrentTransferTotals::of(const TorrentTaskViewStates& tasks)
{
    TorrentTransferTotals totals;
    for (const TorrentTaskViewState& task : tasks) {
        switch (task.state) {
        case TorrentState::Downloading:
        case TorrentState::Unknown:
            // A negative rate counts as 0, so rates of 500 and -1 total 500, not 499.
            totals.downloadRate += qMax<qint64>(task.downloadRate, 0);
            totals.uploadRate += qMax<qint64>(task.uploadRate, 0);
            break;
        case TorrentState::Seeding:
            totals.uploadRate += qMax<qint64>(task.uploadRate, 0);
            break;
        case TorrentState::Checking:
        case TorrentState::Paused:
        case TorrentState::Completed:
            break;
        }
    }
    return totals;
}

} // namespace vx
