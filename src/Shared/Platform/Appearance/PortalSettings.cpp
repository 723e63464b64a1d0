#include "Shared/Platform/Appearance/PortalSettings.h"

#include <QDBusArgument>
#include <QDBusVariant>

namespace vx::PortalSettings {

QVariant unwrappedValue(const QVariant& value)
{
    QVariant v = value;
    for (int depth = 0; depth < 3; ++depth) {
        if (v.userType() == qMetaTypeId<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            v.value<QDBusArgument>() >> inner;
            v = inner.variant();
            continue;
        }
        break;
    }
    return v;
}

bool subscribeToChanges(QDBusConnection connection, QObject* receiver, const char* slot)
{
    // QtDBus finds the slot's argument types by name, and QDBusVariant's name
    // is only known once something has registered it: without this the
    // subscription fails quietly unless another reader happened to run first.
    qRegisterMetaType<QDBusVariant>();
    return connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("SettingChanged"), receiver, slot);
}

} // namespace vx::PortalSettings
