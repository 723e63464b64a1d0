// The real binary in a sandboxed normal run (offscreen): the sheet comes at a
// first start and again after a quit that left it unanswered, and never once
// the agreement was accepted.

#include "Shared/Config/InfoBundle.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"

#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

const QByteArray kPresenting = " - [App] Presenting user agreement sheet\n";
const QByteArray kStatusItem = " - [App] Menu bar status item configured\n";

QString logFolder(const vx::test::TestSandbox& sandbox)
{
    return sandbox.path(QStringLiteral("home/.cache/")) + vx::InfoBundle::main().bundleIdentifier().value_or(QString())
        + QStringLiteral("/Logs");
}

int countInLogs(const vx::test::TestSandbox& sandbox, const QByteArray& text)
{
    return int(vx::test::logText(logFolder(sandbox)).count(text));
}

// Starts the application, waits until it has shown its main window's
// status item (and the sheet when `sheet`), then ends it with SIGTERM.
void runOnce(const vx::test::TestSandbox& sandbox, vx::test::SandboxStart start, int presentedBefore, bool sheet)
{
    vx::test::LaunchedProgram app(
        QStringLiteral(VX_APP_EXECUTABLE), vx::test::sandboxedUserEnvironment(sandbox, {}, start));
    const int statusItemsBefore = countInLogs(sandbox, kStatusItem);
    ASSERT_TRUE(vx::test::waitUntil([&] { return countInLogs(sandbox, kStatusItem) > statusItemsBefore; }, 60s))
        << app.errors().constData();
    if (sheet) {
        EXPECT_TRUE(vx::test::waitUntil([&] { return countInLogs(sandbox, kPresenting) == presentedBefore + 1; }, 30s));
    } else {
        vx::test::spinEventLoop(1500ms);
        EXPECT_EQ(countInLogs(sandbox, kPresenting), presentedBefore);
    }
    ::kill(pid_t(app.process.processId()), SIGTERM);
    EXPECT_TRUE(app.endedWith(0, 20'000)) << app.errors().constData();
}

} // namespace

TEST(UserAgreementApp, TheSheetComesAtEveryStartUntilAccepted)
{
    vx::test::TestSandbox sandbox;
    runOnce(sandbox, vx::test::SandboxStart::FirstStart, 0, true);
    // The quit recorded nothing: it comes again.
    QSettings stored(vx::test::sandboxedSettingsPath(sandbox), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAccepted")));
    EXPECT_FALSE(stored.contains(QStringLiteral("userAgreementAcceptanceRecord")));
    runOnce(sandbox, vx::test::SandboxStart::FirstStart, 1, true);

    // Accepted (the sandbox stores the flag as the sheet would): no sheet.
    runOnce(sandbox, vx::test::SandboxStart::AgreementAccepted, 2, false);
}
