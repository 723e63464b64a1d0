// The real application against task stores it must not or cannot open.
#include "Shared/Config/InfoBundle.h"
#include "Shared/Persistence/DatabaseCompatibility.h"

#include "StorageTestSupport.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vx;

namespace {

// Builds the child's environment from an empty one instead of copying the test runner's. HOME and
// the data root point into the sandbox, so the launched app works on the store the test prepared.
// Alerts are answered through a variable, as nobody is there to close them on the offscreen
// platform.
QProcessEnvironment launchEnvironment(const test::TestSandbox& sandbox)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), sandbox.path(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
    env.insert(QStringLiteral("VENDREL_TEST_ANSWER_ALERTS"), QStringLiteral("1"));
    return env;
}

using vx::test::logText;

// Writes the complete set of version and writer keys, so a case can pass or fail the check by
// changing a single one of them.
QVariantMap stamp(qint64 version, const DatabaseAppVersion& writer)
{
    return { { DatabaseMetadataKey::version, QVariant::fromValue<qint64>(version) },
        { DatabaseMetadataKey::lastWriterMarketingVersion, writer.marketingVersion },
        { DatabaseMetadataKey::lastWriterBuild, writer.build } };
}

} // namespace

// Starts the real executable once per store and checks the refusal from outside: exit code,
// standard error, log files and the bytes of the store.
TEST(DatabaseGateApp, RefusedStoresShowTheAlertExitWithOneAndStayUnchanged)
{
    // The writer stamps are derived from this version, so the cases hold for whatever version is
    // being built. They need the launched app to report the same one.
    const DatabaseAppVersion running = DatabaseAppVersion::current(InfoBundle::main());
    struct Case {
        const char* name;
        std::function<void(const QString& store)> make;
        QByteArray message;
        QByteArray logLine;
    };
    const Case cases[] = {
        { "stamped by a newer database version",
            [&](const QString& store) { test::writeStore(store, stamp(5, running)); },
            "Database version 5 is newer than supported version 4.", "Database compatibility check failed error=" },
        { "last opened by a newer version of the app",
            [&](const QString& store) {
                // A further component makes the writer newer than any running version: 1.9 becomes
                // 1.9.1, and the longer string wins. The database version stays at 4 so that the
                // writer check is the one to refuse.
                test::writeStore(store, stamp(4, { running.marketingVersion + QStringLiteral(".1"), running.build }));
            },
            "The database was last opened by app version", "Database compatibility check failed error=" },
        { "passes the check but cannot be opened",
            [&](const QString& store) {
                // The metadata alone is acceptable, so the gate lets this store through. The
                // changed user_version then makes the later opening fail, which is why this case
                // expects a different log line.
                test::writeStore(store, stamp(4, running));
                test::RawConnection raw(store);
                raw.exec(QStringLiteral("PRAGMA user_version = 99"));
            },
            "The database could not be opened.", "Failed to load Core Data stack error=" },
    };
    for (const Case& c : cases) {
        // A new sandbox for every case keeps the store and the logs of one run out of the next.
        test::TestSandbox sandbox;
        const QString store = sandbox.path(QStringLiteral("root/CoreData/VendrelStore.sqlite"));
        c.make(store);
        // Taken after the store is prepared and before the launch, so any difference at the end
        // comes from the app.
        const QByteArray before = test::fileDigest(store);

        QProcess app;
        app.setProcessEnvironment(launchEnvironment(sandbox));
        app.start(QStringLiteral(VX_APP_EXECUTABLE), QStringList {});
        ASSERT_TRUE(app.waitForStarted(10'000)) << c.name;
        // An alert left unanswered would keep the app running, and the case would fail here after
        // 30 seconds.
        ASSERT_TRUE(app.waitForFinished(30'000)) << c.name;
        const QByteArray errors = app.readAllStandardError();

        // Checked apart from the exit code, which has no meaning after a crash.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(app.exitCode(), 1) << c.name;
        EXPECT_TRUE(errors.contains("[TestSeam] alert answered: This version cannot open your database\n"))
            << c.name << errors.constData();
        EXPECT_TRUE(errors.contains(c.message)) << c.name;
        EXPECT_TRUE(logText(sandbox.path(QStringLiteral("root/Logs"))).contains(c.logLine)) << c.name;
        EXPECT_EQ(test::fileDigest(store), before) << c.name;
    }
}

TEST(DatabaseGateApp, ACompatibleStoreIsOpenedAndStamped)
{
    // No store is written beforehand, so the app has to create one and stamp it. The sandbox is
    // declared before the process and therefore outlives it, which keeps the folder in place while
    // the app may still use it.
    test::TestSandbox sandbox;
    QProcess app;
    app.setProcessEnvironment(launchEnvironment(sandbox));
    app.start(QStringLiteral(VX_APP_EXECUTABLE), QStringList {});
    ASSERT_TRUE(app.waitForStarted(10'000));
    // The app does not exit in this case, so the log is polled for up to 20 seconds instead of
    // waiting for the process to finish.
    const bool stamped = test::waitUntil(
        [&] {
            return logText(sandbox.path(QStringLiteral("root/Logs")))
                .contains("[Persistence][TorrentStore] Database metadata stamped version=4");
        },
        20s);
    EXPECT_TRUE(stamped) << app.readAllStandardError().constData();
    EXPECT_EQ(app.state(), QProcess::Running);
    // Just the owner may read and write the store; 0600 leaves no bits for group or others.
    EXPECT_EQ(test::permissionBits(sandbox.path(QStringLiteral("root/CoreData/VendrelStore.sqlite"))), 0600u);
    // Asks the app to quit first and kills it if it has not done so within 10 seconds, so no
    // process is left behind after the test.
    app.terminate();
    if (!app.waitForFinished(10'000)) {
        app.kill();
        app.waitForFinished(5'000);
    }
}
