#include "App/AppNotificationHub.h"

#include <QCoreApplication>

namespace vx {

AppNotificationHub& AppNotificationHub::shared()
{
    // Kept for the whole run, like the windows that listen to it.
    static AppNotificationHub* const hub = new AppNotificationHub(QCoreApplication::instance());
    return *hub;
}

AppNotificationHub::AppNotificationHub(QObject* parent)
    : QObject(parent)
{
}

void AppNotificationHub::post(const QString& name)
{
    Q_EMIT posted(name);
}

} // namespace vx
