#pragma once

namespace vx {

// Why a playback session is stopped.
enum class TorrentPlaybackStopReason {
    Requested,
    Replaced,
    TaskRemoved,
    TaskUpdated,
    SessionStopped,
    ApplicationTerminating,
    StorageUnavailable,
    PlaybackFailed,
};

} // namespace vx
