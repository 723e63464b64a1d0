/*
 * Checks how an appearance mode is chosen, stored and taken over from the desktop, and which
 * colours result on screen. The AppearanceManager is shared by the whole process, so a mode
 * applied in one test is still in force when the next begins; the tests that use it therefore
 * apply the mode they need before asserting on it. The portal test runs a fake settings service on
 * a private bus, lets a client read it, and then sends the change signal by hand. The scroll bar
 * test paints a real widget and compares its pixels with the colour tables.
 */
#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Appearance/DesktopColorScheme.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include "support/TestSandbox.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>

#include <cmath>

using namespace vx;

namespace {

// The desktop portal's settings interface, answering from its own thread so
// that the blocking read of the appearance does not wait on the test's thread.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Read() loads this on the portal's thread while the object itself belongs to the test, hence
    // the atomic. The initial 1 is the value that schemeFromPortalValue() turns into Dark.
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
    // Raw values are matched with regard to case: "Dark" with a capital is not recognised and
    // falls back to SystemTheme. The log line carries the name of the mode that was chosen, not
    // the raw text.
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
    // The application style is a proxy wrapped around Fusion. The assertion ends the test here if
    // the cast fails, before baseStyle() would be called on a null pointer.
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");
    EXPECT_EQ(
        QApplication::palette().color(QPalette::Window), AppearanceManager::palette(true).color(QPalette::Window));
    // assetColor() takes no appearance and answers for the mode in force, while colorValue() is
    // told which one to use. Comparing them after each apply() shows that the lookup follows the
    // switch.
    EXPECT_EQ(assetColor(ColorResource::Background), colorValue(ColorResource::Background, true));
    AppearanceManager::apply("light");
    EXPECT_FALSE(AppearanceManager::isDark());
    EXPECT_EQ(assetColor(ColorResource::Background), colorValue(ColorResource::Background, false));
}

TEST(AppearanceManager, StoredChoiceAndItsAbsence)
{
    test::TestSandbox sandbox;
    UserDefaults defaults(sandbox.path("prefs.ini"));
    // Nothing has been stored in the sandbox's settings file yet, so the absent key has to give
    // SystemTheme, whatever mode an earlier test left behind.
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
    // Calls arriving from the bus run in the thread the object belongs to, so it is moved before
    // it is registered. Left on this thread, it could not answer while read() blocks here.
    portal.moveToThread(&portalThread);
    QDBusConnection portalConnection = bus.connect("vx-fake-portal");
    ASSERT_TRUE(
        portalConnection.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalConnection.registerService("org.freedesktop.portal.Desktop"));

    // Made only after the fake owns the portal's name, so that the read below finds a service to
    // answer it.
    DesktopColorScheme scheme(bus.connect("vx-portal-client"));
    AppearanceManager::setDesktopColorScheme(&scheme);
    EXPECT_EQ(scheme.read(), DesktopColorScheme::Scheme::Dark);

    // Going through light first makes the next check meaningful: a dark mode left over from before
    // would otherwise satisfy isDark() without the portal being asked.
    AppearanceManager::apply("light");
    AppearanceManager::apply("system_theme");
    EXPECT_TRUE(AppearanceManager::isDark());

    // The desktop switches to light: the portal announces it.
    QSignalSpy changed(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged);
    // The signal carries the namespace, the key and the value wrapped in a variant; 2 stands for
    // light. The fake's own scheme stays at 1, so a fresh Read() would still answer dark: the new
    // value has to come from the signal itself.
    QDBusMessage signal = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(uint(2)));
    portalConnection.send(signal);
    // Delivery needs the event loop, so the change is waited for. The spy was created after the
    // two apply() calls above and counts this change alone.
    ASSERT_TRUE(test::waitUntil([&] { return !AppearanceManager::isDark(); }));
    EXPECT_EQ(changed.count(), 1);

    // In a fixed mode the desktop's changes no longer count.
    AppearanceManager::apply("dark");
    signal = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(uint(2)));
    portalConnection.send(signal);
    // There is no event to wait for when nothing should happen, so the loop runs for 200 ms to let
    // the signal arrive before the mode is checked.
    test::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(AppearanceManager::isDark());

    // The manager was given the address of a local object, so it has to let go of it before the
    // scheme is destroyed at the end of the test.
    AppearanceManager::setDesktopColorScheme(nullptr);
    // The object leaves the bus before its thread stops. The wait is required as well: destroying
    // a QThread that is still running aborts the program.
    portalConnection.unregisterObject("/org/freedesktop/portal/desktop");
    portalThread.quit();
    portalThread.wait();
}

