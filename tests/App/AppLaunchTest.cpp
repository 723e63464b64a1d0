#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Persistence/DatabaseCompatibility.h"
#include "StorageTestSupport.h"
#include "support/AppSandbox.h"
#include "support/TestSandbox.h"
#include "support/VirtualScreen.h"

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

QProcessEnvironment launchEnvironment(const vx::test::TestSandbox& sandbox)
{
    QProcessEnvironment env = vx::test::sandboxedUserEnvironment(sandbox);
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
    return env;
}

using vx::test::logText;

// Without network when the system lets us make a namespace of our own: the
// application then cannot reach anything but itself.
QStringList isolatedCommand(const QStringList& arguments)
{
    static const bool canUnshare = [] {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return false;
        QProcess probe;
        probe.start(unshare, { QStringLiteral("-n"), QStringLiteral("true") });
        return probe.waitForFinished(5'000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    const QStringList command = QStringList { QStringLiteral(VX_APP_EXECUTABLE) } + arguments;
    return canUnshare ? QStringList { QStringLiteral("unshare"), QStringLiteral("-n") } + command : command;
}

// One run of the application, killed if a test leaves it running.
struct AppRun {
    QProcess process;

    AppRun(const vx::test::TestSandbox& sandbox, const QStringList& arguments = {})
        : AppRun(launchEnvironment(sandbox), arguments)
    {
    }
    AppRun(const QProcessEnvironment& environment, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment);
        const QStringList command = isolatedCommand(arguments);
        process.start(command.first(), command.mid(1)); // unshare execs the application: same process
    }
    ~AppRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5'000);
        }
    }
    bool endedWith(int status, int timeoutMs = 20'000)
    {
        // waitForFinished() is false for a process that has already ended.
        const bool finished = process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == status;
    }
    QByteArray errors() { return process.readAllStandardError(); }
};

QString logsOf(const vx::test::TestSandbox& sandbox)
{
    return sandbox.path(QStringLiteral("root/Logs"));
}

int countInLogs(const vx::test::TestSandbox& sandbox, const QByteArray& text)
{
    return int(logText(logsOf(sandbox)).count(text));
}

bool waitForLaunches(const vx::test::TestSandbox& sandbox, int count)
{
    return vx::test::waitUntil([&] { return countInLogs(sandbox, " - [App] Application launching\n") >= count; }, 30s);
}

// Launching finished: the termination signals are handled from here on (a
// signal before that ends the process the default way).
bool waitForFinishedLaunch(const vx::test::TestSandbox& sandbox)
{
    return vx::test::waitUntil(
        [&] { return countInLogs(sandbox, " - [App] Skipped external startup services in test environment\n") >= 1; },
        30s);
}

