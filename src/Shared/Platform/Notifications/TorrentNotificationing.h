#pragma once

#include <QStringList>

namespace vx {

// User notifications about tasks, as the task use cases ask for them.
class TorrentNotificationing {
public:
    virtual ~TorrentNotificationing() = default;
    virtual void notifyDownloadsCompleted(const QStringList& taskNames) = 0;
    virtual void notifyInsufficientDiskSpace(const QStringList& taskNames) = 0;
};

} // namespace vx
