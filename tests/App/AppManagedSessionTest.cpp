// The real application on a private X screen under openbox, inside a network
// namespace of its own, with no tray host (as on stock GNOME): closing the
// main window quits the normal way, and Ctrl+Q quits from the user agreement
// sheet.

#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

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
struct ManagedScreen : vx::test::VirtualScreen {
    ManagedScreen()
        : VirtualScreen(1800)
    {
        if (display.isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        // Another try when it gives up at once (seen now and then on a busy machine).
        for (int attempt = 0; attempt < 3 && !managed; ++attempt) {
            manager.emplace(QStandardPaths::findExecutable(QStringLiteral("openbox")), env,
                QStringList { QStringLiteral("--sm-disable") });
            vx::test::waitUntil(
                [&] {
                    managed = run(xprop, { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                                  .contains("window id");
                    return managed || manager->process.state() == QProcess::NotRunning;
                },
                40s);
            if (!managed)
                failures += manager->errors() + manager->process.readAllStandardOutput() + "status "
                    + QByteArray::number(manager->process.exitCode()) + '\n';
        }
    }

    void key(const QString& keys) { xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys }); }
    void activate(const QString& window)
    {
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    }
    // The first visible window whose title matches `pattern`, empty if none.
    QString windowNamed(const QString& pattern)
    {
        return QString::fromLatin1(
            xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern })
                .split('\n')
                .value(0)
                .trimmed());
    }
    // The first visible window of `pid`, once there is one.
    QString firstWindowOf(qint64 pid)
    {
        QString found;
        vx::test::waitUntil(
            [&] {
                found = windowsOf(pid).value(0);
                return !found.isEmpty();
            },
            30s);
        return found;
    }
    std::optional<Launch> manager;
    bool managed = false;
    QByteArray failures; // what openbox said when it gave up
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

void ctrlQQuitsFromTheAgreementSheet()
{
    Session s;
    ASSERT_FALSE(s.screen.display.isEmpty());
    ASSERT_TRUE(s.screen.managed) << "openbox did not take the screen: " << s.screen.failures.constData();
    Launch app(QStringLiteral(VX_APP_EXECUTABLE),
        vx::test::sandboxedUserEnvironment(s.sandbox, s.screen.display, vx::test::SandboxStart::FirstStart));
    ASSERT_TRUE(s.waitFor(" - [App] Presenting user agreement sheet\n")) << app.errors().constData();
    QString sheet;
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            sheet = s.screen.windowNamed(QStringLiteral("^User Agreement$"));
            return !sheet.isEmpty();
        },
        30s));
    s.screen.activate(sheet);
    s.screen.key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app.endedWith(0, 60'000)) << "Ctrl+Q on the sheet did not quit\n"
                                          << app.errors().constData() << logText(s.logs).constData();
    EXPECT_EQ(s.count(kWillTerminate), 1);
    // The quit answered nothing: the sheet comes again next time.
    QSettings stored(vx::test::sandboxedSettingsPath(s.sandbox), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAccepted")));
    EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAcceptanceRecord")));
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

TEST(AppManagedSession, CtrlQQuitsFromTheAgreementSheet)
{
    inNetworkNamespace("AppManagedSession.CtrlQQuitsFromTheAgreementSheet", ctrlQQuitsFromTheAgreementSheet);
}
