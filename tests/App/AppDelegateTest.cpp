#include "App/AppDelegate.h"
#include "App/ActiveOpenTracking.h"
#include "App/AppCommandCenter.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The shared services the termination steps touch keep their files in a data
// root of this test process, never in the real home folders.
const bool kDataRootSet = [] {
    static QTemporaryDir root;
    qputenv("VENDREL_TEST_DATA_ROOT", root.path().toUtf8());
    return true;
}();

class RecordingCoordinator final : public vx::ExternalImportHandling {
public:
    void handle(const QList<QUrl>& urls) override { handled.append(urls); }
    void presentImportLimitConfirmation(std::function<void()> onConfirm) override { onConfirm(); }
    QList<QList<QUrl>> handled;
};

const QString kBundleID = QStringLiteral("com.vendrel.client-macOS");
const QString kMagnet = QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=x");

struct DelegateFixture {
    RecordingCoordinator coordinator;
    QStringList commands;
    QList<vx::AppLaunchSource> activeOpens;
    QList<int> exits;
    bool acquisitionLinks = false;
    int opened = 0;
    vx::AppCommandCenter center { [] {
        vx::AppCommandCenter::Dependencies deps;
        deps.reportCommand = [](const QString&) {};
        deps.lifecycleBreadcrumb = [](const QString&, const QVariantMap&) {};
        deps.postNotification = [](const QString&) {};
        deps.activateApplication = [](QWidget*) {};
        return deps;
    }() };
    std::unique_ptr<vx::AppDelegate> delegate;

    explicit DelegateFixture(std::function<void(vx::AppDelegate::Dependencies&)> adjust = {})
    {
        vx::AppDelegate::Dependencies deps;
        deps.importCoordinator = &coordinator;
        deps.commandCenter = &center;
        deps.reportCommand = [this](const QString& command) { commands.append(command); };
        deps.linkAcquisition = [this](const QUrl&) { return acquisitionLinks; };
        deps.reportActiveOpen = [this](vx::AppLaunchSource source) { activeOpens.append(source); };
        deps.exitProcess = [this](int status) { exits.append(status); };
        deps.bundleIdentifier = kBundleID;
        deps.isTesting = true;
        deps.disablesExternalServices = true;
        if (adjust)
            adjust(deps);
        delegate = std::make_unique<vx::AppDelegate>(std::move(deps));
        center.registerOpenMainWindowHandler([this] { ++opened; });
    }

    QList<QUrl> handedURLs() const
    {
        QList<QUrl> all;
        for (const auto& batch : coordinator.handled)
            all += batch;
        return all;
    }
};

QCoro::Task<> hangUntilCancelled(vx::CancellationToken token, std::shared_ptr<int> calls)
{
    ++*calls;
    co_await vx::sleepFor(60s, token);
}

QCoro::Task<> finishAfter(std::chrono::milliseconds delay, std::shared_ptr<int> calls)
{
    ++*calls;
    co_await vx::sleepFor(delay);
}

} // namespace

