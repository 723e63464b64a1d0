#pragma once

#include "Features/Torrents/Model/JsonCoding.h"

#include <QString>

#include <array>
#include <optional>

namespace vx {

// Why a task is held paused. Stored (task repository, JSON) as the case name.
enum class TorrentPauseReason {
    Manual, // "manual": the user paused it
    Scheduled, // "scheduled": it waits for its scheduled start date
    DiskSpaceLow, // "diskSpaceLow": the disk-space policy paused it
    DownloadLocationUnavailable, // "downloadLocationUnavailable": its folder cannot be reached
    StopAll, // "stopAll": the user stopped all tasks
    RatioLimit, // "ratioLimit": it reached its stop-seeding share ratio
    SeedAfterDownloadDisabled, // "seedAfterDownloadDisabled": finished while seeding after download is off
};

const std::array<TorrentPauseReason, 7>& allTorrentPauseReasons();
QString toString(TorrentPauseReason reason);
// Exactly one of the seven raw values (case-sensitive, whole string); anything else gives none.
std::optional<TorrentPauseReason> torrentPauseReasonFromString(const QString& raw);

// JSON form: the raw string. An unknown string fails with DataCorrupted.
QJsonValue toJsonValue(TorrentPauseReason reason);
std::optional<TorrentPauseReason> decodeTorrentPauseReason(
    const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});

} // namespace vx
