#pragma once

// A notifier for benchmarks that build the task store: desktop notifications
// are not part of what they measure, and nothing should pop up while they run.

#include "Shared/Platform/Notifications/TorrentNotificationing.h"

namespace vx::bench {

class NoNotifications final : public TorrentNotificationing {
public:
    void notifyDownloadsCompleted(const QStringList&) override { }
    void notifyInsufficientDiskSpace(const QStringList&) override { }
};

} // namespace vx::bench