TEST(LaunchTargets, SplitsArgumentsIntoURLsAndFilesResolvedAgainstTheSendersFolder)
{
    struct Case {
        QString target;
        QList<QUrl> urls;
        QStringList files;
    };
    const Case cases[] = {
        { kMagnet, { QUrl(kMagnet) }, {} },
        { QStringLiteral("https://example.org/a.torrent"), { QUrl(QStringLiteral("https://example.org/a.torrent")) },
            {} },
        { QStringLiteral("file:///srv/x/a%20b.torrent"), {}, { QStringLiteral("/srv/x/a b.torrent") } },
        { QStringLiteral("/abs/c.torrent"), {}, { QStringLiteral("/abs/c.torrent") } },
        { QStringLiteral("rel/d.torrent"), {}, { QStringLiteral("/home/u/work/rel/d.torrent") } },
        { QStringLiteral("../e.torrent"), {}, { QStringLiteral("/home/u/e.torrent") } },
        { QStringLiteral("name:with:colons.torrent"), { QUrl(QStringLiteral("name:with:colons.torrent")) }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const vx::LaunchTargets targets
            = vx::LaunchTargets::fromOpenTargets({ c.target }, QStringLiteral("/home/u/work"));
        EXPECT_EQ(targets.urls, c.urls);
        EXPECT_EQ(targets.filePaths, c.files);
    }

    // A file whose name only looks like a URL is a file.
    vx::test::TestSandbox sandbox;
    sandbox.writeFile(QStringLiteral("name:with:colons.torrent"), "d8:announce0:e");
    const vx::LaunchTargets existing
        = vx::LaunchTargets::fromOpenTargets({ QStringLiteral("name:with:colons.torrent") }, sandbox.root());
    EXPECT_TRUE(existing.urls.isEmpty());
    EXPECT_EQ(existing.filePaths, QStringList { sandbox.root() + QStringLiteral("/name:with:colons.torrent") });
}

// A second launch's link reaches the import coordinator exactly once, with one
// "app_command"; acquisition links never do.
TEST(AppDelegateRouting, ForwardedLinksAndFilesReachTheImportCoordinator)
{
    {
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        f.delegate->receiveForwardedLaunch({ { kMagnet }, QStringLiteral("/tmp") });
        EXPECT_EQ(f.handedURLs(), QList<QUrl> { QUrl(kMagnet) });
        EXPECT_EQ(f.commands, QStringList { "external_open_url" });
        EXPECT_EQ(f.activeOpens, QList<vx::AppLaunchSource> { vx::AppLaunchSource::ExternalOpen });
    }
    {
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        const QString acquisition = QStringLiteral(
            "COM.VENDREL.CLIENT-MACOS://acquisition/v1?download_id=6F9619FF-8B86-D011-B42D-00C04FC964FF");
        f.delegate->receiveForwardedLaunch({ { acquisition, kMagnet }, QStringLiteral("/tmp") });
        EXPECT_EQ(f.handedURLs(), QList<QUrl> { QUrl(kMagnet) }) << "an acquisition link was imported";
        EXPECT_EQ(f.commands, QStringList { "external_open_url" });

        f.delegate->openURLs({ QUrl(acquisition) });
        EXPECT_EQ(f.coordinator.handled.size(), 1);
        EXPECT_EQ(f.activeOpens.size(), 1) << "an unlinked acquisition link counted as an active open";
        f.acquisitionLinks = true;
        f.delegate->openURLs({ QUrl(acquisition) });
        EXPECT_EQ(f.coordinator.handled.size(), 1);
        EXPECT_EQ(f.activeOpens.size(), 2);
    }
    {
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        f.delegate->receiveForwardedLaunch(
            { { QStringLiteral("a.torrent"), QStringLiteral("--"), QStringLiteral("-b.torrent") },
                QStringLiteral("/srv/in") });
        EXPECT_EQ(f.handedURLs(),
            (QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/srv/in/a.torrent")),
                QUrl::fromLocalFile(QStringLiteral("/srv/in/-b.torrent")) }));
        EXPECT_EQ(f.commands, QStringList { "external_open_file" });
    }
    {
        // An empty file list still answers and reports, without an active open.
        DelegateFixture f;
        f.delegate->openFiles({});
        EXPECT_EQ(f.commands, QStringList { "external_open_file" });
        ASSERT_EQ(f.coordinator.handled.size(), 1);
        EXPECT_TRUE(f.coordinator.handled.front().isEmpty());
        EXPECT_TRUE(f.activeOpens.isEmpty());
    }
}

// A second launch without targets is the reopen: the main window is opened
// when none is visible, and nothing is imported.
TEST(AppDelegateRouting, ForwardWithoutTargetsIsTheReopen)
{
    DelegateFixture f;
    f.delegate->applicationDidFinishLaunching();
    f.delegate->receiveForwardedLaunch({ {}, QStringLiteral("/tmp") });
    EXPECT_EQ(f.opened, 1);
    EXPECT_TRUE(f.coordinator.handled.isEmpty());
    EXPECT_EQ(f.activeOpens, QList<vx::AppLaunchSource> { vx::AppLaunchSource::Reopen });
    EXPECT_FALSE(f.delegate->shouldHandleReopen(false));
}

