#include "Shared/Platform/Appearance/DesktopMotionPreference.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vx {

namespace {
    const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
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
    QVariant v = value;
    // Read() wraps the value in one more variant than ReadOne() does.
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
    if (v.userType() != QMetaType::Bool)
        return std::nullopt;
    return !v.toBool();
}

void DesktopMotionPreference::start()
{
    if (started_ || !connection_.isConnected())
        return;
    started_ = true;
    // QtDBus finds the slot's argument types by name, and QDBusVariant's name
    // is only known once something has registered it: without this the
    // subscription fails quietly unless another reader happened to run first.
    qRegisterMetaType<QDBusVariant>();
    connection_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 500), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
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
