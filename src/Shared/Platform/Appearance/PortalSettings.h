#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

class QObject;

namespace vx::PortalSettings {

// The XDG desktop portal's settings interface, which the desktop readers
// (colour scheme, motion) ask with Read() and follow through SettingChanged.
inline const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString interfaceName = QStringLiteral("org.freedesktop.portal.Settings");

// The value itself: Read() wraps it in one more variant than ReadOne() and
// SettingChanged do, and a reply may carry a variant still to be demarshalled.
QVariant unwrappedValue(const QVariant& value);

// Connects `slot` of `receiver`, taking (QString nameSpace, QString key,
// QDBusVariant value), to the portal's SettingChanged; false when it could not.
bool subscribeToChanges(QDBusConnection connection, QObject* receiver, const char* slot);

} // namespace vx::PortalSettings