// A click on the tray icon is a reopen: it brings the main window back when
// none of the application's own windows is shown. The icon's own widget (a
// frameless window that bypasses the window manager, embedded by the tray's
// host), a menu and a tool tip stay shown meanwhile and do not count; a
// window or dialog does, unless it is minimised.
TEST(AppDelegateRouting, ReopenCountsOnlyTheApplicationsOwnWindows)
{
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool minimised;
        int opened;
    };
    const Case cases[] = {
        { "a tray icon's widget", Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint, false, 1 },
        { "a pop-up menu", Qt::Popup, false, 1 },
        { "a tool tip", Qt::ToolTip, false, 1 },
        { "a minimised window", Qt::Window, true, 1 },
        { "a window", Qt::Window, false, 0 },
        { "a dialog", Qt::Dialog, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        std::unique_ptr<QWidget> shown
            = c.flags == Qt::Popup ? std::make_unique<QMenu>() : std::make_unique<QWidget>(nullptr, c.flags);
        shown->resize(120, 40);
        if (c.minimised) {
            shown->showMinimized();
        } else {
            shown->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        }
        f.delegate->reopen();
        EXPECT_EQ(f.opened, c.opened);
    }
}

// The desktop entry's "New Task" action queues the add-torrent command; after
// "--" the same text is a file name.
TEST(AppDelegateRouting, NewTaskActionQueuesTheAddCommand)
{
    DelegateFixture f;
    f.delegate->applicationDidFinishLaunching();
    f.delegate->receiveForwardedLaunch({ { QStringLiteral("--new-task") }, QStringLiteral("/tmp") });
    EXPECT_EQ(f.center.takePendingCommands(),
        QList<vx::AppCommandCenter::Command> { vx::AppCommandCenter::Command::AddTorrent });
    EXPECT_EQ(f.opened, 1);
    EXPECT_TRUE(f.coordinator.handled.isEmpty());

    f.delegate->receiveForwardedLaunch(
        { { QStringLiteral("--"), QStringLiteral("--new-task") }, QStringLiteral("/d") });
    EXPECT_TRUE(f.center.takePendingCommands().isEmpty());
    EXPECT_EQ(f.handedURLs(), QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/d/--new-task")) });
}

// The launch's own targets are opened one turn after launching finished and
// make the launch an external open.
TEST(AppDelegateRouting, OwnTargetsAreOpenedOneTurnAfterLaunching)
{
    DelegateFixture f;
    const QStringList arguments { QStringLiteral("--vendrel-import-torrent"), QStringLiteral("/x/y.torrent"), kMagnet };
    f.delegate->applicationWillFinishLaunching(vx::LaunchRequest::fromArguments(arguments, false, false));
    EXPECT_EQ(f.delegate->startupLaunchSource(), vx::AppLaunchSource::ExternalOpen);
    f.delegate->setInitialLaunch({ arguments, QStringLiteral("/tmp") });
    f.delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(f.coordinator.handled.isEmpty()) << "opened before did-finish-launching returned";
    ASSERT_TRUE(vx::test::waitUntil([&] { return !f.coordinator.handled.isEmpty(); }, 5s));
    // The isolated-import file is the option's value, never an opened file.
    EXPECT_EQ(f.handedURLs(), QList<QUrl> { QUrl(kMagnet) });
}

// Every quit goes through one sequence: a second request while it runs joins
// it, the store is asked once, and the process ends once with status 0.
TEST(AppDelegateTermination, AQuitDuringPreparationJoinsIt)
{
    auto calls = std::make_shared<int>(0);
    DelegateFixture f([calls](vx::AppDelegate::Dependencies& deps) {
        deps.isTesting = false;
        deps.prepareStoreForTermination = [calls] { return finishAfter(100ms, calls); };
    });
    vx::test::LogCapture log;
    f.delegate->requestTermination();
    f.delegate->requestTermination();
    EXPECT_TRUE(f.exits.isEmpty()) << "ended before the store was prepared";
    f.delegate->requestTermination();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !f.exits.isEmpty(); }, 10s));
    vx::test::spinEventLoop(150ms);
    EXPECT_EQ(f.exits, QList<int> { 0 });
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(log.count(QStringLiteral("[App] Application will terminate")), 1);
    EXPECT_TRUE(f.delegate->didPrepareForTermination());

    // A later call of the sequence itself returns at once.
    f.delegate->prepareForTermination();
    EXPECT_EQ(*calls, 1);
}

