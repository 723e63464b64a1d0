#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

namespace vx {

// The desktop's light/dark preference, from the XDG desktop portal's setting
// "org.freedesktop.appearance" / "color-scheme" (0 no preference, 1 dark,
// 2 light). Qt 6.4 offers no colour-scheme API of its own.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { NoPreference, Dark, Light };

    explicit DesktopColorScheme(QDBusConnection connection, QObject* parent = nullptr);

    // Asks the portal (blocking, with a short time-out); none without a portal.
    std::optional<Scheme> read() const;
    // Starts listening for the portal's SettingChanged signal.
    void watch();
    // The portal's value (a plain, or variant-wrapped, unsigned number) as a scheme.
    static std::optional<Scheme> schemeFromPortalValue(const QVariant& value);

Q_SIGNALS:
    void schemeChanged(vx::DesktopColorScheme::Scheme scheme);

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection connection_;
    bool watching_ = false;
};

} // namespace vx