const QByteArray kMagnet
    = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=a%20b&tr=udp://127.0.0.1:1/x";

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
    const bool logged
        = vx::test::waitUntil([&] { return logText(logs).contains("] [INFO] [app] [VendrelApp.cpp:"); }, 30s);
    EXPECT_TRUE(logged) << app.readAllStandardError().constData();
    EXPECT_TRUE(logText(logs).contains(" - [App] Application launching\n"));
    // The service configuration is framed by the updater's environment and feed and its readiness.
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return logText(logs).contains(" - [App] AppcastUpdater updater initialized\n"); }, 30s));
    const QByteArray text = logText(logs);
    const QByteArray feed
        = vx::InfoBundle::main().string(QStringLiteral("VXUpdateFeedURL")).value_or(QString()).toUtf8();
    const qsizetype environment
        = text.indexOf(QByteArray(" - [App] AppcastUpdater update environment=production feedURL=" + feed + '\n'));
    const qsizetype completed = text.indexOf(" - [App] Application service configuration completed\n");
    const qsizetype initialized = text.indexOf(" - [App] AppcastUpdater updater initialized\n");
    EXPECT_NE(environment, -1) << text.constData();
    EXPECT_LT(environment, completed);
    EXPECT_LT(completed, initialized);
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();

    // Nothing lands in the real home folders: the data root holds it all.
    EXPECT_FALSE(QDir(sandbox.path(QStringLiteral("home/.local/share"))).exists());

    app.terminate();
    if (!app.waitForFinished(10'000)) {
        app.kill();
        app.waitForFinished(5'000);
    }
}

// A second launch hands its link to the running instance and ends with status 0
// before it logs anything; the first receives exactly that link. A launch with
// no link is the reopen.
TEST(AppSingleInstance, SecondLaunchForwardsItsLinkToTheRunningInstance)
{
    vx::test::TestSandbox sandbox;
    AppRun first(sandbox);
    ASSERT_TRUE(waitForLaunches(sandbox, 1)) << first.errors().constData();

    // The running instance's settings survive the second launch.
    const QString suite = sandbox.path(QStringLiteral("root/Preferences/com.vendrel.client-macOS.tests.root.ini"));
    QSettings(suite, QSettings::IniFormat).setValue(QStringLiteral("probe"), 7);

    AppRun second(sandbox, { QString::fromLatin1(kMagnet) });
    EXPECT_TRUE(second.endedWith(0)) << second.errors().constData();
    // The link arrives once, logged as its summary: a tracker URL can carry a passkey.
    const QByteArray delivered = " - [App] Forwarded launch source=external_open targets=[\""
        + vx::magnetLinkLogSummary(QString::fromLatin1(kMagnet)).toUtf8() + "\"]\n";
    EXPECT_TRUE(vx::test::waitUntil([&] { return countInLogs(sandbox, delivered) == 1; }, 10s))
        << logText(logsOf(sandbox)).constData();
    EXPECT_EQ(countInLogs(sandbox, "udp://127.0.0.1:1/x"), 0);

    AppRun reopen(sandbox);
    EXPECT_TRUE(reopen.endedWith(0)) << reopen.errors().constData();
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return countInLogs(sandbox, " - [App] Forwarded launch source=reopen targets=[]\n") == 1; }, 10s));

    EXPECT_EQ(countInLogs(sandbox, "[App] Forwarded launch "), 2);
    EXPECT_EQ(QSettings(suite, QSettings::IniFormat).value(QStringLiteral("probe")).toInt(), 7);
    EXPECT_EQ(countInLogs(sandbox, " - [App] Application launching\n"), 1);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// The socket of a killed instance answers nobody; the next launch replaces it
// and becomes the instance that later launches forward to.
TEST(AppSingleInstance, KilledInstanceDoesNotBlockTheNextLaunch)
{
    vx::test::TestSandbox sandbox;
    {
        AppRun killed(sandbox);
        ASSERT_TRUE(waitForLaunches(sandbox, 1)) << killed.errors().constData();
        ::kill(pid_t(killed.process.processId()), SIGKILL);
        ASSERT_TRUE(killed.process.waitForFinished(10'000));
    }
    const QString folder
        = sandbox.path(QStringLiteral("run/")) + vx::InfoBundle::main().bundleIdentifier().value_or(QString());
    ASSERT_EQ(QDir(folder).entryList({ QStringLiteral("instance-*.sock") }, QDir::System).size(), 1);

    AppRun next(sandbox);
    ASSERT_TRUE(waitForLaunches(sandbox, 2)) << next.errors().constData();
    EXPECT_EQ(next.process.state(), QProcess::Running);

    AppRun forwarding(sandbox, { QString::fromLatin1(kMagnet) });
    EXPECT_TRUE(forwarding.endedWith(0)) << forwarding.errors().constData();
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return countInLogs(sandbox, "[App] Forwarded launch source=external_open") == 1; }, 10s));
}