namespace {

// WCAG's contrast ratio of two opaque colours (1 for equal ones, 21 for black on white).
double contrast(QColor a, QColor b)
{
    // Each channel is made linear before weighting. The weights add up to 1, so white has
    // luminance 1 and black 0.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The added 0.05 keeps the divisor above zero and sets the upper end of the scale: white
    // against black gives 1.05 / 0.05 = 21.
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

} // namespace

// Fusion drew the handle and its track from the button colour a few percent
// apart (white on white, dark grey on dark grey): the handle must stand out
// from its track in both appearances, and darken or brighten while dragged.
TEST(AppearanceManager, ScrollBarHandleStandsOutInBothAppearances)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppearanceManager::apply(dark ? "dark" : "light");
        QScrollBar bar(Qt::Vertical);
        // With a range of 300 and a page of 100 the handle takes about 100 / (300 + 100), a
        // quarter of the groove. At value 0 it sits at the top, which leaves the lower part of the
        // track free to sample.
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        // QScrollBar::initStyleOption() is protected, so the option is filled by hand. It has to
        // repeat the bar's real values, or the rectangles would not match what the bar paints.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        option.sliderPosition = bar.value();
        option.sliderValue = bar.value();
        option.subControls = QStyle::SC_All;
        const QRect handle
            = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove
            = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        ASSERT_FALSE(handle.isEmpty());
        const QPoint onHandle = handle.center();
        // Four pixels above the groove's lower end, far from the handle at the top; the assertion
        // below confirms that the two sample points do not fall on the same part.
        const QPoint onTrack(groove.center().x(), groove.bottom() - 4);
        ASSERT_FALSE(handle.contains(onTrack));

        const QImage still = bar.grab().toImage();
        const QColor handleColour = still.pixelColor(onHandle);
        const QColor trackColour = still.pixelColor(onTrack);
        EXPECT_EQ(handleColour, colorValue(ColorResource::Gray40, dark));
        EXPECT_EQ(trackColour, AppearanceManager::palette(dark).color(QPalette::Window));
        EXPECT_GE(contrast(handleColour, trackColour), 1.8)
            << handleColour.name().toStdString() << " on " << trackColour.name().toStdString();

        // The picture is taken while the button is still down, as the pressed colour, Gray50
        // instead of Gray40, shows only then.
        QTest::mousePress(&bar, Qt::LeftButton, {}, onHandle);
        EXPECT_EQ(bar.grab().toImage().pixelColor(onHandle), colorValue(ColorResource::Gray50, dark));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, onHandle);
    }
    AppearanceManager::apply("light");
}

TEST(DesktopColorScheme, PortalValues)
{
    using S = DesktopColorScheme::Scheme;
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(uint(0)), S::NoPreference);
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(uint(1)), S::Dark);
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(uint(2)), S::Light);
    // The value may also come nested in a further variant, the form in which the portal's Read()
    // delivers it.
    EXPECT_EQ(DesktopColorScheme::schemeFromPortalValue(QVariant::fromValue(QDBusVariant(uint(1)))), S::Dark);
    // A value of the wrong type yields no scheme at all, which is different from the valid answer
    // NoPreference.
    EXPECT_FALSE(DesktopColorScheme::schemeFromPortalValue(QStringLiteral("dark")));
    // Without a bus there is nothing to read.
    EXPECT_FALSE(DesktopColorScheme(QDBusConnection(QStringLiteral("vx-nothing"))).read());
}

#include "AppearanceTest.moc"
