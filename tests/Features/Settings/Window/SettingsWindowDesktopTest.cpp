// The real application on a private X screen (a normal start in a sandboxed
// home): File > Settings... by its shortcut opens the settings window, titled
// in the chosen language, and the Legal card's button opens the licences
// window. With VX_SETTINGS_SCREENSHOTS naming a folder, pictures of the
// settings window (light, dark, German) are left there to be looked at.

#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// The X screen (displays from 1400, apart from the other suites).
struct SettingsScreen : vx::test::VirtualScreen {
    SettingsScreen()
        : VirtualScreen(1400)
    {
    }

    // The first visible window whose name is exactly `name`; empty after the time-out.
    QString windowNamed(const QString& name)
    {
        QString found;
        vx::test::waitUntil(
            [&] {
                found = QString::fromLatin1(xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--name"), u'^' + name + u'$' })
                                                .split('\n')
                                                .value(0)
                                                .trimmed());
                return !found.isEmpty();
            },
            20s);
        return found;
    }
};

struct Look {
    const char* name;
    const char* appearance; // "settingsAppearanceMode"
    const char* language; // "settingsLanguagePreference"
    const char* settingsTitle;
};

void openSettingsAndLicences(const Look& look)
{
    SettingsScreen screen;
    if (screen.display.isEmpty())
        GTEST_SKIP() << "Xvfb is not available";
    vx::test::TestSandbox sandbox;
    const QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox, screen.display);

    // The standard settings store of a normal run, added to before the start.
    const QString settingsFolder = sandbox.makeDir(QStringLiteral("home/.config/") + identifier());
    QFile settings(settingsFolder + u'/' + identifier() + QStringLiteral(".ini"));
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write(QByteArray("\n[General]\nsettingsAppearanceMode=") + look.appearance
        + "\nsettingsLanguagePreference=" + look.language + "\n");
    settings.close();

    vx::test::LaunchedProgram app(QStringLiteral(VX_APP_EXECUTABLE), env);
    const QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return vx::test::logText(logs).contains(" - [App] Main window first exposed"); }, 30s))
        << app.errors().constData();
    QStringList windows;
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return !(windows = screen.windowsOf(app.process.processId())).isEmpty(); }, 20s));

    // Ctrl+, on the main window.
    screen.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first() });
    screen.xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+comma") });
    const QString settingsWindow = screen.windowNamed(QString::fromUtf8(look.settingsTitle));
    ASSERT_FALSE(settingsWindow.isEmpty()) << vx::test::logText(logs).right(2000).constData();
    const QByteArray geometry = screen.xdotool({ QStringLiteral("getwindowgeometry"), settingsWindow });
    EXPECT_TRUE(geometry.contains("Geometry: 640x700")) << geometry.constData();

    const QString pictures = qEnvironmentVariable("VX_SETTINGS_SCREENSHOTS");
    if (!pictures.isEmpty()) {
        vx::test::spinEventLoop(500ms);
        screen.run(QStringLiteral("import"),
            { QStringLiteral("-window"), settingsWindow,
                pictures + QStringLiteral("/settings-") + QString::fromLatin1(look.name) + QStringLiteral(".png") });
    }

    // The Legal card is the last: scrolled to the end, its button sits at the
    // bottom right of the window.
    screen.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), settingsWindow, QStringLiteral("320"),
        QStringLiteral("350") });
    for (int i = 0; i < 20; ++i)
        screen.xdotool({ QStringLiteral("click"), QStringLiteral("5") });
    vx::test::spinEventLoop(300ms);
    if (!pictures.isEmpty()) {
        screen.run(QStringLiteral("import"),
            { QStringLiteral("-window"), settingsWindow,
                pictures + QStringLiteral("/settings-") + QString::fromLatin1(look.name)
                    + QStringLiteral("-end.png") });
    }
    screen.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), settingsWindow, QStringLiteral("515"),
        QStringLiteral("638"), QStringLiteral("click"), QStringLiteral("1") });
    // The licences window's title follows the system's language (English here).
    EXPECT_FALSE(screen.windowNamed(QStringLiteral("Open Source Licenses")).isEmpty())
        << vx::test::logText(logs).right(2000).constData();
}

TEST(SettingsWindowDesktop, SettingsAndLicencesOpenFromTheRealApplication)
{
    const Look looks[] = {
        { "light", "light", "english", "Settings" },
        { "dark", "dark", "english", "Settings" },
        { "german", "light", "de", "Einstellungen" },
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        openSettingsAndLicences(look);
    }
}

} // namespace
