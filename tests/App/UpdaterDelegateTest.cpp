/*
 * Drives the update delegate through reading a feed, choosing an update, preparing its archive in
 * the background, serving it from a local relay, restoring it at start-up and falling back to it
 * offline. A TLS loopback server with replaceable routes supplies signed archives and feeds, and
 * posted states are logged as text. Some tests run a real updater over a sandbox installation.
 * Others call the delegate's callbacks by hand with a fake one, in the order feedParameters,
 * didFinishLoadingAppcast, shouldProceedWithUpdate. Feed addresses are handed over in
 * makeDelegate(), so tests change them before it, while settings may change later.
 */
#include "App/UpdaterDelegate.h"

#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "Shared/Updates/AppcastUpdater.h"
#include "Shared/Updates/FakeSoftwareUpdater.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateUserDriver.h"
#include "support/InstallTreeFixtures.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestCertificate.h"
#include "support/TestSandbox.h"
#include "support/UpdateArchiveFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

const QString kBundle = QString::fromLatin1(kTestBundleIdentifier);
const QString kExecutable = QString::fromLatin1(kTestExecutableName);
// Short version first, then build. The build decides what counts as newer: feeds offer 101 against
// this 100, whatever their short version says.
const DatabaseAppVersion kRunning { "1.0", "100" };

// Made on first use and then shared, because the certificate the server presents must be the very
// one that the delegate and the updater are told to trust.
const LoopbackHttpServer::TlsIdentity& tlsIdentity()
{
    static const LoopbackHttpServer::TlsIdentity identity = makeLoopbackTlsIdentity();
    return identity;
}

// Runs a task on this thread's event loop until it has finished.
template <class T> std::optional<T> runToEnd(QCoro::Task<T> task, std::chrono::milliseconds timeout = 30s)
{
    // Shared with the coroutine, which may still be running when the wait times out and must then
    // have somewhere to write.
    auto result = std::make_shared<std::optional<T>>();
    // Captures nothing and takes its state as parameters: parameters are kept in the coroutine's
    // frame, while captures would live in the lambda object.
    auto run = [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(running));
    };
    auto runner = run(std::move(task), result);
    waitUntil([&] { return result->has_value(); }, timeout);
    // Empty after a timeout, so callers can tell a task that did not finish from one that returned
    // false.
    return *result;
}

// For tasks without a result. The flag is set after the co_await, so true means the task ran to
// its end and false means the time ran out.
bool runToEnd(QCoro::Task<> task, std::chrono::milliseconds timeout = 30s)
{
    auto done = std::make_shared<bool>(false);
    auto run = [](QCoro::Task<> running, std::shared_ptr<bool> out) -> QCoro::Task<> {
        co_await std::move(running);
        *out = true;
    };
    auto runner = run(std::move(task), done);
    return waitUntil([&] { return *done; }, timeout);
}

// Answers the updater's prompts from the event loop, as a window would, and
// writes down what it was shown.
class RecordingDriver final : public UpdateUserDriving {
public:
    // The answer to the first prompt only; the later question about installing and relaunching is
    // answered with Install regardless.
    UpdateUserChoice offerChoice = UpdateUserChoice::Install;
    QList<AppcastItem> offered;
    QList<UpdateError> errors;
    int dismissals = 0;

    void showUserInitiatedUpdateCheck(std::function<void()>) override { }
    void showUpdateFound(
        const AppcastItem& item, const UserUpdateState&, std::function<void(UpdateUserChoice)> reply) override
    {
        offered << item;
        // The zero timer puts the reply after the updater's own call has returned, so the updater
        // is not re-entered. The choice is copied now, and a later change to the field does not
        // alter a reply under way.
        QTimer::singleShot(0, [reply, choice = offerChoice] { reply(choice); });
    }
    void showUpdateNotFound(const UpdateError&, std::function<void()> acknowledgement) override { acknowledgement(); }
    void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) override
    {
        // Recorded before the acknowledgement, which may let the updater continue at once.
        errors << error;
        acknowledgement();
    }
    void showDownloadInitiated(std::function<void()>) override { }
    void showDownloadDidReceiveExpectedContentLength(quint64) override { }
    void showDownloadDidReceiveData(quint64) override { }
    void showDownloadDidStartExtractingUpdate() override { }
    void showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply) override
    {
        QTimer::singleShot(0, [reply] { reply(UpdateUserChoice::Install); });
    }
    void showInstallingUpdate(bool, std::function<void()>) override { }
    void dismissUpdateInstallation() override { ++dismissals; }
};

