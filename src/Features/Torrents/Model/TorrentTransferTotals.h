#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

namespace vx {

// What the engine transfers now over all tasks: the rates the statistics
// button and the tray menu show.
//
// The engine's rate of a task is a running average that takes about a minute
// to fall to 0 once the bytes stop. A finished task receives nothing, so its
// download rate is that average's tail and does not count; a paused or
// checking task already has no rates.
struct TorrentTransferTotals {
    qint64 downloadRate = 0; // bytes per second
    qint64 uploadRate = 0; // bytes per second

    static TorrentTransferTotals of(const TorrentTaskViewStates& tasks);

    friend bool operator==(const TorrentTransferTotals&, const TorrentTransferTotals&) = default;
};

} // namespace vx
