#pragma once

#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vx {

// The texts of the task-info window for one task.
struct TorrentTaskInfo {
    QString id;
    QString name;
    TorrentState state = TorrentState::Downloading;
    QString savePath; // "Not available" (localized) when blank
    QString totalSizeText; // "-" when below 1 byte
    QString startDateText; // "yyyy/MM/dd", fixed POSIX locale, local time
    QString downloadedText;
    QString downloadSpeedText;
    QString uploadedText;
    QString uploadSpeedText;
    QString seedsText;
    QString peersText;
    QString remainingTimeText; // "" when there is none
    QString elapsedTimeText;
    std::optional<QString> magnetLink;

    friend bool operator==(const TorrentTaskInfo&, const TorrentTaskInfo&) = default;

    // Built from the task's view state with the clock read once by the caller.
    static TorrentTaskInfo fromViewState(const TorrentTaskViewState& task, const QDateTime& now);

    // The task's own magnet link when it came from one (trimmed); else one made
    // of the info-hash (a 64-digit version-2 hash as "urn:btmh:1220") and, unless the name is empty or "Loading...", the name
    // percent-encoded with only unreserved characters left as they are, so that
    // "&", "=", "+" or "?" in a name cannot add parameters. None without a hash.
    static std::optional<QString> magnetLinkFor(const TorrentTaskViewState& task);
};

} // namespace vx
