/*
 * Asks the XDG desktop portal over D-Bus whether animations are enabled and hands the reply's
 * first argument to a static parser. The parser strips variant wrappers, accepts nothing but a
 * real Boolean and inverts it. Each failure on the way ends as nullopt, so a caller can tell "no
 * answer" from "animations on". Nothing is cached: every query blocks the calling thread again
 * until a reply or the time-out.
 */
#include "App/MainViewMotion.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace vx {
namespace {
    const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
    const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
    const QString kKey = QStringLiteral("enable-animations");
    constexpr int kReadTimeoutMs = 500;
} // namespace

DesktopReducedMotion::DesktopReducedMotion(QDBusConnection connection)
    : connection_(std::move(connection))
{
}

std::optional<bool> DesktopReducedMotion::reducedMotionFromPortalValue(const QVariant& value)
{
    QVariant v = value;
    // Read() wraps the value in one more variant than ReadOne() does.
    for (int depth = 0; depth < 3; ++depth) {
        if (v.userType() == qMetaTypeId<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        // A nested variant can still be in its marshalled D-Bus form, which has to be streamed out
        // before its content can be seen.
        if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            v.value<QDBusArgument>() >> inner;
            v = inner.variant();
            continue;
        }
        break;
    }
    // The type is checked first because toBool() would also convert numbers and strings.
    if (v.userType() != QMetaType::Bool)
        return std::nullopt;
    return !v.toBool();
}

std::optional<bool> DesktopReducedMotion::prefersReducedMotion() const
{
    if (!connection_.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    const QDBusMessage reply = connection_.call(call, QDBus::Block, kReadTimeoutMs);
    // A time-out also comes back as an error message, so it ends here too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reducedMotionFromPortalValue(reply.arguments().constFirst());
}

} // namespace vx