// SetUp() leaves the delegate and the updater unbuilt, so a test can first write settings, replace
// routes or record a prepared update. makeUpdater() uses the delegate and therefore comes after
// makeDelegate().
class UpdaterDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tlsIdentity().certificate.isNull());
        // A value inherited from the shell must not choose the environment; the tests switch it
        // through the settings.
        qunsetenv("VENDREL_APP_ENVIRONMENT");
        defaults = std::make_shared<UserDefaults>(sandbox.path("settings/app.ini"));
        archives = sandbox.makeDir("UpdateArchives");
        // Routes are looked up when a request arrives, so a test can replace one while the server
        // runs. An unlisted path gets a 404.
        server = std::make_unique<LoopbackHttpServer>(tlsIdentity(), [this](const LoopbackHttpServer::Request& r) {
            auto found = routes.find(r.path);
            return found != routes.end() ? found->second(r) : LoopbackHttpServer::reply(404, "missing");
        });
        feedURL = server->url("/appcast.xml");
        stagingFeedURL = server->url("/staging.xml");
        // Comes before setFeed(), because the feed item carries the size and signature of this
        // archive. Build 101 is one above the running build.
        archive = makeArchive("101");
        routes["/update.zip"] = [this](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::reply(200, archive, { { "Content-Type", "application/zip" } });
        };
        setFeed({ item("101", "1.1") });
        // The notifier is shared by the whole process and the lambda holds this fixture, so the
        // connection has to be cut in TearDown().
        connection = QObject::connect(&UpdateSettingsStateNotifications::shared(),
            &UpdateSettingsStateNotifications::posted, [this](const QVariantMap& info) {
                // Kept as text, such as "downloading(0/0)", so that a sequence of states can be
                // compared as a list of strings.
                posted << debugText(
                    info.value(UpdateSettingsStateNotifications::stateKey()).value<UpdateSettingsState>());
            });
    }

    void TearDown() override
    {
        // Disconnected first, so that states posted during the teardown no longer reach `posted`.
        QObject::disconnect(connection);
        // The updater goes before the delegate because its configuration holds a plain pointer to
        // it.
        updater.reset();
        delegate.reset();
        // Lets queued calls and deferred deletions run while the server and the sandbox still
        // exist.
        spinEventLoop(50ms);
    }

    // Builds a small installable zip: one executable, and a manifest that names the bundle, the
    // build and that executable. The build in the manifest is what a test reads back from the
    // installation to see that the update took place.
    QByteArray makeArchive(const QString& build)
    {
        const QString path = sandbox.path("made-" + build + ".zip");
        {
            // The inner scope ends the writer's life before the archive is read back.
            TestArchiveWriter writer(path);
            writer.folder("bin").file("bin/" + kExecutable, "#!/bin/sh\necho new\n", 0755);
            writer.folder("share").folder("share/" + kBundle);
            writer.file("share/" + kBundle + "/install.json",
                UpdateInstallManifest { kBundle, build, { "bin/" + kExecutable } }.toJson());
            writer.close();
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Computed anew from the current archive and this fixture's key. After changing `archive`,
    // call setFeed() again, or the feed keeps the old signature and size.
    QByteArray signature() const { return keys.sign(archive); }

    // One item of a feed; `enclosureURL` none: the server's archive.
    QByteArray item(const QString& build, const QString& shortVersion, const QString& title = {},
        std::optional<QString> enclosureURL = std::nullopt) const
    {
        // A different address changes just the link: the signature and length still describe the
        // local archive.
        const QString url = enclosureURL.value_or(server->url("/update.zip").toString());
        // The first arg() call fills %1 to %5 in one pass, and the second fills the lowest marker
        // left, %6. Note that the short version is %1 and the build is %2, which appears both as
        // an element and on the enclosure.
        return QString(R"(
    <item>
      <title>%5</title>
      <vx:version>%2</vx:version>
      <vx:shortVersionString>%1</vx:shortVersionString>
      <enclosure url="%3" type="application/zip" length="%6" vx:version="%2" vx:edSignature="%4"/>
    </item>)")
            .arg(shortVersion, build, url, QString::fromLatin1(signature().toBase64()),
                title.isEmpty() ? "Version " + shortVersion : title)
            .arg(archive.size())
            .toUtf8();
    }

    // Keeps the order of the items, which matters where two of them have the same build.
    static QByteArray feedOf(const QList<QByteArray>& items)
    {
        QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>)"
                          R"(<rss version="2.0" xmlns:vx="https://xmlns.vendrel.example/update-feed/1"><channel>)";
        for (const QByteArray& each : items)
            body += each;
        return body + "</channel></rss>\n";
    }

    void setFeed(const QList<QByteArray>& items)
    {
        // The route reads the member when a request comes in, so the served feed is the latest one
        // set. Calling this also undoes a test's own replacement of the route.
        feed = feedOf(items);
        routes["/appcast.xml"] = [this](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::reply(200, feed, { { "Content-Type", "application/rss+xml" } });
        };
    }

    // A feed that does not parse marks the test as failed and yields an empty appcast, from which
    // items.value(0) still gives a default item and not a crash.
    static Appcast parsed(const QByteArray& bytes)
    {
        auto appcast = Appcast::parse(bytes);
        EXPECT_TRUE(appcast.has_value());
        return appcast.value_or(Appcast());
    }

    // Starts from the test program's own information and overrides both feed addresses with their
    // current values. A changed feedURL therefore reaches a delegate only through a later
    // makeDelegate().
    InfoBundle bundle() const
    {
        QVariantMap info = InfoBundle::main().info();
        info["VXUpdateFeedURL"] = feedURL.toString();
        info["VXStagingFeedURL"] = stagingFeedURL.toString();
        return InfoBundle(info);
    }

    // Without a key the delegate gets the one that matches the feed's signatures; a test passes
    // its own to try an unusable one.
    void makeDelegate(std::optional<QByteArray> key = std::nullopt, DatabaseAppVersion running = kRunning)
    {
        UpdaterDelegateOptions options;
        options.bundle = bundle();
        // The loopback certificate is not known to the system, so HTTPS requests would fail
        // without it.
        options.extraCACertificates = { tlsIdentity().certificate };
        delegate = std::make_unique<UpdaterDelegate>(
            defaults, archives, key ? *key : keys.publicKey(), std::move(running), std::move(options));
    }

    // One subfolder for each environment; the delegate's cacheFolder() is checked against the same
    // path.
    QString folder(const QString& environment = "production") const { return archives + "/" + environment; }

    // What an earlier run left: the verified archive, its feed copy and the record.
    PreparedUpdate recordPreparedUpdate(const QString& environment = "production")
    {
        // The archive's file name comes from its signature. The same archive signed with the same
        // key thus lands on the same path when a test records it again.
        const auto made = DownloadedUpdateArchive::make(server->url("/update.zip"), signature(), archive.size(),
            folder(environment), keys.publicKey(), UpdateArchiveStorage::fromInfo(bundle()));
        EXPECT_TRUE(made.has_value());
        PreparedUpdate prepared;
        prepared.archive = *made;
        prepared.feedURL = environment == "production" ? feedURL : stagingFeedURL;
        prepared.archiveURL = server->url("/update.zip");
        // The build that made the record. A delegate running as another build does not restore it.
        prepared.hostVersion = kRunning;
        prepared.appVersion = { "1.1", "101" };
        QDir().mkpath(folder(environment));
        QFile file(prepared.archive.file);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size());
        // Closing writes out what QFile still buffers, so the archive is complete on disk before
        // the record is persisted.
        file.close();
        // Takes the feed's bytes as well, because a copy of the feed is kept beside the archive
        // for the relay to serve.
        const auto persisted = prepared.persist(feed);
        EXPECT_TRUE(persisted.ok()) << (persisted ? "" : persisted.error().logText().toStdString());
        return prepared;
    }

    // A real updater over a sandbox installation, with the delegate and `driver`.
    void makeUpdater(UpdateUserDriving& userDriver)
    {
        // Resolves symbolic links, for instance in the temporary folder, so the prefix is the real
        // path.
        prefix = QFileInfo(sandbox.makeDir("apps/vendrel")).canonicalFilePath();
        ASSERT_TRUE(writeInstallTree(prefix, "100", "old build\n"));
        AppcastUpdaterConfiguration c;
        c.feedURL = feedURL;
        c.publicKey = keys.publicKey();
        c.hostVersion = kRunning;
        // Detected from the executable in the sandbox tree, so the test program's own location
        // plays no part and its files are left alone.
        c.installLocation = UpdateInstallLocation::detect(prefix + "/bin/" + kExecutable, kBundle);
        c.cacheDirectory = sandbox.makeDir("updater-cache");
        c.defaults = defaults.get();
        c.extraCACertificates = { tlsIdentity().certificate };
        c.userDriver = &userDriver;
        c.delegate = delegate.get();
        c.firstCheckDelay = 1h; // only the test's checks run
        // Records the relaunch and starts nothing. Tests wait for this entry as the sign that an
        // installation went through.
        c.relaunch = [this](QString executable, QStringList) { relaunches << executable; };
        updater = std::make_unique<AppcastUpdater>(std::move(c));
        ASSERT_TRUE(updater->start().ok());
    }

    int requestsTo(const QByteArray& path) const { return int(server->requestsTo(path).size()); }

    // Whether `expected` appear in this order among the posted states.
    bool postedInOrder(const QStringList& expected) const
    {
        // Each search starts after the previous match, so other states may lie between the
        // expected ones. For a, b, c the list a, c passes and c, a fails.
        qsizetype from = 0;
        for (const QString& state : expected) {
            from = posted.indexOf(state, from);
            if (from < 0)
                return false;
            // Steps past the match, so one posted state cannot stand for two equal expectations.
            ++from;
        }
        return true;
    }

    // Wraps a URL error in `depth` updater errors: 0 gives the bare URL error, 2 gives updater,
    // updater, URL.
    static UpdateError offlineError(int depth, int code = UpdateError::NotConnectedToInternet)
    {
        UpdateError error = UpdateError::urlLoading(code);
        for (int level = 0; level < depth; ++level)
            error = UpdateError::updater(UpdateError::AppcastError).wrapping(error);
        return error;
    }

    // Members are destroyed from the bottom up, so the sandbox, declared first, outlasts the
    // server, the delegate and the updater that use its files.
    TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults;
    QString archives;
    Ed25519KeyPair keys;
    // Declared before the server, whose request handler looks in it.
    std::map<QByteArray, std::function<LoopbackHttpServer::Reply(const LoopbackHttpServer::Request&)>> routes;
    std::unique_ptr<LoopbackHttpServer> server;
    QUrl feedURL;
    QUrl stagingFeedURL;
    QByteArray archive;
    QByteArray feed;
    QStringList posted;
    QMetaObject::Connection connection;
    QString prefix;
    QStringList relaunches;
    // Stands in for the updater where a test calls the delegate's callbacks itself; it counts the
    // background checks it is asked for.
    FakeSoftwareUpdater fake;
    std::unique_ptr<UpdaterDelegate> delegate;
    std::unique_ptr<AppcastUpdater> updater;
};

} // namespace

