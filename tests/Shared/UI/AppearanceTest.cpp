#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Appearance/DesktopColorScheme.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include "support/TestSandbox.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QStyle>
#include <QThread>

using namespace vx;

namespace {

// The desktop portal's settings interface, answering from its own thread so
// that the blocking read of the appearance does not wait on the test's thread.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::atomic<uint> scheme { 1 };

public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != "org.freedesktop.appearance" || key != "color-scheme")
            return QDBusVariant(QVariant());
        // Read() answers a variant inside a variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(scheme))));
    }
};

} // namespace

TEST(AppearanceManager, ModesFromRawValues)
{
    test::LogCapture log;
    const struct {
        const char* raw;
        AppAppearanceMode mode;
        const char* logged;
    } cases[] = {
        { "dark", AppAppearanceMode::Dark, "dark" },
        { "light", AppAppearanceMode::Light, "light" },
        { "Dark", AppAppearanceMode::SystemTheme, "system_theme" },
        { "", AppAppearanceMode::SystemTheme, "system_theme" },
    };
    for (const auto& c : cases) {
        AppearanceManager::apply(QString::fromLatin1(c.raw));
        EXPECT_EQ(AppearanceManager::currentMode(), c.mode) << c.raw;
        EXPECT_TRUE(log.contains(QStringLiteral("[App] Applied appearance mode value=") + c.logged));
    }
    AppearanceManager::apply("dark");
    EXPECT_TRUE(AppearanceManager::isDark());
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(
        QApplication::palette().color(QPalette::Window), AppearanceManager::palette(true).color(QPalette::Window));
    EXPECT_EQ(assetColor(ColorResource::Background), colorValue(ColorResource::Background, true));
    AppearanceManager::apply("light");
    EXPECT_FALSE(AppearanceManager::isDark());
    EXPECT_EQ(assetColor(ColorResource::Background), colorValue(ColorResource::Background, false));
}

TEST(AppearanceManager, StoredChoiceAndItsAbsence)
{
    test::TestSandbox sandbox;
    UserDefaults defaults(sandbox.path("prefs.ini"));
    AppearanceManager::applyStoredPreference(defaults);
    EXPECT_EQ(AppearanceManager::currentMode(), AppAppearanceMode::SystemTheme);
    defaults.setValue(QString::fromLatin1(AppearanceManager::settingKey), "dark");
    AppearanceManager::applyStoredPreference(defaults);
    EXPECT_EQ(AppearanceManager::currentMode(), AppAppearanceMode::Dark);
}

TEST(AppearanceManager, SystemModeFollowsTheDesktopPortal)
{
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon could not be started";
    QThread portalThread;
    portalThread.start();
    FakePortal portal;
    portal.moveToThread(&portalThread);
    QDBusConnection portalConnection = bus.connect("vx-fake-portal");
    ASSERT_TRUE(
        portalConnection.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalConnection.registerService("org.freedesktop.portal.Desktop"));

    DesktopColorScheme scheme(bus.connect("vx-portal-client"));
    AppearanceManager::setDesktopColorScheme(&scheme);
    EXPECT_EQ(scheme.read(), DesktopColorScheme::Scheme::Dark);

    AppearanceManager::apply("light");
    AppearanceManager::apply("system_theme");
    EXPECT_TRUE(AppearanceManager::isDark());

    // The desktop switches to light: the portal announces it.
    QSignalSpy changed(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged);
    QDBusMessage signal = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(uint(2)));
    portalConnection.send(signal);
    ASSERT_TRUE(test::waitUntil([&] { return !AppearanceManager::isDark(); }));
    EXPECT_EQ(changed.count(), 1);

    // In a fixed mode the desktop's changes no longer count.
    AppearanceManager::apply("dark");
    signal = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(uint(2)));
    portalConnection.send(signal);
    test::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(AppearanceManager::isDark());

    AppearanceManager::setDesktopColorScheme(nullptr);
    portalConnection.unregisterObject("/org/freedesktop/portal/desktop");
    portalThread.quit();
    portalThread.wait();
}

TEST(DesktopColorScheme, PortalValues)
{
    using S = DesktopColorScheme::Scheme;
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(uint(0)), S::NoPreference);
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(uint(1)), S::Dark);
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(uint(2)), S::Light);
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(QVariant::fromValue(QDBusVariant(uint(1)))), S::Dark);
    EXPECT_FALSE(DesktopColorScheme::schemeFromPortalValue(QStringLiteral("dark")));
    // Without a bus there is nothing to read.
    EXPECT_FALSE(DesktopColorScheme(QDBusConnection(QStringLiteral("vx-nothing"))).read());
}

#include "AppearanceTest.moc"
