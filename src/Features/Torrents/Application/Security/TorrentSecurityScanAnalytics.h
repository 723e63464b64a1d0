#pragma once

#include "Features/Torrents/Model/TorrentState.h"

#include <QString>

#include <memory>

namespace vx {

class TorrentAnalyticsTracking;

// The two scan events, as the coordinator reports them. Fire and forget; main
// thread only. The application's implementation forwards to the task
// analytics adapter (forwardingTo below); tests record the calls.
class TorrentSecurityScanAnalytics {
public:
    virtual ~TorrentSecurityScanAnalytics() = default;

    // "security_scan_started": `source` "automatic" or "manual"; the task's state
    // (Unknown when the task is not known) and its number of files (0 then).
    virtual void trackSecurityScanStarted(const QString& source, TorrentState taskState, qint64 fileCount) = 0;
    // "security_scan_completed": `result` the risk level's raw value, the
    // scan's whole seconds and the number of files.
    virtual void trackSecurityScanCompleted(const QString& result, qint64 durationSeconds, qint64 fileCount) = 0;

    static std::shared_ptr<TorrentSecurityScanAnalytics> forwardingTo(
        std::shared_ptr<TorrentAnalyticsTracking> tracking);
};

} // namespace vx
