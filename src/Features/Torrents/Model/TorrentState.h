#pragma once

#include "Features/Torrents/Model/JsonCoding.h"

#include <QString>

#include <array>
#include <optional>

namespace vx {

// The displayed state of a task, derived only by TorrentStateReducer. The raw
// value is also the display title's translation key and the analytics value of
// "task_state".
enum class TorrentState {
    Downloading, // "Downloading": not finished, not paused, progress below 1
    Checking, // "Checking": the engine checks the files, or a user verification runs
    Seeding, // "Seeding": finished and not paused
    Paused, // "Paused": not finished and paused
    Completed, // "Completed": finished and paused
    Unknown, // "Unknown": not finished, not paused, yet progress reached 1
};

const std::array<TorrentState, 6>& allTorrentStates();
QString toString(TorrentState state);
std::optional<TorrentState> torrentStateFromString(const QString& raw); // exact raw values only

// The title in the application's language: the raw value looked up in the
// "Localizable" translation context.
QString localizedTitle(TorrentState state);

// Whether a verification of the downloaded files may start. Without
// `includesFinished`: downloading and paused; with it also seeding and
// completed. Never while checking or unknown.
bool allowsFileVerification(TorrentState state, bool includesFinished);

// JSON form: the raw string. An unknown string fails with DataCorrupted.
QJsonValue toJsonValue(TorrentState state);
std::optional<TorrentState> decodeTorrentState(
    const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});

} // namespace vx
