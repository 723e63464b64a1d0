#pragma once

#include "Features/Torrents/Application/UseCases/TorrentStatusRefreshValues.h"

namespace vx {

// One status refresh the store was asked for. Requests that arrive while a
// refresh, a checkpoint or a task mutation runs collapse into one pending
// request through merged(), which never makes a request smaller.
struct TorrentStatusRefreshRequest {
    TorrentStatusRefreshScope scope = TorrentStatusRefreshScope::Live;
    bool allowsStateReconciliation = true;
    bool schedulesCheckpoint = false;

    friend bool operator==(const TorrentStatusRefreshRequest&, const TorrentStatusRefreshRequest&) = default;

    TorrentStatusRefreshRequest merged(const TorrentStatusRefreshRequest& other) const
    {
        const bool maintenance
            = scope == TorrentStatusRefreshScope::Maintenance || other.scope == TorrentStatusRefreshScope::Maintenance;
        return {
            maintenance ? TorrentStatusRefreshScope::Maintenance : TorrentStatusRefreshScope::Live,
            allowsStateReconciliation || other.allowsStateReconciliation,
            schedulesCheckpoint || other.schedulesCheckpoint,
        };
    }
};

} // namespace vx
