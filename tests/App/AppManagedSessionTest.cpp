// The real application on a private X screen under openbox, inside a network
// namespace of its own, with no tray host (as on stock GNOME): closing the
// main window quits the normal way, Ctrl+Q quits while the user agreement
// sheet is up (from the sheet or the window it blocks), and the folder of a seeding task opened from its row starts the
// desktop's opener with nothing but the standard descriptors.

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/ManagedScreen.h"
#include "support/OpenerStandIn.h"
#include "support/SeededClipTask.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Launch = vx::test::LaunchedProgram;
using vx::test::logText;

// Set in the copy of this test that runs inside the network namespace.
constexpr const char* kInsideVariable = "VX_MANAGED_SESSION_IN_NETWORK_NAMESPACE";

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

// A private X server (displays from 1800, apart from the other suites that
// start the real binary) with openbox managing its windows: it closes a
// window the way a desktop does (Alt+F4 asks the client to close it).
struct ManagedScreen : vx::test::ManagedScreen {
    ManagedScreen()
        : vx::test::ManagedScreen(1800)
    {
    }
};

struct Session {
    ManagedScreen screen;
    vx::test::TestSandbox sandbox;
    QString logs = sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");

    int count(const QByteArray& text) const { return int(logText(logs).count(text)); }
    bool waitFor(const QByteArray& text, std::chrono::milliseconds timeout = 60s) const
    {
        return vx::test::waitUntil([&] { return count(text) > 0; }, timeout);
    }
    // Where `text` first stands in the log, -1 when nowhere.
    qsizetype position(const QByteArray& text) const { return logText(logs).indexOf(text); }
};

const QByteArray kNoTrayHost = " - [App] Menu bar status item has no tray host to show it\n";
const QByteArray kWillTerminate = " - [App] Application will terminate\n";