// The main road: a background check finds 1.1, the delegate declines and
// fetches, verifies and records the archive itself, serves it through the
// relay and replays the check, and the updater installs from the relay.
TEST_F(UpdaterDelegateTest, ABackgroundFindIsPreparedRecordedAndInstalledFromTheRelay)
{
    // Without this setting the delegate would let the updater download the archive by itself.
    defaults->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), true);
    // Older files of another update are pruned by the record's write.
    QDir().mkpath(folder());
    // The two 0000 files look like an earlier archive and its feed copy and must go; notes.txt
    // fits neither form and must survive.
    for (const char* stale : { "0000.zip", "0000.xml", "notes.txt" }) {
        QFile file(folder() + "/" + stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    makeDelegate();
    RecordingDriver driver;
    makeUpdater(driver);

    updater->checkForUpdatesInBackground();
    // The relaunch is the last step awaited, so the checks below see the finished installation.
    // The posted states are printed on a timeout to show how far it came.
    ASSERT_TRUE(waitUntil([&] { return !relaunches.isEmpty(); }, 60s)) << posted.join(", ").toStdString();

    EXPECT_TRUE(postedInOrder({ "downloading(0/0)", "verifying", "updateAvailable", "readyToInstall", "installing" }))
        << posted.join(", ").toStdString();
    // fileName() ends in ".zip"; dropping those four characters leaves the stem that the archive
    // and the feed copy share.
    const QString digest = DownloadedUpdateArchive::fileName(signature()).chopped(4);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name),
        QStringList({ digest + ".xml", digest + ".zip", "notes.txt", "prepared-update.json" }));
    QFile copy(folder() + "/" + digest + ".xml");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy has to match the served feed byte for byte.
    EXPECT_EQ(copy.readAll(), feed);

    // The network gave the archive once; the updater took it from the relay.
    EXPECT_EQ(requestsTo("/update.zip"), 1);
    EXPECT_EQ(requestsTo("/appcast.xml"), 2); // the check and the preparation's own reading
    // One offer for two checks: the first find was declined before the user saw it, and just the
    // replay reached the driver.
    ASSERT_EQ(driver.offered.size(), 1);
    EXPECT_EQ(driver.offered[0].versionString, "101");
    EXPECT_TRUE(driver.errors.isEmpty());
    // The sandbox tree started at build 100, so 101 shows that the files were really replaced.
    EXPECT_EQ(UpdateInstallManifest::read(UpdateInstallManifest::path(prefix, kBundle))->build, "101");
    EXPECT_TRUE(defaults->value(QString::fromLatin1(kUpdaterRelaunchMarkerKey)).toDateTime().isValid());
    ASSERT_TRUE(delegate->preparedUpdate());
    EXPECT_FALSE(delegate->preparingUpdate());
}

