#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QProcessEnvironment launchEnvironment(const vx::test::TestSandbox& sandbox)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), sandbox.path(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
    return env;
}

QByteArray logText(const QString& folder)
{
    QByteArray all;
    for (const QFileInfo& f : QDir(folder).entryInfoList({ QStringLiteral("*.log") }, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

// The application reads the runtime environment (a test data root here),
// configures logging into it and keeps running with its window open.
TEST(AppLaunch, StartsLogsIntoTheRuntimeEnvironmentAndKeepsRunning)
{
    vx::test::TestSandbox sandbox;
    QProcess app;
    app.setProcessEnvironment(launchEnvironment(sandbox));
    app.start(QStringLiteral(VX_APP_EXECUTABLE), QStringList {});
    ASSERT_TRUE(app.waitForStarted(10'000));

    const QString logs = sandbox.path(QStringLiteral("root/Logs"));
    const bool logged = vx::test::waitUntil([&] { return logText(logs).contains("] [INFO] [app] [main.cpp:"); }, 30s);
    EXPECT_TRUE(logged) << app.readAllStandardError().constData();
    EXPECT_TRUE(logText(logs).contains(" - [App] Application launching\n"));
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();

    // Nothing lands in the real home folders: the data root holds it all.
    EXPECT_FALSE(QDir(sandbox.path(QStringLiteral("home/.local/share"))).exists());

    app.terminate();
    if (!app.waitForFinished(10'000)) {
        app.kill();
        app.waitForFinished(5'000);
    }
}
