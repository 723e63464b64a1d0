#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vx {

// How a new task starts; stored as the raw strings "startNow", "addPaused", "scheduleDownload".
enum class TorrentImportStartMode { StartNow, AddPaused, ScheduleDownload };

const std::array<TorrentImportStartMode, 3>& allTorrentImportStartModes();
QString toString(TorrentImportStartMode mode);
std::optional<TorrentImportStartMode> torrentImportStartModeFromString(const QString& raw); // exact only

} // namespace vx
