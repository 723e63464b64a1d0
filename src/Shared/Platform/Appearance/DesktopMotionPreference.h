#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

namespace vx {

// The desktop's Reduce Motion choice, from the XDG desktop portal's setting
// "org.gnome.desktop.interface" / "enable-animations" (false: reduce motion).
// Desktops without the portal or the key count as motion allowed.
class DesktopMotionPreference : public QObject {
    Q_OBJECT
public:
    explicit DesktopMotionPreference(QDBusConnection connection, QObject* parent = nullptr);

    bool reduceMotion() const { return reduceMotion_; }
    // Asks the portal without blocking and listens for its changes;
    // reduceMotionChanged() reports the answer when it differs.
    void start();

    // The portal's value (a boolean, possibly wrapped in variants) as "reduce
    // motion"; none when it is not a boolean.
    static std::optional<bool> reduceMotionFromPortalValue(const QVariant& value);

Q_SIGNALS:
    void reduceMotionChanged(bool reduceMotion);

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void setReduceMotion(bool reduceMotion);

    QDBusConnection connection_;
    bool reduceMotion_ = false;
    bool started_ = false;
};

} // namespace vx