// Without automatic downloads, or for a user check, the updater downloads
// itself and nothing is prepared.
TEST_F(UpdaterDelegateTest, OnlyABackgroundFindWithAutomaticDownloadsIsPrepared)
{
    makeDelegate();
    // Parsed straight from the bytes, so the callbacks can be fed without any network traffic.
    const AppcastItem found = parsed(feed).items.value(0);
    fake.setAutomaticallyChecksForUpdates(true);
    const struct {
        const char* label;
        std::optional<bool> automaticDownloads;
        UpdateCheckKind kind;
    } cases[] = {
        { "downloads absent", std::nullopt, UpdateCheckKind::Background },
        { "downloads off", false, UpdateCheckKind::Background },
        { "user check", true, UpdateCheckKind::UserInitiated },
        { "information only", true, UpdateCheckKind::InformationOnly },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.automaticDownloads)
            defaults->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), *c.automaticDownloads);
        else
            defaults->remove(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey));
        // Each case runs a whole cycle, from the feed request to its end, so no state is left over
        // for the next one.
        delegate->feedParameters(fake, false);
        delegate->didFinishLoadingAppcast(fake, parsed(feed));
        // No value means go on. An error would decline the update and leave the download to the
        // delegate.
        EXPECT_EQ(delegate->shouldProceedWithUpdate(fake, found, c.kind), std::nullopt);
        EXPECT_FALSE(delegate->preparingUpdate());
        delegate->didFinishUpdateCycle(fake, c.kind, std::nullopt);
    }
    // A second background find while one is prepared is declined.
    defaults->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), true);
    delegate->feedParameters(fake, false);
    delegate->didFinishLoadingAppcast(fake, parsed(feed));
    auto first = delegate->shouldProceedWithUpdate(fake, found, UpdateCheckKind::Background);
    // Declining is expressed as an error of a special kind, which isPreparingDownload()
    // recognises; it does not stand for a failure.
    ASSERT_TRUE(first && first->isPreparingDownload());
    EXPECT_TRUE(delegate->preparingUpdate());
    auto second = delegate->shouldProceedWithUpdate(fake, found, UpdateCheckKind::Background);
    ASSERT_TRUE(second && second->isPreparingDownload());
    // A cycle that ended so posts nothing; the download's states stand.
    posted.clear();
    // Hands the marker back as the reason the cycle ended. Posting a failure for it would
    // overwrite the progress of the download still under way.
    delegate->didAbortWithError(fake, *second);
    delegate->didFinishUpdateCycle(fake, UpdateCheckKind::Background, *second);
    EXPECT_EQ(posted, QStringList());
    // Stops the preparation, which takes effect at once: the next check does not turn the event
    // loop.
    delegate->cancelBackgroundPreparation();
    EXPECT_FALSE(delegate->preparingUpdate());
}

