/*
 * Converts start modes to their stored strings and back through one table, so both directions
 * share the same spelling.
 */
#include "Features/Torrents/Model/TorrentImportStartMode.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

namespace {
    using M = TorrentImportStartMode;
    // Changing a string here leaves values stored earlier without a match; a new mode needs a row
    // here and an entry below.
    constexpr model::RawTable<M, 3> rawValues { {
        { M::StartNow, "startNow" },
        { M::AddPaused, "addPaused" },
        { M::ScheduleDownload, "scheduleDownload" },
    } };
} // namespace

const std::array<TorrentImportStartMode, 3>& allTorrentImportStartModes()
{
    static const std::array<M, 3> all { M::StartNow, M::AddPaused, M::ScheduleDownload };
    return all;
}

QString toString(TorrentImportStartMode mode)
{
    return model::rawOf(rawValues, mode);
}

std::optional<TorrentImportStartMode> torrentImportStartModeFromString(const QString& raw)
{
    return model::fromRaw(rawValues, raw);
}

} // namespace vx
