#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"

#include <optional>

namespace vx {

// Stores or clears a task's own stop-seeding ratio; the refresh's seeding
// rule acts on it. Main thread only; keeps no state between calls.
class SetStopSeedingRatioUseCase final {
public:
    explicit SetStopSeedingRatioUseCase(TorrentTaskRepository& repository);

    // A ratio above 0 is stored; none, 0, a negative value or NaN clears it.
    // Returns what it meant to store, also when storing failed.
    std::optional<double> run(const TorrentTaskID& id, std::optional<double> ratio);

private:
    TorrentTaskRepository& repository_;
};

} // namespace vx