TEST_F(UpdaterDelegateTest, OfflineErrorsAreOnlyThoseOfAFeedBeingFetched)
{
    makeDelegate();
    // Not fetching: nothing is offline.
    EXPECT_FALSE(delegate->isOfflineFeedError(offlineError(1)));

    // Marks the feed as being fetched. Asking about an error does not change that, so one call
    // serves the whole table.
    delegate->feedParameters(fake, false);
    // The URL error is found through up to eight wrapping errors and no longer through nine. An
    // error of the file domain on top hides it even at the first level, and URL errors that come
    // from a server that did respond are not offline.
    const struct {
        const char* label;
        UpdateError error;
        bool offline;
    } cases[] = {
        { "the URL error itself", offlineError(0), true },
        { "one level", offlineError(1), true },
        { "eight levels", offlineError(8), true },
        { "nine levels", offlineError(9), false },
        { "lost connection", offlineError(1, UpdateError::NetworkConnectionLost), true },
        { "timed out", offlineError(1, UpdateError::TimedOut), true },
        { "host not found", offlineError(1, UpdateError::CannotFindHost), true },
        { "refused", offlineError(1, UpdateError::CannotConnectToHost), true },
        { "DNS", offlineError(1, UpdateError::DNSLookupFailed), true },
        { "roaming", offlineError(1, UpdateError::InternationalRoamingOff), true },
        { "data not allowed", offlineError(1, UpdateError::DataNotAllowed), true },
        { "bad response", offlineError(1, UpdateError::BadServerResponse), false },
        { "TLS", offlineError(1, UpdateError::SecureConnectionFailed), false },
        { "a file error above", UpdateError { UpdateError::Domain::File, 2, {}, {}, {} }.wrapping(offlineError(0)),
            false },
        { "no URL error", UpdateError::updater(UpdateError::AppcastError), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(delegate->isOfflineFeedError(c.error), c.offline) << c.label;

    // The feed arrived: a later error is not the feed's being unreachable.
    delegate->didFinishLoadingAppcast(fake, parsed(feed));
    EXPECT_FALSE(delegate->isOfflineFeedError(offlineError(1)));
    // Another environment's fetch does not count either.
    delegate->feedParameters(fake, false);
    defaults->setValue("appEnvironment", "staging");
    EXPECT_FALSE(delegate->isOfflineFeedError(offlineError(1)));
}

TEST_F(UpdaterDelegateTest, TheBestUpdateIsTheFirstOfTheNewestAndNeverTheRunningBuild)
{
    makeDelegate();
    // Build 200 beats 150, and of the two items with build 200 the earlier one wins. The last item
    // has the highest short version, 9.0, but the build that is already running.
    const Appcast appcast = parsed(feedOf({ item("150", "1.5", "first"), item("200", "2.0", "equal A"),
        item("200", "2.0", "equal B"), item("100", "9.0", "same build") }));
    EXPECT_EQ(delegate->bestValidUpdate(appcast, fake)->title, "equal A");

    const Appcast sameBuild = parsed(feedOf({ item("100", "9.0"), item("99", "1.2") }));
    // The result is present but holds an empty item, which says that nothing in the feed suits:
    // one build is the running one and the other is older.
    EXPECT_TRUE(delegate->bestValidUpdate(sameBuild, fake)->isEmpty());
}

TEST_F(UpdaterDelegateTest, AnArchiveRequestElsewhereIsLeftAlone)
{
    makeDelegate();
    const AppcastItem found = parsed(feed).items.value(0);
    const QUrl foreign("https://mirror.example/other.zip");
    // Passed to the delegate by reference, which lets it redirect the download by changing the
    // address.
    QNetworkRequest request(foreign);
    posted.clear();
    delegate->willDownloadUpdate(fake, found, request);
    EXPECT_EQ(request.url(), foreign);
    // Gives queued notifications time to arrive before the list is compared.
    spinEventLoop(20ms);
    EXPECT_EQ(posted, QStringList({ "downloading(0/0)" }));

    // The enclosure's own URL is kept on the archive's source: nothing is cached.
    QNetworkRequest own(server->url("/update.zip"));
    delegate->willDownloadUpdate(fake, found, own);
    EXPECT_EQ(own.url(), server->url("/update.zip"));
}

// A record of this build and feed is served again at start-up without any
// request; anything else about it restores nothing.
TEST_F(UpdaterDelegateTest, TheStartUpRestoreServesOnlyAnIntactRecordOfThisBuildAndFeed)
{
    const PreparedUpdate prepared = recordPreparedUpdate();
    // Drops requests made so far, so that the later check counts just those of the restore.
    server->clearRequests();
    makeDelegate();
    ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
    ASSERT_TRUE(delegate->preparedUpdate());
    PreparedUpdate expected = prepared;
    expected.archive.length.reset(); // a record keeps no length: the archive is only checked, never fetched
    EXPECT_EQ(*delegate->preparedUpdate(), expected);
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_TRUE(posted.contains("readyToInstall"));
    const auto relayed = delegate->relayedPreparedUpdate();
    // The relay's address is made of its port, a token and the file name. The next two variants
    // change one part each, and both must be refused.
    ASSERT_TRUE(relayed);
    EXPECT_TRUE(delegate->isTrustedLoopbackURL(fake, relayed->second));
    QUrl otherToken = relayed->second;
    otherToken.setPath("/00000000-0000-0000-0000-000000000000/" + QFileInfo(relayed->second.path()).fileName());
    EXPECT_FALSE(delegate->isTrustedLoopbackURL(fake, otherToken));
    // The test server also listens on the loopback interface, so being local is not enough to be
    // accepted.
    QUrl otherPort = relayed->second;
    otherPort.setPort(server->port());
    EXPECT_FALSE(delegate->isTrustedLoopbackURL(fake, otherPort));

    // Each row spoils one thing after a good record was written and before the delegate is built.
    // A record that merely does not apply is passed over silently, while a damaged archive is
    // worth a warning.
    const struct {
        const char* label;
        std::function<void()> arrange;
        DatabaseAppVersion running;
        bool warned;
    } cases[] = {
        { "made by another build", [] {}, { "1.0", "99" }, false },
        { "for another feed", [this] { feedURL = server->url("/moved.xml"); }, kRunning, false },
        { "marked invalid",
            [this] { QFile(PreparedUpdate::invalidationMarkerPath(folder())).open(QIODevice::WriteOnly); }, kRunning,
            false },
        { "a damaged archive",
            [&] {
                // Overwrites six bytes in place, so the file keeps its size and the damage shows
                // only in the contents. The path of the first record is still right, since the new
                // record signs the same archive with the same key.
                QFile file(prepared.archive.file);
                file.open(QIODevice::ReadWrite);
                file.seek(10);
                file.write("damage");
            },
            kRunning, true },
        { "without a usable key", [] {}, kRunning, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The old delegate goes before its folder is emptied, so it does not work on files that
        // are being removed.
        delegate.reset();
        QDir(archives).removeRecursively();
        // Undoes the row that moved the feed; the record made next has to carry the usual address.
        feedURL = server->url("/appcast.xml");
        recordPreparedUpdate();
        c.arrange();
        LogCapture log;
        // An Ed25519 public key has 32 bytes, so 31 make it unusable while the record itself stays
        // intact.
        const bool shortKey = std::string(c.label) == "without a usable key";
        makeDelegate(
            shortKey ? std::optional<QByteArray>(keys.publicKey().left(31)) : std::optional<QByteArray>(), c.running);
        ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
        EXPECT_FALSE(delegate->preparedUpdate());
        EXPECT_FALSE(delegate->relayedPreparedUpdate());
        EXPECT_EQ(log.contains("[App] Unable to restore cached update"), c.warned);
        EXPECT_TRUE(QFileInfo::exists(PreparedUpdate::recordPath(folder()))); // files stay as they are
    }
}

// A user check that cannot reach the feed offers the restored update from the
// relay instead of the error.
TEST_F(UpdaterDelegateTest, AUserCheckWithTheFeedDownOffersTheCachedUpdate)
{
    {
        // Opened just to obtain an address and closed at the end of the block, which leaves a port
        // that refuses connections. It is set before recording, because the record and the
        // delegate must agree on the feed.
        LoopbackHttpServer closed(tlsIdentity());
        feedURL = closed.url("/appcast.xml");
    }
    recordPreparedUpdate();
    makeDelegate();
    ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
    ASSERT_TRUE(delegate->relayedPreparedUpdate());

    // The driver takes ownership; the plain pointer is kept to look at what was recorded.
    auto* recording = new RecordingDriver;
    // Dismissing ends the session without installing, so the second check below can start.
    recording->offerChoice = UpdateUserChoice::Dismiss;
    UpdateUserDriver driver(std::unique_ptr<UpdateUserDriving>(recording), kRunning, defaults);
    UpdaterDelegate* d = delegate.get();
    // Links the two halves: the driver asks the delegate about an error before showing it, and an
    // approved fallback takes the error's place.
    driver.setPrepareOfflineFallback([d](UpdateError error) { return d->prepareOfflineFallback(std::move(error)); });
    makeUpdater(driver);

    updater->checkForUpdates();
    // Waits for the session's end as well as the offer, since another check could not start while
    // one is in progress.
    ASSERT_TRUE(waitUntil([&] { return !recording->offered.isEmpty() && !updater->sessionInProgress(); }, 30s));
    EXPECT_TRUE(recording->errors.isEmpty());
    EXPECT_EQ(recording->offered[0].versionString, "101");
    EXPECT_TRUE(posted.contains("readyToInstall"));

    // Without a cached update the error is shown.
    delegate->invalidatePreparedUpdate();
    updater->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !recording->errors.isEmpty() && !updater->sessionInProgress(); }, 30s));
    // Still the single offer of the first check.
    EXPECT_EQ(recording->offered.size(), 1);
}

