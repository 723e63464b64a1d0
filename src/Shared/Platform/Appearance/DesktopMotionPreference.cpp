/*
 * Tracks whether the desktop wants reduced motion, as the inverse of its enable-animations
 * setting. start() subscribes to changes and requests the current value without blocking; the
 * reply and later signals both go through reduceMotionFromPortalValue into setReduceMotion, which
 * emits only when the value differs.
 */
#include "Shared/Platform/Appearance/DesktopMotionPreference.h"

#include "Shared/Platform/Appearance/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vx {

namespace {
    const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
    const QString kKey = QStringLiteral("enable-animations");
} // namespace

DesktopMotionPreference::DesktopMotionPreference(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
{
}

std::optional<bool> DesktopMotionPreference::reduceMotionFromPortalValue(const QVariant& value)
{
    const QVariant v = PortalSettings::unwrappedValue(value);
    // toBool() would also convert numbers and strings, so a uint 0 would pass for reduced motion;
    // only a real bool counts.
    if (v.userType() != QMetaType::Bool)
        return std::nullopt;
    return !v.toBool();
}

void DesktopMotionPreference::start()
{
    if (started_ || !connection_.isConnected())
        return;
    started_ = true;
    // Subscribing before the read means a change made while the request is under way still arrives
    // as a signal.
    PortalSettings::subscribeToChanges(connection_, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalSettings::serviceName, PortalSettings::objectPath, PortalSettings::interfaceName, QStringLiteral("Read"));
    call << kNamespace << kKey;
    // As a child of this object the watcher dies with it, so the callback cannot outlive `this`.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 500), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // Deferred, because the watcher is still emitting the signal; placed first so that the
        // early return frees it too.
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        if (const auto reduce = reduceMotionFromPortalValue(reply.arguments().constFirst()))
            setReduceMotion(*reduce);
    });
}

void DesktopMotionPreference::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace != kNamespace || key != kKey)
        return;
    if (const auto reduce = reduceMotionFromPortalValue(value.variant()))
        setReduceMotion(*reduce);
}

void DesktopMotionPreference::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion_ == reduceMotion)
        return;
    reduceMotion_ = reduceMotion;
    Q_EMIT reduceMotionChanged(reduceMotion);
}

} // namespace vx
