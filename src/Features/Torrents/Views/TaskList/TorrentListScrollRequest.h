#pragma once

#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QUuid>

namespace vx {

// Asks the task list to bring one row into view. Every request carries a
// fresh token, so asking for the same task again scrolls again.
struct TorrentListScrollRequest {
    TorrentTaskID id;
    QUuid token = QUuid::createUuid();

    friend bool operator==(const TorrentListScrollRequest&, const TorrentListScrollRequest&) = default;
};

} // namespace vx