TEST_F(UpdaterDelegateTest, AnOfflineErrorBeforeTheRestoreEndsWaitsForIt)
{
    recordPreparedUpdate();
    makeDelegate();
    // Started but not awaited, so the restore is still under way when the offline error comes in.
    auto restoring = delegate->awaitCachedUpdateRestore();
    ASSERT_TRUE(delegate->isRestoring());
    // Needed for the error to count as offline: outside a feed fetch no error does.
    delegate->feedParameters(fake, false);
    // Approval is possible only with a restored update, so true shows that the fallback waited for
    // the restore.
    const std::optional<bool> approved = runToEnd(delegate->prepareOfflineFallback(offlineError(1)));
    ASSERT_TRUE(approved);
    EXPECT_TRUE(*approved);
    EXPECT_TRUE(delegate->relayedPreparedUpdate());
    EXPECT_TRUE(runToEnd(std::move(restoring)));
    EXPECT_FALSE(delegate->isRestoring());

    // Not an offline error: no fallback.
    EXPECT_EQ(runToEnd(delegate->prepareOfflineFallback(offlineError(1, UpdateError::BadServerResponse))), false);
}

TEST_F(UpdaterDelegateTest, SkippingTheUpdateRemovesItsCache)
{
    const PreparedUpdate prepared = recordPreparedUpdate();
    makeDelegate();
    ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
    ASSERT_TRUE(delegate->preparedUpdate());
    // Dismissing puts the update off, so its files must stay for the next time.
    delegate->userDidMakeChoice(fake, UpdateUserChoice::Dismiss, parsed(feed).items.value(0), {});
    EXPECT_TRUE(prepared.hasCachedFiles());
    delegate->userDidMakeChoice(fake, UpdateUserChoice::Skip, parsed(feed).items.value(0), {});
    EXPECT_FALSE(delegate->preparedUpdate());
    EXPECT_FALSE(QFileInfo::exists(prepared.archive.file));
    EXPECT_FALSE(QFileInfo::exists(prepared.appcastCopyPath()));
    EXPECT_FALSE(QFileInfo::exists(PreparedUpdate::recordPath(folder())));
}

