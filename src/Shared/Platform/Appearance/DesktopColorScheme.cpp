/*
 * Reads the desktop's light/dark preference over D-Bus, on request through read() and afterwards
 * through change signals. Both paths end in schemeFromPortalValue, so a reply and a signal are
 * decoded alike. watch() reports only later changes, so a caller that needs the current value must
 * also call read().
 */
#include "Shared/Platform/Appearance/DesktopColorScheme.h"

#include "Shared/Platform/Appearance/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace vx {

namespace {
    const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
    const QString kKey = QStringLiteral("color-scheme");
    constexpr int kReadTimeoutMs = 500;
} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
{
}

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::schemeFromPortalValue(const QVariant& value)
{
    const QVariant v = PortalSettings::unwrappedValue(value);
    bool ok = false;
    const uint number = v.toUInt(&ok);
    // None means the value was not a number, which callers can tell apart from NoPreference.
    if (!ok)
        return std::nullopt;
    switch (number) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        // 0 and unlisted numbers, such as 3, land here.
        return Scheme::NoPreference;
    }
}

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::read() const
{
    if (!connection_.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalSettings::serviceName, PortalSettings::objectPath, PortalSettings::interfaceName, QStringLiteral("Read"));
    call << kNamespace << kKey;
    // Holds up the calling thread for at most 500 ms; a time-out arrives as an error message and
    // so ends as none.
    const QDBusMessage reply = connection_.call(call, QDBus::Block, kReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return schemeFromPortalValue(reply.arguments().constFirst());
}

void DesktopColorScheme::watch()
{
    if (watching_ || !connection_.isConnected())
        return;
    // While this stays false a later watch() tries again; once true, repeated calls return early.
    watching_
        = PortalSettings::subscribeToChanges(connection_, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void DesktopColorScheme::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace != kNamespace || key != kKey)
        return;
    if (const auto scheme = schemeFromPortalValue(value.variant()))
        Q_EMIT schemeChanged(*scheme);
}

} // namespace vx