TEST(AppDelegateTermination, AStoreThatHangsIsLeftAfterTheDeadline)
{
    auto calls = std::make_shared<int>(0);
    vx::CancellationSource never;
    DelegateFixture f([&](vx::AppDelegate::Dependencies& deps) {
        deps.isTesting = false;
        deps.storeTerminationDeadline = 50ms;
        deps.prepareStoreForTermination = [calls, token = never.token()] { return hangUntilCancelled(token, calls); };
    });
    vx::test::LogCapture log;
    f.delegate->requestTermination();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !f.exits.isEmpty(); }, 10s));
    EXPECT_EQ(f.exits, QList<int> { 0 });
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(log.count(QStringLiteral("Task store termination did not finish within deadline")), 1);
    never.cancel();
}

TEST(AppDelegateTermination, ATestRunOnlyLogsAndFlushes)
{
    auto calls = std::make_shared<int>(0);
    DelegateFixture f([calls](vx::AppDelegate::Dependencies& deps) {
        deps.prepareStoreForTermination = [calls] { return finishAfter(1ms, calls); };
    });
    vx::test::LogCapture log;
    f.delegate->requestTermination();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !f.exits.isEmpty(); }, 10s));
    EXPECT_EQ(*calls, 0) << "a test run asked the store to terminate";
    EXPECT_EQ(log.count(QStringLiteral("[App] Application will terminate")), 1);
}

// The quit takes the active-open tracking down before the exit is reported:
// while the store still saves, clicks, keys and re-activations in the
// application report nothing, and the tracking no longer filters its events.
TEST(AppDelegateTermination, TheActiveOpenTrackingIsRemovedBeforeTheExit)
{
    vx::test::LogCapture log;
    // Each report notes whether the exit had been logged by then.
    QList<bool> opensAfterExit;
    QList<bool> returnsAfterExit;
    const auto exitLogged = [&] { return log.contains(QStringLiteral("[App] Application will terminate")); };
    vx::ActiveOpenTracking tracking(vx::ActiveOpenTracking::Environment {
        .logActiveOpen = [&](vx::AppLaunchSource) { opensAfterExit.append(exitLogged()); },
        .logForegroundReturn = [&](const QDateTime&) { returnsAfterExit.append(exitLogged()); },
        .hasVisibleWindow = [] { return true; },
    });
    tracking.setForegroundInferenceAllowedAt(QDateTime::currentDateTimeUtc().addSecs(-1));
    auto calls = std::make_shared<int>(0);
    vx::CancellationSource storeSaving;
    DelegateFixture f([&](vx::AppDelegate::Dependencies& deps) {
        deps.isTesting = false;
        deps.storeTerminationDeadline = 60s;
        deps.reportActiveOpen = [&](vx::AppLaunchSource source) { tracking.reportActiveOpen(source); };
        deps.installActiveOpenTracking = [&] { tracking.install(); };
        deps.removeActiveOpenTracking = [&] { tracking.uninstall(); };
        deps.prepareStoreForTermination
            = [calls, token = storeSaving.token()] { return hangUntilCancelled(token, calls); };
    });
    tracking.install();
    ASSERT_TRUE(tracking.isInstalled());

    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(opensAfterExit, QList<bool> { false }) << "the tracking does not see clicks";

    // Leaving and coming back (the state changes the platform reports) reach
    // the tracking too: a return without a key is a foreground return.
    const auto leaveAndComeBack = [] {
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        vx::test::spinEventLoop(600ms); // away long enough to count as a return
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    };
    leaveAndComeBack();
    ASSERT_EQ(returnsAfterExit, QList<bool> { false }) << "the tracking does not follow the application's state";

    f.delegate->requestTermination();
    ASSERT_TRUE(vx::test::waitUntil([&] { return *calls == 1; }, 10s)) << "the store was never asked";
    EXPECT_TRUE(exitLogged());
    EXPECT_FALSE(tracking.isInstalled());

    // The store still saves: the user comes back, clicks and types.
    leaveAndComeBack();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 40));
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    // A second launch forwarded now goes through the delegate's own report.
    f.delegate->receiveForwardedLaunch(vx::ForwardedLaunch { {}, QDir::tempPath() });
    vx::test::spinEventLoop(200ms);
    EXPECT_EQ(opensAfterExit, QList<bool> { false }) << "an open was reported after the exit";
    EXPECT_EQ(returnsAfterExit, QList<bool> { false }) << "a foreground return was reported after the exit";

    storeSaving.cancel();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !f.exits.isEmpty(); }, 10s));
    EXPECT_EQ(f.exits, QList<int> { 0 });
}

