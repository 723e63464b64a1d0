#pragma once

#include <QString>

namespace vx {

// How well one rollback step undid an earlier step of a failed multi-owner
// operation (add, restore, remove), so a caller can tell a clean failure from
// one that left something behind.
enum class TorrentCompensationResult {
    NotRequired, // the earlier step had left nothing to undo
    Completed, // the earlier step was undone completely
    Failed, // the undo did not fully succeed, or something is known to be left changed
};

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
