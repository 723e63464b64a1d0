#pragma once

#include <QDBusConnection>
#include <QVariant>

#include <optional>

namespace vx {

// Whether the desktop asks for less motion. Qt 6.4 has no setting for it; the
// XDG desktop portal exposes the desktop's "enable-animations" switch
// ("org.gnome.desktop.interface"), read the way the colour scheme is read.
// Without a portal or the key: none (animations stay on).
class DesktopReducedMotion {
public:
    explicit DesktopReducedMotion(QDBusConnection connection);

    // Asks the portal (blocking, with a short time-out).
    std::optional<bool> prefersReducedMotion() const;
    // The portal's value of "enable-animations" (a plain or variant-wrapped Boolean) as "reduce motion".
    static std::optional<bool> reducedMotionFromPortalValue(const QVariant& value);

private:
    QDBusConnection connection_;
};

} // namespace vx