// The launch option is honoured only in its one allowed form; a file that is
// not there gives one error line and nothing else.
TEST(AppDelegateIsolatedImport, IgnoresUnfitArgumentsAndReportsAMissingFile)
{
    vx::test::TestSandbox sandbox;
    const QString missing = sandbox.path(QStringLiteral("gone.TORRENT"));
    const QString option = QStringLiteral("--vendrel-import-torrent");
    struct Case {
        const char* name;
        QStringList arguments;
        bool servicesDisabled;
        int errors;
    };
    const Case cases[] = {
        { "missing file", { option, missing }, true, 1 },
        { "variable not set", { option, missing }, false, 0 },
        { "relative path", { option, QStringLiteral("gone.torrent") }, true, 0 },
        { "other extension", { option, sandbox.path(QStringLiteral("gone.txt")) }, true, 0 },
        { "option last", { missing, option }, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateFixture f([&](vx::AppDelegate::Dependencies& deps) {
            deps.arguments = c.arguments;
            QProcessEnvironment environment;
            if (c.servicesDisabled)
                environment.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), QStringLiteral("1"));
            deps.environment = environment;
        });
        vx::test::LogCapture log;
        f.delegate->scheduleIsolatedTorrentImportIfRequested();
        EXPECT_EQ(log.count(QStringLiteral("[App] Isolated torrent import skipped because the file does not exist")),
            c.errors);
        EXPECT_EQ(log.count(QStringLiteral("Scheduling isolated torrent import")), 0);
    }
}

TEST(AppLaunchTime, MeasuresFromTheProcessStartOrTheReferenceDate)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    struct Case {
        std::optional<QDateTime> processStart;
        QDateTime reference;
        qint64 expected;
    };
    const Case cases[] = {
        { now.addMSecs(-250), now.addMSecs(-10), 250 },
        { std::nullopt, now.addMSecs(-10), 10 },
        { now.addMSecs(5), now, 0 }, // a clock step never gives a negative time
        { now, now, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::AppDelegate::launchStartTimeMilliseconds(now, c.processStart, c.reference), c.expected);

    const std::optional<QDateTime> started = vx::AppDelegate::processStartDate();
    ASSERT_TRUE(started.has_value());
    const QDateTime current = QDateTime::currentDateTimeUtc();
    EXPECT_LE(*started, current.addSecs(1));
    EXPECT_GT(*started, current.addSecs(-3600)) << "this test process did not start an hour ago";
}
