#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"

#include <QDateTime>

#include <optional>

namespace vx {

// Short-lived interface facts laid over a task's view state: a file
// verification the user started, a missing file, an unreachable download
// folder, a replacement file list.
struct TorrentTaskPresentationOverlay {
    struct Verification {
        QDateTime startedAt;
        bool shouldPauseAfterCompletion = false;
        friend bool operator==(const Verification&, const Verification&) = default;
    };

    std::optional<Verification> verification;
    bool downloadedFileMissing = false;
    bool downloadLocationUnavailable = false;
    bool restoresCompletedStateForMissingFile = false;
    std::optional<TorrentImportFileEntries> filesOverride;

    friend bool operator==(const TorrentTaskPresentationOverlay&, const TorrentTaskPresentationOverlay&) = default;

    // The overlay that carries no facts; built once, shared.
    static const TorrentTaskPresentationOverlay& empty();
};

} // namespace vx
