/*
 * Converts playback stop reasons to and from text through one table used for both directions, with
 * no JSON form. The list of all cases is a second, hand-kept copy, so a new reason has to be
 * entered in both.
 */
#include "Features/Torrents/Model/TorrentPlaybackStopReason.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

namespace {
    using R = TorrentPlaybackStopReason;
    constexpr model::RawTable<R, 8> rawValues { {
        { R::Requested, "requested" },
        { R::Replaced, "replaced" },
        { R::TaskRemoved, "taskRemoved" },
        { R::TaskUpdated, "taskUpdated" },
        { R::SessionStopped, "sessionStopped" },
        { R::ApplicationTerminating, "applicationTerminating" },
        { R::StorageUnavailable, "storageUnavailable" },
        { R::PlaybackFailed, "playbackFailed" },
    } };
} // namespace

const std::array<TorrentPlaybackStopReason, 8>& allTorrentPlaybackStopReasons()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::array<TorrentPlaybackStopReason, 8> all { R::Requested, R::Replaced, R::TaskRemoved,
        R::TaskUpdated, R::SessionStopped, R::ApplicationTerminating, R::StorageUnavailable, R::PlaybackFailed };
    return all;
}

QString toString(TorrentPlaybackStopReason reason)
{
    return model::rawOf(rawValues, reason);
}

std::optional<TorrentPlaybackStopReason> torrentPlaybackStopReasonFromString(const QString& raw)
{
    return model::fromRaw(rawValues, raw);
}

} // namespace vx
