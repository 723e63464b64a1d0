#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vx {

// Why a playback session is stopped. Logged as the case name.
enum class TorrentPlaybackStopReason {
    Requested, // "requested": the player window, for no task, when the user stops playback
    Replaced, // "replaced": a new preparation supersedes the pending one or the session
    TaskRemoved, // "taskRemoved": the task is removed
    TaskUpdated, // "taskUpdated": a verification starts or an edited download is applied
    SessionStopped, // "sessionStopped": no caller passes it
    ApplicationTerminating, // "applicationTerminating": the application prepares to quit
    StorageUnavailable, // "storageUnavailable": the task's storage went away
    PlaybackFailed, // "playbackFailed": the player window, after playback failed
};

const std::array<TorrentPlaybackStopReason, 8>& allTorrentPlaybackStopReasons();
QString toString(TorrentPlaybackStopReason reason);
// Exactly one of the eight raw values (case-sensitive, whole string); anything else gives none.
std::optional<TorrentPlaybackStopReason> torrentPlaybackStopReasonFromString(const QString& raw);

} // namespace vx
