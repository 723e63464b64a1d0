#pragma once

#include "Features/Torrents/Model/TorrentSecurityScanValues.h"
#include "Features/Torrents/Model/TorrentState.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vx {

// A finished scan waiting to be shown to the user.
struct TorrentSecurityScanOutcome {
    // Who asked for the scan; the raw values go to logs and analytics.
    enum class Source { Automatic, Manual };

    QUuid id; // new for every outcome
    QString infoHash; // normalized
    TorrentSecurityRiskLevel level = TorrentSecurityRiskLevel::Unknown;
    Source source = Source::Automatic;

    friend bool operator==(const TorrentSecurityScanOutcome&, const TorrentSecurityScanOutcome&) = default;
};

QString toString(TorrentSecurityScanOutcome::Source source); // "automatic", "manual"

// The task facts sent with scan analytics.
struct TorrentSecurityScanTaskContext {
    TorrentState taskState = TorrentState::Unknown;
    qint64 fileCount = 0;

    friend bool operator==(const TorrentSecurityScanTaskContext&, const TorrentSecurityScanTaskContext&) = default;
};

} // namespace vx