TEST_F(UpdaterDelegateTest, SwitchingTheEnvironmentSwitchesFolderRelayAndFeed)
{
    recordPreparedUpdate();
    makeDelegate();
    ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
    // The production address is kept to be tried again after the switch.
    const auto relayed = delegate->relayedPreparedUpdate();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(delegate->feedURLString(fake), feedURL.toString());

    // The same delegate is used on: the environment is read from the settings at each call, so no
    // rebuilding is needed.
    defaults->setValue("appEnvironment", "staging");
    EXPECT_EQ(delegate->feedURLString(fake), stagingFeedURL.toString());
    EXPECT_EQ(delegate->cacheFolder(delegate->currentEnvironment()), folder("staging"));
    EXPECT_FALSE(delegate->currentPreparedUpdate());
    EXPECT_FALSE(delegate->relayedPreparedUpdate());
    // No relay exists for staging until there is an update to serve there.
    EXPECT_EQ(delegate->relay(AppEnvironment::Staging), nullptr);
    // The address was accepted under production; the switch alone makes it foreign.
    EXPECT_FALSE(delegate->isTrustedLoopbackURL(fake, relayed->second));
    // The staging record is restored and served by a relay of its own.
    recordPreparedUpdate("staging");
    // Awaiting again after the switch restores for the environment that is now current.
    ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
    ASSERT_TRUE(delegate->relayedPreparedUpdate());
    ASSERT_NE(delegate->relay(AppEnvironment::Staging), nullptr);
    EXPECT_EQ(delegate->relay(AppEnvironment::Staging)->cacheDirectory(), folder("staging"));

    defaults->setValue("appEnvironment", "production");
    // Switching back does not bring the earlier production update back either.
    EXPECT_FALSE(delegate->relayedPreparedUpdate().has_value()); // the staging update is not production's
}

// A download shown on request goes into the standard progress window; asking
// again only brings it forward; cancelling it there posts idle.
TEST_F(UpdaterDelegateTest, TheOwnDownloadCanBeShownAndCancelledInTheProgressWindow)
{
    makeDelegate();
    // With nothing being downloaded there is nothing to show.
    EXPECT_FALSE(delegate->showBackgroundDownload());

    // The preparation reads the feed itself, and a reply that never comes holds it there, so the
    // download stays under way for as long as the window is examined.
    routes["/appcast.xml"] = [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::stalled(); };
    defaults->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), true);
    fake.setAutomaticallyChecksForUpdates(true);
    delegate->feedParameters(fake, false);
    delegate->didFinishLoadingAppcast(fake, parsed(feed));
    const auto declined
        = delegate->shouldProceedWithUpdate(fake, parsed(feed).items.value(0), UpdateCheckKind::Background);
    ASSERT_TRUE(declined && declined->isPreparingDownload());

    EXPECT_TRUE(delegate->showBackgroundDownload());
    ASSERT_NE(delegate->backgroundProgressDriver(), nullptr);
    StandardUpdateUserDriver* window = delegate->backgroundProgressDriver();
    EXPECT_TRUE(delegate->showBackgroundDownload());
    // The same pointer shows that no second window was opened.
    EXPECT_EQ(delegate->backgroundProgressDriver(), window);
    ASSERT_NE(window->statusWindow(), nullptr);

    posted.clear();
    window->statusWindow()->close(); // the window's cancel
    // Lets the cancellation triggered by closing the window run through before its effects are
    // checked.
    spinEventLoop(20ms);
    EXPECT_EQ(delegate->backgroundProgressDriver(), nullptr);
    EXPECT_FALSE(delegate->preparingUpdate());
    EXPECT_FALSE(delegate->download().archive());
    EXPECT_TRUE(posted.contains("idle"));

    // With the environment switched meanwhile, asking to show it cancels it.
    delegate->feedParameters(fake, false);
    delegate->didFinishLoadingAppcast(fake, parsed(feed));
    ASSERT_TRUE(delegate->shouldProceedWithUpdate(fake, parsed(feed).items.value(0), UpdateCheckKind::Background));
    defaults->setValue("appEnvironment", "staging");
    // False because the download belonged to production; asking under staging drops it and opens
    // no window.
    EXPECT_FALSE(delegate->showBackgroundDownload());
    EXPECT_FALSE(delegate->download().archive());
    EXPECT_EQ(delegate->backgroundProgressDriver(), nullptr);
}