void closingTheMainWindowQuits()
{
    Session s;
    ASSERT_FALSE(s.screen.display.isEmpty());
    ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
    Launch app(QStringLiteral(VX_APP_EXECUTABLE), vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display));
    ASSERT_TRUE(s.waitFor(kNoTrayHost)) << app.errors().constData() << logText(s.logs).constData();
    // The task session starts after the window's first layout: its end is
    // then the store's final save.
    ASSERT_TRUE(s.waitFor(" Restored persisted torrents count=")) << logText(s.logs).constData();
    ASSERT_TRUE(s.waitFor(" - [App] Main window first exposed")) << logText(s.logs).constData();
    const QString window = s.screen.firstWindowOf(app.process.processId());
    ASSERT_FALSE(window.isEmpty());

    s.screen.activate(window);
    s.screen.key(QStringLiteral("alt+F4"));
    EXPECT_TRUE(app.endedWith(0, 60'000)) << "the process outlived its closed window\n"
                                          << app.errors().constData() << logText(s.logs).constData();
    const QByteArray log = logText(s.logs);
    const qsizetype closed = s.position(" - [App] Main window closed without a tray host; quitting\n");
    const qsizetype terminating = s.position(kWillTerminate);
    const qsizetype saved = s.position("Preparing fast application termination");
    ASSERT_GE(closed, 0) << log.constData();
    EXPECT_GT(terminating, closed) << log.constData();
    EXPECT_GT(saved, terminating) << "the store's final save did not run\n" << log.constData();
    EXPECT_EQ(log.count(kWillTerminate), 1);
}

// Ctrl+Q quits whichever of the two windows has the keyboard: the sheet, or
// the main window it blocks (which the sheet leaves without a menu bar of
// its own to answer).
void ctrlQQuitsWhileTheAgreementSheetIsUp()
{
    const std::pair<const char*, bool> cases[] = { { "the sheet", false }, { "the blocked main window", true } };
    for (const auto& [name, focusMainWindow] : cases) {
        SCOPED_TRACE(name);
        Session s;
        ASSERT_FALSE(s.screen.display.isEmpty());
        ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
        Launch app(QStringLiteral(VX_APP_EXECUTABLE),
            vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display, vx::test::SandboxStart::FirstStart));
        ASSERT_TRUE(s.waitFor(" - [App] Presenting user agreement sheet\n")) << app.errors().constData();
        QString sheet;
        ASSERT_TRUE(vx::test::waitUntil(
            [&] {
                sheet = s.screen.windowNamed(QStringLiteral("^User Agreement"));
                return !sheet.isEmpty();
            },
            30s));
        if (focusMainWindow) {
            const QString mainWindow
                = s.screen.windowNamed(u'^' + QRegularExpression::escape(vx::AppBrand::displayName()) + u'$');
            ASSERT_FALSE(mainWindow.isEmpty());
            s.screen.focus(mainWindow);
        } else {
            s.screen.activate(sheet);
        }
        s.screen.key(QStringLiteral("ctrl+q"));
        EXPECT_TRUE(app.endedWith(0, 60'000)) << "Ctrl+Q did not quit\n"
                                              << app.errors().constData() << logText(s.logs).constData();
        EXPECT_EQ(s.count(kWillTerminate), 1);
        // The quit answered nothing: the sheet comes again next time.
        QSettings stored(vx::test::sandboxedSettingsPath(s.sandbox), QSettings::IniFormat);
        EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAccepted")));
        EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAcceptanceRecord")));
    }
}

void anOpenedFolderGetsOnlyTheStandardDescriptors()
{
    Session s;
    ASSERT_FALSE(s.screen.display.isEmpty());
    ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display);
    vx::test::OpenerStandIn opener(s.sandbox.path(QStringLiteral("opener")));
    opener.addTo(env);

    // Two seconds of video: its row offers the play control the test finds the row by.
    vx::test::SeededClipTask clip(s.sandbox, {}, 32 * 1024);
    ASSERT_TRUE(clip.failure().isEmpty()) << clip.failure().constData();
    const QString downloads = s.sandbox.path(QStringLiteral("home/Downloads"));

    Launch app(QStringLiteral(VX_APP_EXECUTABLE), env);
    const qint64 pid = app.process.processId();
    ASSERT_TRUE(s.waitFor(kNoTrayHost)) << app.errors().constData();
    const QString mainWindow = s.screen.firstWindowOf(pid);
    ASSERT_FALSE(mainWindow.isEmpty());
    ASSERT_TRUE(clip.addTo(s.screen, QStringLiteral(VX_APP_EXECUTABLE), env, downloads, s.logs));

    // The task now seeds; its row, double-clicked, opens its folder.
    s.screen.activate(mainWindow);
    std::optional<QRect> control;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            control = vx::test::playControlIn(s.screen.shoot(QStringLiteral("app-managed-list.png"), mainWindow));
            return control.has_value();
        },
        60s))
        << "no row with a play control";
    // A point on the row well left of its controls.
    s.screen.doubleClickIn(mainWindow, QPoint(control->left() - 120, control->center().y()));
    ASSERT_TRUE(opener.waitForRun(30s)) << "the row's folder was never opened\n" << logText(s.logs).constData();
    EXPECT_EQ(QUrl(opener.argument()).toLocalFile(), downloads);
    EXPECT_EQ(opener.descriptors(), (QList<int> { 0, 1, 2 })) << opener.listing().toStdString();

    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(app.endedWith(0, 30'000)) << app.errors().constData();
}

void inNetworkNamespace(const char* testName, const std::function<void()>& scenario, QStringList tools = {})
{
    vx::test::runInNetworkNamespace(kInsideVariable,
        QStringList {
            QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("openbox"), QStringLiteral("xprop") }
            + tools,
        QString::fromLatin1(testName), 400'000, scenario);
}

} // namespace

TEST(AppManagedSession, ClosingTheMainWindowWithoutATrayHostQuits)
{
    inNetworkNamespace("AppManagedSession.ClosingTheMainWindowWithoutATrayHostQuits", closingTheMainWindowQuits);
}

TEST(AppManagedSession, CtrlQQuitsWhileTheAgreementSheetIsUp)
{
    inNetworkNamespace("AppManagedSession.CtrlQQuitsWhileTheAgreementSheetIsUp", ctrlQQuitsWhileTheAgreementSheetIsUp);
}

TEST(AppManagedSession, AnOpenedFolderGetsOnlyTheStandardDescriptors)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    inNetworkNamespace("AppManagedSession.AnOpenedFolderGetsOnlyTheStandardDescriptors",
        anOpenedFolderGetsOnlyTheStandardDescriptors, { QStringLiteral("import") });
}
