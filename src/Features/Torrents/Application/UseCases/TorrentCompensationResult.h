#pragma once

#include <QString>

namespace vx {

// How one undo step of a failed multi-owner operation went: nothing to undo,
// undone completely, or attempted and not (fully) undone.
enum class TorrentCompensationResult { NotRequired, Completed, Failed };

// "notRequired", "completed", "failed" for log lines.
inline QString toString(TorrentCompensationResult result)
{
    switch (result) {
    case TorrentCompensationResult::NotRequired:
        return QStringLiteral("notRequired");
    case TorrentCompensationResult::Completed:
        return QStringLiteral("completed");
    case TorrentCompensationResult::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace vx