// A replay offers only the replayed update, goes on only with it, takes the
// archive from the relay, and an aborted replay leaves no cache behind.
TEST_F(UpdaterDelegateTest, AReplayOffersAndProceedsOnlyWithTheReplayedUpdate)
{
    const PreparedUpdate prepared = recordPreparedUpdate();
    makeDelegate();
    ASSERT_TRUE(runToEnd(delegate->awaitCachedUpdateRestore()));
    fake.setAutomaticallyChecksForUpdates(true);
    // Asks the updater for a fresh background check, which the fake merely counts, so the rest of
    // the replay is played by hand below.
    ASSERT_TRUE(delegate->replayPreparedUpdate(fake, false));
    EXPECT_EQ(fake.backgroundChecks, 1);
    ASSERT_TRUE(delegate->isReplaying());
    // For the length of the replay the feed address points to the relay, not to the network.
    EXPECT_EQ(delegate->feedURLString(fake), delegate->relayedPreparedUpdate()->second.toString());
    // A replay leaves the live appcast's state alone.
    delegate->feedParameters(fake, false);
    EXPECT_FALSE(delegate->remoteAppcast());

    const AppcastItem replayed = parsed(feed).items.value(0);
    // Build 102 is newer than the replayed 101, so a refusal cannot be put down to its age.
    const AppcastItem other = parsed(feedOf({ item("102", "1.2") })).items.value(0);
    EXPECT_TRUE(delegate->bestValidUpdate(parsed(feedOf({ item("102", "1.2") })), fake)->isEmpty());
    // The replayed item is picked although a newer one stands before it.
    EXPECT_EQ(delegate->bestValidUpdate(parsed(feedOf({ item("102", "1.2"), item("101", "1.1") })), fake),
        parsed(feedOf({ item("101", "1.1") })).items.value(0));
    const auto refused = delegate->shouldProceedWithUpdate(fake, other, UpdateCheckKind::Background);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, UpdateError::CannotDecodeContentData);
    EXPECT_EQ(delegate->shouldProceedWithUpdate(fake, replayed, UpdateCheckKind::Background), std::nullopt);

    // Starts at the network address, as the stored feed copy names it; the delegate must exchange
    // it for the relay's.
    QNetworkRequest request(server->url("/update.zip"));
    delegate->willDownloadUpdate(fake, replayed, request);
    EXPECT_TRUE(delegate->isTrustedLoopbackURL(fake, request.url())) << request.url().toString().toStdString();
    EXPECT_EQ(QFileInfo(request.url().path()).fileName(), QFileInfo(prepared.archive.file).fileName());

    posted.clear();
    // A prepared archive that could not be installed would fail again at the next replay, so the
    // abort removes the archive and the record.
    delegate->didAbortWithError(fake, UpdateError::updater(UpdateError::ExtractionError));
    EXPECT_FALSE(QFileInfo::exists(prepared.archive.file));
    EXPECT_FALSE(QFileInfo::exists(PreparedUpdate::recordPath(folder())));
    EXPECT_FALSE(delegate->preparedUpdate());
    // The end of the cycle, not the abort, is what the test takes as the end of the replay.
    delegate->didFinishUpdateCycle(
        fake, UpdateCheckKind::Background, UpdateError::updater(UpdateError::ExtractionError));
    EXPECT_FALSE(delegate->isReplaying());
    spinEventLoop(20ms);
    // The abort and the end of the cycle together post exactly these two states.
    EXPECT_EQ(posted, QStringList({ "unable", "unable" }));
}

// A preparation that fails leaves the download's unable state, logs why, and
// shows the error in the progress window when it was open.
TEST_F(UpdaterDelegateTest, AFailedPreparationIsLoggedAndShownInItsWindow)
{
    // The feed still loads and only the archive is gone, so the failure falls in the download
    // step.
    routes["/update.zip"] = [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::reply(404, "gone"); };
    defaults->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), true);
    fake.setAutomaticallyChecksForUpdates(true);
    makeDelegate();
    LogCapture log;
    delegate->feedParameters(fake, false);
    delegate->didFinishLoadingAppcast(fake, parsed(feed));
    ASSERT_TRUE(delegate->shouldProceedWithUpdate(fake, parsed(feed).items.value(0), UpdateCheckKind::Background));
    ASSERT_TRUE(delegate->showBackgroundDownload());
    // Becomes null if the window object is destroyed, which lets the test see that it outlives the
    // delegate's hold on it.
    QPointer<StandardUpdateUserDriver> window = delegate->backgroundProgressDriver();

    // The flag drops on success and failure alike; the log and the posted states tell which it
    // was.
    ASSERT_TRUE(waitUntil([&] { return !delegate->preparingUpdate(); }, 30s));
    EXPECT_TRUE(log.contains("[App] Unable to prepare update archive in the background"));
    EXPECT_TRUE(postedInOrder({ "downloading(0/0)", "unable" })) << posted.join(", ").toStdString();
    EXPECT_FALSE(posted.contains("updateAvailable"));
    EXPECT_EQ(delegate->backgroundProgressDriver(), nullptr);
    // The delegate has let go of the driver, yet it must stay alive to show the alert that
    // replaced the progress window.
    ASSERT_TRUE(window);
    EXPECT_NE(window->alert(), nullptr);
    EXPECT_EQ(window->statusWindow(), nullptr);
    // Without a record there is nothing for the next start to restore.
    EXPECT_FALSE(QFileInfo::exists(PreparedUpdate::recordPath(folder())));
}
