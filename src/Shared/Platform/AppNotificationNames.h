#pragma once

#include <QString>

namespace vx::AppNotificationNames {

// Names of the application's in-process notifications. The main window listens
// for all three; only the command center posts (the command queue change).
inline QString addTorrent()
{
    return QStringLiteral("com.vendrel-macos.addTorrent");
}
inline QString addMagnet()
{
    return QStringLiteral("com.vendrel-macos.addMagnet");
}
inline QString appCommandQueueDidChange()
{
    return QStringLiteral("com.vendrel-macos.appCommandQueueDidChange");
}

} // namespace vx::AppNotificationNames
