/*
 * Turns the bridge's numeric move result into a typed outcome that carries a path only when the
 * files moved.
 */
#include "Features/Torrents/Model/TorrentStorageMoveResult.h"

namespace vx {

TorrentStorageMoveResult TorrentStorageMoveResult::fromBridgeCode(qint64 code, const QString& actualSavePath)
{
    switch (code) {
    case 1:
        return relocatedNeedsRecovery(actualSavePath);
    case 2:
        return completed(actualSavePath);
    default:
        // The reported path is dropped here.
        return notMoved();
    }
}

std::optional<QString> TorrentStorageMoveResult::actualSavePath() const
{
    if (kind_ == Kind::NotMoved)
        return std::nullopt;
    return path_;
}

} // namespace vx