TEST(AppSingleInstance, TwoLaunchesAtOnceLeaveOneInstance)
{
    vx::test::TestSandbox sandbox;
    AppRun a(sandbox);
    AppRun b(sandbox);
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return a.process.state() == QProcess::NotRunning || b.process.state() == QProcess::NotRunning; }, 30s));
    AppRun& ended = a.process.state() == QProcess::NotRunning ? a : b;
    AppRun& running = &ended == &a ? b : a;
    EXPECT_TRUE(ended.endedWith(0)) << ended.errors().constData();
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return countInLogs(sandbox, " - [App] Forwarded launch source=reopen targets=[]\n") == 1; }, 10s));
    EXPECT_EQ(running.process.state(), QProcess::Running) << running.errors().constData();
    EXPECT_EQ(countInLogs(sandbox, " - [App] Application launching\n"), 1);
}

// A runtime folder deeper than a socket address can name: the instance
// listens in a short folder named by that folder's hash in the temporary
// folder, says so in its log, and later launches forward to it there.
TEST(AppSingleInstance, ARuntimeFolderTooDeepForASocketFallsBackToAShortOne)
{
    vx::test::TestSandbox sandbox;
    QProcessEnvironment env = launchEnvironment(sandbox);
    QString runtime = sandbox.makeDir(QStringLiteral("run"));
    while (runtime.size() < 140)
        runtime += QStringLiteral("/deeper-runtime-folder");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString temporary = sandbox.makeDir(QStringLiteral("t"));
    env.insert(QStringLiteral("TMPDIR"), temporary);

    AppRun first(env, {});
    ASSERT_TRUE(waitForLaunches(sandbox, 1)) << first.errors().constData();
    EXPECT_EQ(first.process.state(), QProcess::Running) << first.errors().constData();
    const QStringList folders = QDir(temporary).entryList({ QStringLiteral("vx-*") }, QDir::Dirs);
    ASSERT_EQ(folders.size(), 1);
    const QString folder = temporary + QLatin1Char('/') + folders.first();
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("instance-*.sock") }, QDir::System).size(), 1);
    EXPECT_EQ(countInLogs(sandbox, " - [App] Single instance: the socket path under " + runtime.toUtf8()), 1);

    AppRun second(env, { QString::fromLatin1(kMagnet) });
    EXPECT_TRUE(second.endedWith(0)) << second.errors().constData();
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return countInLogs(sandbox, "[App] Forwarded launch source=external_open") == 1; }, 10s));
    EXPECT_EQ(countInLogs(sandbox, " - [App] Application launching\n"), 1);

    // A temporary folder that is too deep as well leaves /tmp; the instance
    // still starts, and a normal end removes its socket there.
    vx::test::TestSandbox other;
    QProcessEnvironment deep = launchEnvironment(other);
    deep.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    deep.insert(QStringLiteral("TMPDIR"), runtime);
    AppRun alone(deep, {});
    ASSERT_TRUE(waitForFinishedLaunch(other)) << alone.errors().constData();
    const QByteArray logs = logText(logsOf(other));
    const qsizetype using_ = logs.indexOf("; using /tmp/vx-");
    ASSERT_GE(using_, 0) << logs.constData();
    const QString shortFolder = QString::fromUtf8(logs.mid(using_ + 8, logs.indexOf('\n', using_) - using_ - 8));
    EXPECT_EQ(QDir(shortFolder).entryList({ QStringLiteral("instance-*.sock") }, QDir::System).size(), 1);
    ::kill(pid_t(alone.process.processId()), SIGTERM);
    EXPECT_TRUE(alone.endedWith(0, 10'000)) << alone.errors().constData();
    EXPECT_TRUE(QDir(shortFolder).entryList({ QStringLiteral("instance-*.sock") }, QDir::System).isEmpty());
    QDir(shortFolder).removeRecursively();
}

// A socket folder someone else chose (a link) or owns is refused before
// anything is logged or opened, with status 1.
TEST(AppSingleInstance, RefusesAnInstanceFolderThatIsALinkOrNotOurs)
{
    const QString identifier = vx::InfoBundle::main().bundleIdentifier().value_or(QString());
    for (const bool link : { true, false }) {
        vx::test::TestSandbox sandbox;
        const QString folder = sandbox.makeDir(QStringLiteral("run")) + QLatin1Char('/') + identifier;
        if (link) {
            ASSERT_TRUE(QFile::link(sandbox.makeDir(QStringLiteral("elsewhere")), folder));
        } else {
            if (::getuid() != 0)
                continue; // giving a folder to another user needs root
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        AppRun app(sandbox);
        EXPECT_TRUE(app.endedWith(1)) << link;
        EXPECT_TRUE(app.errors().contains(link ? "symbolic link" : "another user")) << link;
        EXPECT_FALSE(QDir(logsOf(sandbox)).exists()) << "logging started before the instance was settled";
    }
}

// Every termination signal goes through the one termination hook and ends the
// process with status 0.
TEST(AppTermination, SignalsEndTheProcessThroughTheTerminationHook)
{
    const std::pair<int, QByteArray> cases[] = { { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" }, { SIGHUP, "SIGHUP" } };
    for (const auto& [signal, name] : cases) {
        SCOPED_TRACE(name.constData());
        vx::test::TestSandbox sandbox;
        AppRun app(sandbox);
        ASSERT_TRUE(waitForFinishedLaunch(sandbox)) << app.errors().constData();
        ::kill(pid_t(app.process.processId()), signal);
        EXPECT_TRUE(app.endedWith(0, 10'000)) << app.errors().constData();
        EXPECT_EQ(countInLogs(sandbox, " - [App] Termination requested by signal=" + name + "\n"), 1);
        EXPECT_EQ(countInLogs(sandbox, " - [App] Application will terminate\n"), 1);
        // A normal end takes its socket along.
        const QString folder
            = sandbox.path(QStringLiteral("run/")) + vx::InfoBundle::main().bundleIdentifier().value_or(QString());
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_TRUE(QDir(folder).entryList({ QStringLiteral("instance-*.sock") }, QDir::System).isEmpty());
    }
}

namespace {

// A run without a test data root: data under the sandbox's XDG folders, the
// full start-up and termination sequences, external services off; on the X
// screen `display` when one is given, else offscreen.
QProcessEnvironment normalEnvironment(const vx::test::TestSandbox& sandbox, const QString& display = {})
{
    QProcessEnvironment env = launchEnvironment(sandbox);
    env.remove(QStringLiteral("VENDREL_TEST_DATA_ROOT"));
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    return env;
}

QString identifier()
{
    return vx::InfoBundle::main().bundleIdentifier().value_or(QString());
}

QString normalLogs(const vx::test::TestSandbox& sandbox)
{
    return sandbox.path(QStringLiteral("home/.cache/")) + identifier() + QStringLiteral("/Logs");
}

struct NormalRun : AppRun {
    explicit NormalRun(
        const vx::test::TestSandbox& sandbox, const QStringList& arguments = {}, const QString& display = {})
        : AppRun(normalEnvironment(sandbox, display), arguments)
    {
    }
};

int countInNormalLogs(const vx::test::TestSandbox& sandbox, const QByteArray& text)
{
    return int(logText(normalLogs(sandbox)).count(text));
}

// The smallest valid single-file torrent: one piece of `content`.
QByteArray torrentFile(const QByteArray& content)
{
    const QByteArray pieces = QCryptographicHash::hash(content, QCryptographicHash::Sha1);
    QByteArray info = "d6:lengthi" + QByteArray::number(content.size())
        + "e4:name8:data.bin12:piece lengthi16384e6:pieces" + QByteArray::number(pieces.size()) + ":" + pieces + "e";
    return "d4:info" + info + "e";
}

} // namespace

// A quit by signal in a normal run goes through the whole termination sequence
// once and leaves with status 0; the same data opens again afterwards.
TEST(AppTermination, ANormalRunEndsThroughTheWholeSequence)
{
    const std::pair<int, QByteArray> cases[] = { { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" } };
    for (const auto& [signal, name] : cases) {
        SCOPED_TRACE(name.constData());
        vx::test::TestSandbox sandbox;
        {
            NormalRun app(sandbox);
            ASSERT_TRUE(vx::test::waitUntil(
                [&] { return countInNormalLogs(sandbox, " - [App] Menu bar status item configured\n") == 1; }, 30s))
                << app.process.readAllStandardError().constData();
            ::kill(pid_t(app.process.processId()), signal);
            ASSERT_TRUE(app.process.waitForFinished(10'000));
            EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.process.exitCode(), 0);
        }
        EXPECT_EQ(countInNormalLogs(sandbox, " - [App] Application will terminate\n"), 1);
        // The steps after the store's part ran: the store did not hold the quit up.
        EXPECT_EQ(countInNormalLogs(sandbox, "[App] Memory monitor stopped"), 1);
        EXPECT_EQ(countInNormalLogs(sandbox, "did not finish within deadline"), 0);
        // A build run from its folder named itself to the desktop.
        EXPECT_TRUE(QFile::exists(sandbox.path(QStringLiteral("home/.local/share/applications/")) + identifier()
            + QStringLiteral(".desktop")));

        NormalRun again(sandbox);
        EXPECT_TRUE(vx::test::waitUntil(
            [&] { return countInNormalLogs(sandbox, " - [App] Application launching\n") == 2; }, 30s));
        EXPECT_EQ(again.process.state(), QProcess::Running);
    }
}

// The launch option adds one ".torrent" file on its own, only in its allowed
// form: an absolute path, any case of the extension, external services off.
TEST(AppIsolatedImport, HonouredOnlyInItsAllowedForm)
{
    const QString option = QStringLiteral("--vendrel-import-torrent");
    struct Case {
        const char* name;
        std::function<QStringList(const vx::test::TestSandbox&)> arguments;
        int scheduled;
        int missing;
    };
    const auto existing = [](const vx::test::TestSandbox& s) {
        return s.writeFile(QStringLiteral("in/Seeded.TORRENT"), torrentFile(QByteArray(1000, 'x')));
    };
    const Case cases[] = {
        { "absolute path in capitals",
            [&](const auto& s) {
                return QStringList { option, existing(s) };
            },
            1, 0 },
        { "missing file",
            [&](const auto& s) {
                return QStringList { option, s.path(QStringLiteral("in/gone.torrent")) };
            },
            0, 1 },
        { "relative path",
            [&](const auto& s) {
                existing(s);
                return QStringList { option, QStringLiteral("in/Seeded.TORRENT") };
            },
            0, 0 },
        { "option last", [&](const auto&) { return QStringList { option }; }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vx::test::TestSandbox sandbox;
        NormalRun app(sandbox, c.arguments(sandbox));
        ASSERT_TRUE(vx::test::waitUntil(
            [&] { return countInNormalLogs(sandbox, " - [App] Menu bar status item configured\n") == 1; }, 30s))
            << app.process.readAllStandardError().constData();
        // What is logged comes soon after the status item, later on a slow
        // (sanitizer) build; what must not come gets the same short while.
        vx::test::waitUntil(
            [&] {
                return countInNormalLogs(sandbox, " - [App] Scheduling isolated torrent import\n") == c.scheduled
                    && countInNormalLogs(
                           sandbox, " - [App] Isolated torrent import skipped because the file does not exist\n")
                    == c.missing;
            },
            c.scheduled || c.missing ? 30s : 300ms);
        vx::test::spinEventLoop(300ms);
        EXPECT_EQ(countInNormalLogs(sandbox, " - [App] Scheduling isolated torrent import\n"), c.scheduled);
        EXPECT_EQ(
            countInNormalLogs(sandbox, " - [App] Isolated torrent import skipped because the file does not exist\n"),
            c.missing);
        if (c.scheduled) {
            // The add itself is the store's; either outcome is logged once.
            EXPECT_TRUE(vx::test::waitUntil(
                [&] {
                    return countInNormalLogs(sandbox, "[AddTorrent][Store] Isolated torrent import added task")
                        + countInNormalLogs(sandbox, "[AddTorrent][Store] Isolated torrent import failed reason=")
                        == 1;
                },
                30s))
                << logText(normalLogs(sandbox)).constData();
        }
        // Never also opened as a file.
        EXPECT_EQ(countInNormalLogs(sandbox, "Opened files dropped"), 0);
    }
}

// A store written by a newer version: the alert shows once although both the
// window and the delegate ask for it, the store is never opened, status 1.
TEST(AppLaunch, ANewerStoreShowsOneAlertAndEndsWithStatusOne)
{
    vx::test::TestSandbox sandbox;
    const QString store = sandbox.path(QStringLiteral("root/CoreData/VendrelStore.sqlite"));
    vx::test::writeStore(store,
        { { vx::DatabaseMetadataKey::version, QVariant::fromValue<qint64>(5) },
            { vx::DatabaseMetadataKey::lastWriterMarketingVersion, QStringLiteral("1.0.0") },
            { vx::DatabaseMetadataKey::lastWriterBuild, QStringLiteral("1") } });
    const QByteArray before = vx::test::fileDigest(store);

    QProcess app;
    QProcessEnvironment env = launchEnvironment(sandbox);
    env.insert(QStringLiteral("VENDREL_TEST_ANSWER_ALERTS"), QStringLiteral("1"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VX_APP_EXECUTABLE), QStringList {});
    ASSERT_TRUE(app.waitForFinished(30'000));
    const QByteArray errors = app.readAllStandardError();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_EQ(errors.count("[TestSeam] alert answered: This version cannot open your database\n"), 1)
        << errors.constData();
    EXPECT_TRUE(errors.contains("Database version 5 is newer than supported version 4.")) << errors.constData();
    EXPECT_EQ(vx::test::fileDigest(store), before);
    EXPECT_EQ(countInLogs(sandbox, "Database metadata stamped"), 0);
}

namespace {

using vx::test::VirtualScreen;

} // namespace

// On a real X screen the main window comes up titled with the display name at
// its default size; the screen is saved next to the test for a look.
TEST(AppLaunch, TheMainWindowComesUpOnAnXScreen)
{
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    VirtualScreen screen;
    if (screen.display.isEmpty() || xwininfo.isEmpty())
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    vx::test::TestSandbox sandbox;
    NormalRun run(sandbox, {}, screen.display);
    QProcess& app = run.process;

    const QByteArray title = "\"" + vx::AppBrand::displayName().toUtf8() + "\": (\"vendrel\"";
    QByteArray tree;
    EXPECT_TRUE(vx::test::waitUntil(
        [&] {
            tree = screen.run(xwininfo, { QStringLiteral("-root"), QStringLiteral("-tree") });
            return tree.contains(title);
        },
        30s))
        << tree.constData() << app.readAllStandardError().constData();
    const QByteArray line = tree.mid(tree.indexOf(title), 200);
    EXPECT_TRUE(line.left(line.indexOf('\n')).contains(" 1000x700+")) << line.constData();

    const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/app-main-window.png");
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (!import.isEmpty()) {
        // Mapped comes before painted: shoot until the window's area is drawn.
        const bool painted = vx::test::waitUntil(
            [&] {
                QFile::remove(shot);
                screen.run(import, { QStringLiteral("-window"), QStringLiteral("root"), shot });
                const QImage image(shot);
                return !image.isNull() && image.pixelColor(500, 350) != QColor(Qt::black);
            },
            20s);
        EXPECT_TRUE(painted) << qPrintable(shot);
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(10'000));
    EXPECT_EQ(app.exitCode(), 0);
}

// The desktop entry's "New Task" action run while the application runs: the
// running instance queues the add-torrent command for its main window.
TEST(AppSingleInstance, NewTaskActionReachesTheRunningInstance)
{
    vx::test::TestSandbox sandbox;
    AppRun first(sandbox);
    ASSERT_TRUE(waitForLaunches(sandbox, 1)) << first.errors().constData();
    AppRun action(sandbox, { QStringLiteral("--new-task") });
    EXPECT_TRUE(action.endedWith(0)) << action.errors().constData();
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return countInLogs(sandbox, " - [App] App command queued command=add_torrent\n") == 1; }, 10s))
        << logText(logsOf(sandbox)).constData();
    EXPECT_EQ(countInLogs(sandbox, " - [App] New task requested from desktop action\n"), 1);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// Every start pays for the libraries the executable names: Qt WebEngine (a
// browser engine) is loaded on first use by the part that needs it, never by
// the executable itself.
TEST(AppLaunchWeight, TheExecutableNeedsNoWebEngineLibrary)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    ASSERT_FALSE(readelf.isEmpty()) << "readelf is missing: run scripts/deps.sh";
    int status = -1;
    const QByteArray dynamic
        = vx::test::runTool(readelf, { QStringLiteral("-d"), QStringLiteral(VX_APP_EXECUTABLE) }, {}, &status);
    ASSERT_EQ(status, 0);
    QList<QByteArray> needed;
    for (const QByteArray& line : dynamic.split('\n')) {
        if (line.contains("(NEEDED)"))
            needed.append(line.mid(line.indexOf('[') + 1).chopped(1));
    }
    ASSERT_FALSE(needed.isEmpty()) << dynamic.constData();
    EXPECT_TRUE(needed.contains("libQt6Widgets.so.6")) << "the list was not read";
    for (const QByteArray& library : needed)
        EXPECT_FALSE(library.contains("WebEngine")) << library.constData();
}

namespace {

// The libraries of a running process whose file name `matches`.
QStringList mappedLibraries(qint64 pid, const std::function<bool(const QString& path)>& matches)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(maps unreadable)") };
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        const QString path = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        if (!path.isEmpty() && matches(path) && !found.contains(path))
            found.append(path);
    }
    return found;
}

bool isMediaStack(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.startsWith(QLatin1String("libgst")) || path.contains(QLatin1String("/gstreamer-1.0/"))
        || path.contains(QLatin1String("/plugins/multimedia/"));
}

// The vendor side of OpenGL (the dispatch libraries come with Qt GUI itself).
bool isGraphicsDriver(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.contains(QLatin1String("_dri.so")) || name.startsWith(QLatin1String("libGLX_mesa"))
        || name.startsWith(QLatin1String("libEGL_mesa")) || name.startsWith(QLatin1String("libgallium"))
        || name.startsWith(QLatin1String("libLLVM")) || name.contains(QLatin1String("swrast"))
        || path.contains(QLatin1String("/xcbglintegrations/"));
}

} // namespace

// A start with no task and no playback maps neither the media stack
// (GStreamer, its plugins and device monitors) nor an OpenGL driver (with
// Mesa, its rasteriser threads): they cost every launch time, memory and
// threads, and come with the first playback and the first web page instead.
TEST(AppLaunchWeight, WithoutPlaybackOrWebPageNoMediaStackOrGraphicsDriverIsMapped)
{
    VirtualScreen screen;
    if (screen.display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    vx::test::TestSandbox sandbox;
    NormalRun run(sandbox, {}, screen.display);
    QProcess& app = run.process;

    // The window is up and the start's last step is done.
    QByteArray errors;
    EXPECT_TRUE(vx::test::waitUntil(
        [&] {
            app.waitForReadyRead(0);
            errors += app.readAllStandardError();
            return errors.contains("[App] Menu bar status item configured")
                && !screen.windowsOf(app.processId()).isEmpty();
        },
        60s))
        << errors.constData();
    ASSERT_EQ(app.state(), QProcess::Running) << errors.constData();

    const QStringList libraries = mappedLibraries(app.processId(), [](const QString&) { return true; });
    ASSERT_TRUE(libraries.join(QLatin1Char('\n')).contains(QLatin1String("libQt6Widgets"))) << "the maps were not read";
    const QStringList media = mappedLibraries(app.processId(), isMediaStack);
    EXPECT_TRUE(media.isEmpty()) << media.join(QLatin1Char('\n')).toStdString();
    const QStringList graphics = mappedLibraries(app.processId(), isGraphicsDriver);
    EXPECT_TRUE(graphics.isEmpty()) << graphics.join(QLatin1Char('\n')).toStdString();

    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(30'000));
    EXPECT_EQ(app.exitCode(), 0);
}
