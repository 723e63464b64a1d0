#include "Shared/Updates/AppcastUpdater.h"
#include "FeedDeclarations.h"

#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Config/UserDefaults.h"
#include "support/InstallTreeFixtures.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TestCertificate.h"
#include "support/TestSandbox.h"
#include "support/UpdateArchiveFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

const QString kBundle = QString::fromLatin1(kTestBundleIdentifier);
const QString kExecutable = QString::fromLatin1(kTestExecutableName);

// Turns a choice into the word used in the event log. The switch has no default, so only a value
// outside the enumerators reaches the final "?".
QString choiceName(UpdateUserChoice choice)
{
    switch (choice) {
    case UpdateUserChoice::Skip:
        return "skip";
    case UpdateUserChoice::Install:
        return "install";
    case UpdateUserChoice::Dismiss:
        return "dismiss";
    }
    return "?";
}

QString kindName(UpdateCheckKind kind)
{
    switch (kind) {
    case UpdateCheckKind::UserInitiated:
        return "user";
    case UpdateCheckKind::Background:
        return "background";
    case UpdateCheckKind::InformationOnly:
        return "information";
    }
    return "?";
}

// Gives "domain/code" as numbers, for instance "2/4010" for the refusal in
// TheNewestNewerItemIsOfferedUnlessTheDelegateRefuses, and "none" where a cycle ended without an
// error.
QString errorName(const std::optional<UpdateError>& error)
{
    return error ? QString::number(int(error->domain)) + "/" + QString::number(error->code) : QString("none");
}

// Writes each user-driver call into the shared event log and answers the
// prompts (from the event loop, as a window would) with the chosen answers.
class RecordingDriver final : public UpdateUserDriving {
public:
    explicit RecordingDriver(QStringList& events)
        : events_(events)
    {
    }

    std::optional<UpdateUserChoice> offerChoice = UpdateUserChoice::Install; // none: keeps the reply unanswered
    // Holds the unanswered reply while offerChoice is empty. Setting it to null lets go of the
    // reply, which the updater has to treat as a dismissal.
    std::function<void(UpdateUserChoice)> heldOffer;
    bool acknowledgesErrors = true; // false: closes the alert without acknowledging it
    UpdateUserChoice readyChoice = UpdateUserChoice::Install;
    // These lists grow over the checks of a test, so a test either clears them or expects running
    // totals.
    QList<AppcastItem> offered;
    QList<UpdateError> errors;
    QList<UpdateError> notFound;
    // Sum of the data lengths reported so far, compared with the archive size at the end of a
    // download.
    quint64 received = 0;
    int cancellations = 0;
    std::function<void()> cancelCheck;

    void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override
    {
        // Kept so that a test can cancel the check later, while the feed is still loading.
        cancelCheck = std::move(cancellation);
        events_ << "driver:checking";
    }
    void showUpdateFound(
        const AppcastItem& item, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply) override
    {
        offered << item;
        events_ << QString("driver:found %1 user=%2 stage=%3 info=%4")
                       .arg(item.versionString)
                       .arg(state.userInitiated)
                       .arg(state.stage)
                       .arg(item.isInformationOnlyUpdate);
        // The zero timer delivers the answer after this call has returned, so the updater is not
        // re-entered from inside its own prompt. The choice is captured by value, so changing
        // offerChoice afterwards does not alter an answer already on its way.
        if (offerChoice)
            QTimer::singleShot(0, [reply, choice = *offerChoice] { reply(choice); });
        else
            heldOffer = std::move(reply);
    }
    void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement) override
    {
        notFound << error;
        events_ << "driver:notFound";
        // Acknowledged at once, before returning to the updater, unlike the prompts with a choice.
        acknowledgement();
    }
    void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) override
    {
        errors << error;
        events_ << "driver:error " + errorName(error);
        // When this is skipped, the acknowledgement is destroyed with the parameter as the call
        // ends, which is how a closed alert looks to the updater.
        if (acknowledgesErrors)
            acknowledgement();
    }
    void showDownloadInitiated(std::function<void()>) override { events_ << "driver:downloadInitiated"; }
    void showDownloadDidReceiveExpectedContentLength(quint64 length) override
    {
        events_ << "driver:expected " + QString::number(length);
    }
    // Only added up, not logged: how many pieces the body arrives in varies from run to run and
    // would make the exact event lists unstable.
    void showDownloadDidReceiveData(quint64 length) override { received += length; }
    void showDownloadDidStartExtractingUpdate() override { events_ << "driver:extracting"; }
    void showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply) override
    {
        events_ << "driver:ready";
        QTimer::singleShot(0, [reply, choice = readyChoice] { reply(choice); });
    }
    void showInstallingUpdate(bool terminated, std::function<void()>) override
    {
        events_ << QString("driver:installing terminated=%1").arg(terminated);
    }
    void dismissUpdateInstallation() override { events_ << "driver:dismiss"; }

private:
    // A reference into the fixture, so the list has to be constructed before the driver and
    // outlive it.
    QStringList& events_;
};

// Plays the application's side: it logs the updater's callbacks and answers them from public
// fields a test can set. With those fields left empty it changes nothing, so the updater works
// from its configuration alone.
class RecordingDelegate final : public SoftwareUpdaterDelegate {
public:
    explicit RecordingDelegate(QStringList& events)
        : events_(events)
    {
    }

    // While empty, the feed URL of the configuration is used.
    std::optional<QString> feedURL;
    QList<std::pair<QString, QString>> parameters;
    // When set, each item the delegate is asked about is refused with this error.
    std::optional<UpdateError> refusal;
    std::function<void(QNetworkRequest&)> redirectDownload;
    std::function<bool(const QUrl&)> trustsLoopbackURL;
    QList<bool> proceedInformationOnly; // whether each item asked about was information only
    // One entry per finished cycle, with nullopt for an end without error. runCheck watches its
    // size to know that a cycle is over, so clearing it during a check would upset that wait.
    QList<std::optional<UpdateError>> finished;

    std::optional<QString> feedURLString(SoftwareUpdater&) override
    {
        events_ << "delegate:feedURL";
        return feedURL;
    }
    QList<std::pair<QString, QString>> feedParameters(SoftwareUpdater&, bool) override
    {
        events_ << "delegate:feedParameters";
        return parameters;
    }
    void didFinishLoadingAppcast(SoftwareUpdater&, const Appcast& appcast) override
    {
        events_ << "delegate:appcast " + QString::number(appcast.items.size());
    }
    std::optional<AppcastItem> bestValidUpdate(const Appcast&, SoftwareUpdater&) override
    {
        events_ << "delegate:best";
        // Declines to choose, which leaves the pick among the feed's items to the updater's own
        // comparison.
        return std::nullopt;
    }
    std::optional<UpdateError> shouldProceedWithUpdate(
        SoftwareUpdater&, const AppcastItem& item, UpdateCheckKind kind) override
    {
        events_ << "delegate:proceed " + item.versionString + " " + kindName(kind);
        proceedInformationOnly << item.isInformationOnlyUpdate;
        return refusal;
    }
    void didFindValidUpdate(SoftwareUpdater&, const AppcastItem& item) override
    {
        events_ << "delegate:found " + item.versionString;
    }
    void didNotFindUpdate(SoftwareUpdater&, const UpdateError& error) override
    {
        events_ << "delegate:notFound " + errorName(error);
    }
    void didNotFindUpdate(SoftwareUpdater&) override { events_ << "delegate:notFound"; }
    void userDidMakeChoice(
        SoftwareUpdater&, UpdateUserChoice choice, const AppcastItem& item, const UserUpdateState&) override
    {
        events_ << "delegate:choice " + choiceName(choice) + " " + item.versionString;
    }
    void willDownloadUpdate(SoftwareUpdater&, const AppcastItem&, QNetworkRequest& request) override
    {
        // Runs before the logging below, so the log shows the path that is really requested, such
        // as /relayed.zip instead of /update.zip.
        if (redirectDownload)
            redirectDownload(request);
        events_ << "delegate:willDownload " + request.url().path();
    }
    void didDownloadUpdate(SoftwareUpdater&, const AppcastItem&) override { events_ << "delegate:downloaded"; }
    void failedToDownloadUpdate(SoftwareUpdater&, const AppcastItem&, const UpdateError& error) override
    {
        events_ << "delegate:downloadFailed " + errorName(error);
    }
    void willInstallUpdate(SoftwareUpdater&, const AppcastItem& item) override
    {
        events_ << "delegate:willInstall " + item.versionString;
    }
    void updaterWillRelaunchApplication(SoftwareUpdater&) override { events_ << "delegate:willRelaunch"; }
    void didFinishUpdateCycle(SoftwareUpdater&, UpdateCheckKind kind, const std::optional<UpdateError>& error) override
    {
        finished << error;
        events_ << "delegate:finished " + kindName(kind) + " " + errorName(error);
    }
    void didAbortWithError(SoftwareUpdater&, const UpdateError& error) override
    {
        events_ << "delegate:aborted " + errorName(error);
    }
    bool isTrustedLoopbackURL(SoftwareUpdater&, const QUrl& url) override
    {
        // An empty function means that no address is vouched for. It has to be tested first,
        // because calling an empty std::function throws.
        return trustsLoopbackURL && trustsLoopbackURL(url);
    }

private:
    QStringList& events_;
};

const LoopbackHttpServer::TlsIdentity& tlsIdentity()
{
    // Created on first use and kept for the whole process, so the servers and the certificate
    // handed to the updater belong to the same identity.
    static const LoopbackHttpServer::TlsIdentity identity = makeLoopbackTlsIdentity();
    return identity;
}

// Describes one feed item. The defaults give a valid update from the installed build 100 to build
// 101; a test changes only the field it is about.
struct ItemSpec {
    QString build = "101";
    QString shortVersion = "1.1";
    QString path = "/update.zip";
    std::optional<qint64> length; // none: the archive's size
    bool withLength = true;
    // Null, not merely empty, selects the correct signature, since itemXml tests with isNull.
    QString signature; // none: the archive signed with the test key
};

// Sets up a complete working update from build 100 to 101, so that a test which changes nothing
// gets a successful install. The order of the members matters, because several refer to earlier
// ones by reference or captured pointer.
class AppcastUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tlsIdentity().certificate.isNull());
        // The folder has to exist before its canonical path is taken, as canonicalFilePath gives
        // an empty string for a missing path. Later path comparisons all build on this form.
        prefix = QFileInfo(sandbox.makeDir("apps/vendrel")).canonicalFilePath();
        ASSERT_TRUE(writeInstallTree(prefix, "100", "old build\n"));
        // Taken before an updater exists; expectUntouched compares against it to prove that
        // nothing in the tree changed.
        installedTree = treeFingerprint(prefix);
        cache = sandbox.makeDir("cache");
        defaults = std::make_unique<UserDefaults>(sandbox.path("settings/updater.ini"));
        // The route is looked up anew for each request, so a test can replace a route while the
        // server is running. A path without a route gets a 404.
        server = std::make_unique<LoopbackHttpServer>(tlsIdentity(), [this](const LoopbackHttpServer::Request& r) {
            auto found = routes.find(r.path);
            return found != routes.end() ? found->second(r) : LoopbackHttpServer::reply(404, "missing");
        });
        // The archive has to come before the feed, because setFeed signs the current archive and
        // writes its size into the item.
        setArchive(makeArchive("101"));
        setFeed({ ItemSpec {} });
    }

    void TearDown() override
    {
        // The updater goes first: with it still alive, letting go of a held offer would count as
        // "later" and carry its cycle on. It also has to go before the spies its signals write
        // into, which the fixture would otherwise destroy first. The short spin then lets queued
        // callbacks run while the fixture is intact.
        updater.reset();
        driver.heldOffer = nullptr;
        spinEventLoop(20ms);
    }

    // Builds a zip shaped like an install tree whose manifest names the given build, and returns
    // its bytes. That build is independent of the one the feed announces, which is what the
    // downgrade cases rely on. The extra callback can add entries, such as ones that point outside
    // the tree.
    QByteArray makeArchive(const QString& build, const std::function<void(TestArchiveWriter&)>& extra = {})
    {
        // The counter gives each archive its own file, so a test can build several without
        // overwriting one.
        const QString path = sandbox.path("archive-" + QString::number(archiveCount++) + ".zip");
        {
            // The inner scope ends the writer before the file is opened for reading below, so the
            // bytes read are those of a finished zip.
            TestArchiveWriter writer(path);
            writer.folder("bin").file("bin/" + kExecutable, "#!/bin/sh\necho new\n", 0755);
            writer.folder("share").folder("share/" + kBundle);
            writer.file("share/" + kBundle + "/install.json",
                UpdateInstallManifest { kBundle, build, { "bin/" + kExecutable } }.toJson());
            if (extra)
                extra(writer);
            writer.close();
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Sets what the update route sends and what later feeds sign. It also puts the normal route
    // back after a test has replaced it. Call setFeed afterwards, or the feed still carries the
    // signature and length of the previous archive.
    void setArchive(const QByteArray& bytes)
    {
        archive = bytes;
        // Chosen at request time: servedArchive, when set, is sent in place of the signed archive,
        // which makes the body differ from what the feed vouches for.
        routes["/update.zip"] = [this](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::reply(
                200, servedArchive ? *servedArchive : archive, { { "Content-Type", "application/zip" } });
        };
    }

    // Renders one item. Unless the spec overrides them, the signature and length are computed from
    // the current archive, so they match it only as long as the archive is not replaced.
    QByteArray itemXml(const ItemSpec& spec) const
    {
        const QString url = server->url(spec.path).toString();
        const QString signature
            = spec.signature.isNull() ? QString::fromLatin1(keys.sign(archive).toBase64()) : spec.signature;
        QString enclosure = QString(R"(<enclosure url="%1" type="application/zip" vx:version="%2" vx:edSignature="%3")")
                                .arg(url, spec.build, signature);
        // Without withLength the attribute is missing altogether, which is a different case from a
        // wrong number given through length.
        if (spec.withLength)
            enclosure += QString(R"( length="%1")").arg(spec.length.value_or(archive.size()));
        enclosure += "/>";
        return QString(R"(
    <item>
      <title>Version %1</title>
      <vx:version>%2</vx:version>
      <vx:shortVersionString>%1</vx:shortVersionString>
      <vx:releaseNotesLink>https://www.vendrel.example/notes</vx:releaseNotesLink>
      %3
    </item>)")
            .arg(spec.shortVersion, spec.build, enclosure)
            .toUtf8();
    }

    // Builds the whole feed now and serves that fixed text from then on; only another call picks
    // up a new archive or other items. The preamble lands between the XML declaration and the root
    // element, the place where a document type declaration belongs.
    void setFeed(const QList<ItemSpec>& items, const QByteArray& preamble = {})
    {
        QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>)" + preamble
            + R"(<rss version="2.0" xmlns:vx="https://xmlns.vendrel.example/update-feed/1"><channel><title>Updates</title>)";
        for (const ItemSpec& item : items)
            body += itemXml(item);
        body += "</channel></rss>\n";
        feed = body;
        routes["/appcast.xml"] = [this](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::reply(200, feed, { { "Content-Type", "application/rss+xml" } });
        };
    }

    // Returns a configuration with which an update succeeds. Tests change their copy before
    // passing it to makeUpdater.
    AppcastUpdaterConfiguration configuration()
    {
        AppcastUpdaterConfiguration c;
        c.feedURL = server->url("/appcast.xml");
        c.publicKey = keys.publicKey();
        // Build 100 is the number feed items are measured against: 101 is newer, 100 is the same
        // and 99 is older.
        c.hostVersion = DatabaseAppVersion { "1.0", "100" };
        c.installLocation = UpdateInstallLocation::detect(prefix + "/bin/" + kExecutable, kBundle);
        c.cacheDirectory = cache;
        c.defaults = defaults.get();
        // The server's certificate was made for the tests, so the updater has to be told to accept
        // it for its https requests.
        c.extraCACertificates = { tlsIdentity().certificate };
        c.userDriver = &driver;
        c.delegate = &delegate;
        // Reads the fixture's clock at each call, so moving the clock in a test is seen by an
        // updater that is already running.
        c.now = [this] { return clock; };
        // Only records the command line, executable first, so a successful update does not start a
        // program.
        c.relaunch = [this](QString executable, QStringList arguments) {
            relaunches << (QStringList { executable } + arguments);
        };
        c.relaunchArguments = QStringList { "--restored" };
        return c;
    }

    void makeUpdater(std::optional<AppcastUpdaterConfiguration> c = std::nullopt)
    {
        // The assignment destroys the previous updater only after the new one is built. Tests that
        // must not have two alive on the same folders reset it beforehand.
        updater = std::make_unique<AppcastUpdater>(c ? *c : configuration());
        // Replaced after the updater, because the old updater's connections point into the old
        // spies and must be gone before those are.
        spies = std::make_unique<Spies>(updater.get());
    }

    // Starts the updater with automatic checks off, so only the test's checks run.
    void startQuietly()
    {
        // An updater made by the test with its own configuration is kept; otherwise one with the
        // default configuration is made.
        if (!updater)
            makeUpdater();
        // Done before start, so that no scheduled check is ever armed. The setting is stored in
        // the defaults and therefore also holds for a later updater in the same test.
        updater->setAutomaticallyChecksForUpdates(false);
        ASSERT_TRUE(updater->start().ok());
    }

    // Starts a check and runs the event loop until its cycle has ended, giving false if that takes
    // more than 30 seconds. Check the result before reading delegate.finished.last(), which would
    // otherwise belong to an earlier cycle or not exist.
    bool runCheck(bool userInitiated)
    {
        const qsizetype before = delegate.finished.size();
        userInitiated ? updater->checkForUpdates() : updater->checkForUpdatesInBackground();
        // Waits for the finished callback and for the session flag to drop, so a following check
        // is not ignored because this session is still open.
        return waitUntil([&] { return delegate.finished.size() > before && !updater->sessionInProgress(); }, 30s);
    }

    int requestsTo(const QByteArray& path) const { return int(server->requestsTo(path).size()); }

    // The prefix as installed, the cache empty, no staging folder beside the prefix.
    void expectUntouched()
    {
        EXPECT_EQ(treeFingerprint(prefix), installedTree);
        EXPECT_EQ(entriesOf(cache), QStringList());
        // The updater stages new trees beside the prefix under dot names, which entriesOf lists as
        // well, so a leftover would show up here.
        EXPECT_EQ(entriesOf(QFileInfo(prefix).absolutePath()), QStringList({ "vendrel" }));
        EXPECT_TRUE(relaunches.isEmpty());
    }

    // The values each flag's change signal carried, in order.
    struct Spies {
        // The connections have no context object and capture this object's address, so the updater
        // has to be destroyed before its Spies.
        explicit Spies(AppcastUpdater* u)
        {
            QObject::connect(
                u, &SoftwareUpdater::automaticallyChecksForUpdatesChanged, [this](bool value) { automatic << value; });
            QObject::connect(u, &SoftwareUpdater::canCheckForUpdatesChanged, [this](bool value) { canCheck << value; });
            QObject::connect(u, &SoftwareUpdater::sessionInProgressChanged, [this](bool value) { session << value; });
        }
        QList<bool> automatic;
        QList<bool> canCheck;
        QList<bool> session;
    };

    // Declared first so that it is destroyed last, after the members that work on files inside it.
    TestSandbox sandbox;
    QString prefix;
    QStringList installedTree;
    QString cache;
    std::unique_ptr<UserDefaults> defaults;
    Ed25519KeyPair keys;
    // Declared before the server, whose handler reads it, so it is still there until the server is
    // gone.
    std::map<QByteArray, std::function<LoopbackHttpServer::Reply(const LoopbackHttpServer::Request&)>> routes;
    std::unique_ptr<LoopbackHttpServer> server;
    // The bytes the feed signs and measures; they are also the ones sent unless servedArchive is
    // set.
    QByteArray archive;
    std::optional<QByteArray> servedArchive;
    QByteArray feed;
    int archiveCount = 0;
    // A fixed moment that moves only when a test moves it, so schedule times can be compared
    // exactly.
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Has to stay above the driver and the delegate, which keep references to it.
    QStringList events;
    RecordingDriver driver { events };
    RecordingDelegate delegate { events };
    QList<QStringList> relaunches;
    std::unique_ptr<AppcastUpdater> updater;
    std::unique_ptr<Spies> spies;
};

// Follows one update from the check to the cleanup at the next start and pins down the exact order
// of calls on both sides.
TEST_F(AppcastUpdaterTest, AUserCheckFindsDownloadsVerifiesInstallsAndRelaunches)
{
    // The delegate's feed URL and parameters win over the configured feed.
    auto c = configuration();
    // No route answers this path, so a check that used the configured feed would fail as well as
    // show up in the request count below.
    c.feedURL = server->url("/configured.xml");
    delegate.feedURL = server->url("/appcast.xml").toString();
    delegate.parameters = { { "channel", "beta" } };
    makeUpdater(c);
    startQuietly();
    ASSERT_TRUE(runCheck(true));

    // The order is part of the contract: the delegate may refuse an item before the user sees it,
    // the extraction starts only after the download is reported complete, the relaunch is
    // announced after the install has begun, and the finished callback comes last.
    const QStringList expected = {
        "driver:checking",
        "delegate:feedURL",
        "delegate:feedParameters",
        "delegate:appcast 1",
        "delegate:best",
        "delegate:proceed 101 user",
        "delegate:found 101",
        "driver:found 101 user=1 stage=0 info=0",
        "delegate:choice install 101",
        "driver:downloadInitiated",
        "delegate:willDownload /update.zip",
        "driver:expected " + QString::number(archive.size()),
        "delegate:downloaded",
        "driver:extracting",
        "driver:ready",
        "delegate:willInstall 101",
        "driver:installing terminated=0",
        "delegate:willRelaunch",
        "driver:dismiss",
        "delegate:finished user none",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(driver.received, quint64(archive.size()));
    EXPECT_EQ(requestsTo("/configured.xml"), 0);
    ASSERT_EQ(requestsTo("/appcast.xml"), 1);
    // The target includes the query string while requestsTo goes by path alone, so this shows that
    // the delegate's parameter was appended to the feed URL.
    EXPECT_EQ(server->requestsTo("/appcast.xml")[0].target, "/appcast.xml?channel=beta");
    EXPECT_EQ(requestsTo("/update.zip"), 1);

    // The new tree is in place, the old one beside it until the next start, the cache empty.
    EXPECT_EQ(UpdateInstallManifest::read(UpdateInstallManifest::path(prefix, kBundle))->build, "101");
    EXPECT_TRUE(QFileInfo(prefix + "/bin/" + kExecutable).isExecutable());
    const QStringList siblings = entriesOf(QFileInfo(prefix).absolutePath());
    ASSERT_EQ(siblings.size(), 2);
    // The old tree's name starts with a dot and so sorts before "vendrel", which puts it at index
    // 0.
    EXPECT_TRUE(siblings[0].startsWith(".vendrel.update-"));
    const QString oldTree = QFileInfo(prefix).absolutePath() + "/" + siblings[0];
    // The replaced tree is kept exactly as it was, under another name.
    EXPECT_EQ(treeFingerprint(oldTree), installedTree);
    EXPECT_EQ(entriesOf(cache), QStringList());
    // The relaunch uses the executable's path in the prefix, which by now belongs to the new
    // build, followed by the configured arguments.
    EXPECT_EQ(relaunches, QList<QStringList>({ { prefix + "/bin/" + kExecutable, "--restored" } }));
    EXPECT_EQ(defaults->value(kUpdaterRelaunchMarkerKey).typeId(), QMetaType::QDateTime);
    EXPECT_TRUE(updater->canCheckForUpdates());

    // The next start clears the old tree.
    updater.reset();
    makeUpdater();
    ASSERT_TRUE(updater->start().ok());
    EXPECT_EQ(entriesOf(QFileInfo(prefix).absolutePath()), QStringList({ "vendrel" }));
}

// The delegate may send the archive request to its loopback relay, the one
// plain http address allowed; a relay elsewhere than 127.0.0.1, or one the
// delegate does not vouch for, is refused.
TEST_F(AppcastUpdaterTest, TheDelegateMayRedirectTheArchiveToTheLoopbackRelay)
{
    // Created without a TLS identity, so it speaks plain http. It sends the same archive, so the
    // feed's signature also fits the relayed bytes.
    LoopbackHttpServer relay(
        [this](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::reply(200, archive); });
    // Compares only the port, so the delegate vouches for the localhost address below too. The
    // refusal therefore comes from the host not being the literal 127.0.0.1.
    delegate.trustsLoopbackURL = [&relay](const QUrl& url) { return url.port() == relay.port(); };
    delegate.redirectDownload
        = [&relay](QNetworkRequest& request) { request.setUrl(relay.urlOnHost("localhost", "/relayed.zip")); };
    startQuietly();
    ASSERT_TRUE(runCheck(true));
    ASSERT_TRUE(delegate.finished.last());
    // The outer error says that the download failed, the underlying one that the address was not
    // acceptable. The relay's empty request list shows that it was refused before a connection was
    // used.
    EXPECT_EQ(delegate.finished.last()->code, UpdateError::DownloadError);
    ASSERT_TRUE(delegate.finished.last()->underlying);
    EXPECT_EQ(delegate.finished.last()->underlying->code, UpdateError::UnsupportedURL);
    EXPECT_EQ(relay.requests().size(), 0);
    expectUntouched();

    // On 127.0.0.1, but not vouched for by the delegate.
    delegate.redirectDownload = [&relay](QNetworkRequest& request) { request.setUrl(relay.url("/relayed.zip")); };
    delegate.trustsLoopbackURL = {};
    ASSERT_TRUE(runCheck(true));
    ASSERT_TRUE(delegate.finished.last());
    ASSERT_TRUE(delegate.finished.last()->underlying);
    EXPECT_EQ(delegate.finished.last()->underlying->code, UpdateError::UnsupportedURL);
    EXPECT_EQ(relay.requests().size(), 0);
    expectUntouched();

    // Now both conditions hold, the literal loopback address and the delegate's word, and the same
    // updater goes through with the install after two refusals.
    delegate.trustsLoopbackURL = [&relay](const QUrl& url) { return url.port() == relay.port(); };
    ASSERT_TRUE(runCheck(true));
    EXPECT_EQ(delegate.finished.last(), std::nullopt);
    EXPECT_TRUE(events.contains("delegate:willDownload /relayed.zip"));
    EXPECT_EQ(relay.requests().size(), 1);
    EXPECT_EQ(requestsTo("/update.zip"), 0);
    EXPECT_EQ(UpdateInstallManifest::read(UpdateInstallManifest::path(prefix, kBundle))->build, "101");
    EXPECT_EQ(relaunches.size(), 1);
}

// Run by the test below, in a process of its own launched the way a user
// opens a magnet link, a torrent file and the new-task window.
TEST_F(AppcastUpdaterTest, DISABLED_RelaunchAfterALaunchWithTargets)
{
    // Guards against running this directly with the other disabled tests: without the launch
    // arguments it would pass without proving anything.
    ASSERT_TRUE(QCoreApplication::arguments().contains("--new-task"))
        << "run by ARelaunchRepeatsNoneOfTheLaunchArguments";
    auto c = configuration();
    // Left empty on purpose, so a magnet link, file or flag of this process that turned up in the
    // recorded relaunch would have to come from its own command line.
    c.relaunchArguments = {};
    makeUpdater(c);
    startQuietly();
    ASSERT_TRUE(runCheck(true));
    EXPECT_EQ(delegate.finished.last(), std::nullopt);
    EXPECT_EQ(relaunches, QList<QStringList>({ { prefix + "/bin/" + kExecutable } }));
}

// The relaunched build starts as a plain start: the first launch's files and
// links were opened once already.
TEST(AppcastUpdaterRelaunchTest, ARelaunchRepeatsNoneOfTheLaunchArguments)
{
    QProcess launch;
    // Merged so that the verdict and the failure messages, whichever stream they use, are in the
    // output printed when an expectation fails.
    launch.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary again. Its gtest options select the disabled test, and the
    // remaining arguments imitate a launch with targets.
    launch.start(QCoreApplication::applicationFilePath(),
        { "--gtest_also_run_disabled_tests",
            "--gtest_filter=AppcastUpdaterTest.DISABLED_RelaunchAfterALaunchWithTargets",
            "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567", "/home/user/Downloads/show.torrent",
            "--new-task" });
    // The limit is well above the 30 seconds the inner check may take, so a failure there is
    // reported by the inner test instead of as a timeout here.
    ASSERT_TRUE(launch.waitForFinished(240'000));
    const QByteArray output = launch.readAll();
    EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
    // The verdict of the test, not the exit status: under the sanitizers that
    // also carries the leak check of what libraries keep at exit.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  FAILED  ]")) << output.toStdString();
}

// An earlier run that ended through _exit in the middle of a download left
// its file behind; the next start removes it.
TEST_F(AppcastUpdaterTest, TheStartRemovesDownloadsAnEarlierRunLeft)
{
    const QString left = cache + "/.download-AbCdEf.part";
    QFile file(left);
    // The chain stops at the first step that fails, so the test goes on only with a real leftover
    // of 4096 bytes in place.
    ASSERT_TRUE(QDir().mkpath(cache) && file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096);
    file.close();
    startQuietly();
    // No event loop runs in between, so the leftover has to be gone by the time start returns.
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(entriesOf(cache), QStringList());
}

// Dismissing the ready prompt ends the cycle without an error but keeps the unpacked tree. The
// running installation stays as it is until the quit, when the trees are swapped without a
// relaunch.
TEST_F(AppcastUpdaterTest, InstallLaterKeepsTheVerifiedTreeForTheQuit)
{
    driver.readyChoice = UpdateUserChoice::Dismiss;
    startQuietly();
    ASSERT_TRUE(runCheck(true));
    EXPECT_EQ(delegate.finished.last(), std::nullopt);
    EXPECT_TRUE(updater->hasPendingInstall());
    EXPECT_EQ(treeFingerprint(prefix), installedTree);
    EXPECT_FALSE(events.contains("delegate:willRelaunch"));

    EXPECT_TRUE(updater->installPendingUpdateOnQuit());
    EXPECT_FALSE(updater->hasPendingInstall());
    EXPECT_EQ(UpdateInstallManifest::read(UpdateInstallManifest::path(prefix, kBundle))->build, "101");
    EXPECT_TRUE(relaunches.isEmpty());
    // The pending tree was used up by the first call, so a second one has nothing to install and
    // says so.
    EXPECT_FALSE(updater->installPendingUpdateOnQuit());
}

// Every refusal after the offer: an updater error shown, the cycle finished
// with it, and prefix, cache and staging as before.
TEST_F(AppcastUpdaterTest, RefusedUpdatesLeaveTheInstallationUntouched)
{
    // Has no TLS identity, so its addresses are plain http; it is the target of the redirect case.
    LoopbackHttpServer plain(
        [this](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::reply(200, archive); });
    // The arrange step breaks one thing in an otherwise valid update. An empty underlyingCode
    // means the underlying error is not checked, and archiveRequested tells whether the refusal
    // comes after the archive was requested or before.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        UpdateError::Domain domain;
        int code;
        std::optional<int> underlyingCode;
        bool archiveRequested;
    };
    const QList<Case> cases = {
        { "a flipped byte",
            [this] {
                // One bit changes in the middle byte and the size stays the same, so the length
                // check passes and the signature has to catch it. Only servedArchive is altered;
                // changing archive and rebuilding the feed would sign the damaged bytes.
                QByteArray flipped = archive;
                flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
                servedArchive = flipped;
            },
            UpdateError::Domain::Updater, UpdateError::SignatureError, std::nullopt, true },
        { "another key",
            [this] {
                ItemSpec spec;
                // A well-formed signature of the right bytes, made with a key other than the
                // configured one.
                spec.signature = QString::fromLatin1(Ed25519KeyPair().sign(archive).toBase64());
                setFeed({ spec });
            },
            UpdateError::Domain::Updater, UpdateError::SignatureError, std::nullopt, true },
        { "a signature that is not strict Base64",
            [this] {
                ItemSpec spec;
                // A lenient decoder skips the line break and recovers the correct signature. The
                // updater has to refuse the text itself, and does so before requesting the
                // archive.
                spec.signature = QString::fromLatin1(keys.sign(archive).toBase64()).insert(8, "\n");
                setFeed({ spec });
            },
            UpdateError::Domain::Updater, UpdateError::SignatureError, std::nullopt, false },
        { "a downgrade to the installed build",
            [this] {
                // The feed still announces build 101 and the signature is valid for this archive;
                // only the manifest inside says 100. The refusal therefore comes at the install
                // step, after the download.
                setArchive(makeArchive("100"));
                setFeed({ ItemSpec {} });
            },
            UpdateError::Domain::Updater, UpdateError::InstallationError, std::nullopt, true },
        { "a downgrade to an older build",
            [this] {
                setArchive(makeArchive("99"));
                setFeed({ ItemSpec {} });
            },
            UpdateError::Domain::Updater, UpdateError::InstallationError, std::nullopt, true },
        { "a feed item of the installed build",
            [this] {
                ItemSpec spec;
                // The same build as the installed one, so the item is never offered and the cycle
                // ends as "no update found" instead of an error.
                spec.build = "100";
                setFeed({ spec });
            },
            UpdateError::Domain::Updater, UpdateError::NoUpdateFound, std::nullopt, false },
        { "an https to http redirect",
            [this, &plain] {
                // The first request still arrives over https and is counted, hence
                // archiveRequested is true, but the redirect to plain http must not be followed.
                // The setArchive call in the loop restores the route.
                routes["/update.zip"] = [&plain](const LoopbackHttpServer::Request&) {
                    return LoopbackHttpServer::redirect(302, plain.url("/update.zip").toEncoded());
                };
            },
            UpdateError::Domain::Updater, UpdateError::DownloadError, UpdateError::UnsupportedURL, true },
        { "a zip with ../",
            [this] {
                // The entry would land beside the extraction folder. The archive is correctly
                // signed, so it is the extraction that has to refuse it.
                setArchive(makeArchive("101", [](TestArchiveWriter& w) { w.file("../escaped", "x"); }));
                setFeed({ ItemSpec {} });
            },
            UpdateError::Domain::Updater, UpdateError::ExtractionError, std::nullopt, true },
        { "a zip with a link out of the tree",
            [this] {
                setArchive(makeArchive("101", [](TestArchiveWriter& w) { w.symlink("share/outside", "/etc"); }));
                setFeed({ ItemSpec {} });
            },
            UpdateError::Domain::Updater, UpdateError::ExtractionError, std::nullopt, true },
        { "a body over its announced length",
            [this] {
                ItemSpec spec;
                // Announces 16 bytes fewer than the server sends, so the download has to stop at
                // the announced length even though the signature would match.
                spec.length = archive.size() - 16;
                setFeed({ spec });
            },
            UpdateError::Domain::Updater, UpdateError::DownloadError, UpdateError::DataLengthExceedsMaximum, true },
        { "no announced length",
            [this] {
                ItemSpec spec;
                spec.withLength = false;
                setFeed({ spec });
            },
            UpdateError::Domain::Updater, UpdateError::DownloadError, std::nullopt, false },
        { "a feed with a document type declaration",
            [this] { setFeed({ ItemSpec {} }, "<!DOCTYPE rss [<!ENTITY x \"y\">]>"); }, UpdateError::Domain::Updater,
            UpdateError::AppcastError, std::nullopt, false },
    };
    // One updater goes through all the cases, which also shows that a refusal leaves it able to
    // check again.
    startQuietly();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back a valid archive, feed and route before the case breaks its part, archive first
        // because the feed signs it. The recorded requests, errors and events are cleared after
        // arranging, so the expectations see this case alone.
        setArchive(makeArchive("101"));
        setFeed({ ItemSpec {} });
        servedArchive.reset();
        c.arrange();
        server->clearRequests();
        driver.errors.clear();
        events.clear();

        ASSERT_TRUE(runCheck(true));
        ASSERT_TRUE(delegate.finished.last());
        const UpdateError error = *delegate.finished.last();
        EXPECT_EQ(error.domain, c.domain) << error.logText().toStdString();
        EXPECT_EQ(error.code, c.code) << error.logText().toStdString();
        if (c.underlyingCode) {
            ASSERT_TRUE(error.underlying);
            EXPECT_EQ(error.underlying->domain, UpdateError::Domain::URLLoading);
            EXPECT_EQ(error.underlying->code, *c.underlyingCode);
        }
        // Having nothing to offer goes through the not-found prompt; the other refusals go through
        // the error alert and the abort callback.
        if (c.code == UpdateError::NoUpdateFound) {
            EXPECT_TRUE(events.contains("driver:notFound"));
        } else {
            ASSERT_EQ(driver.errors.size(), 1);
            EXPECT_EQ(driver.errors[0], error);
            EXPECT_TRUE(events.contains("delegate:aborted " + errorName(error)));
        }
        EXPECT_EQ(events.last(), "delegate:finished user " + errorName(error));
        EXPECT_EQ(requestsTo("/update.zip") > 0, c.archiveRequested);
        EXPECT_FALSE(events.contains("delegate:willInstall 101"));
        expectUntouched();
        EXPECT_TRUE(updater->canCheckForUpdates());
    }
}

// Without a usable key, or where the installation cannot be replaced, an
// update is only told about: nothing is ever downloaded.
TEST_F(AppcastUpdaterTest, NotifyOnlyOffersInformationAndNeverRequestsTheArchive)
{
    struct Case {
        const char* name;
        std::function<void(AppcastUpdaterConfiguration&)> change;
    };
    // An Ed25519 public key has 32 bytes, so chopping one leaves 31, which must count as no key.
    // The build tree case points at an executable with no install manifest around it, so there is
    // no installation to replace.
    const Case cases[] = {
        { "no key", [](AppcastUpdaterConfiguration& c) { c.publicKey.clear(); } },
        { "a key of 31 bytes", [](AppcastUpdaterConfiguration& c) { c.publicKey.chop(1); } },
        { "a build tree",
            [this](AppcastUpdaterConfiguration& c) {
                c.installLocation
                    = UpdateInstallLocation::detect(sandbox.writeFile("build/" + kExecutable, "x"), kBundle);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = configuration();
        c.change(config);
        updater.reset();
        makeUpdater(config);
        EXPECT_TRUE(updater->isNotifyOnly());
        startQuietly();
        driver.offered.clear();
        // The driver answers offers with Install by default, so the missing archive request below
        // shows that even this answer does not start a download.
        ASSERT_TRUE(runCheck(false));
        ASSERT_EQ(driver.offered.size(), 1);
        EXPECT_TRUE(driver.offered[0].isInformationOnlyUpdate);
        // The delegate hears so before it could fetch the archive itself.
        ASSERT_FALSE(delegate.proceedInformationOnly.isEmpty());
        EXPECT_TRUE(delegate.proceedInformationOnly.last());
        EXPECT_EQ(delegate.finished.last(), std::nullopt);
        EXPECT_EQ(requestsTo("/update.zip"), 0);
        expectUntouched();
    }
    // The key text is read strictly: a 32-byte key in exact Base64 comes back as is, while an
    // empty text, a 31-byte key or a trailing line break gives an empty key, which by the first
    // case above means notify only.
    EXPECT_EQ(AppcastUpdater::publicKeyFromInfo(QString::fromLatin1(keys.publicKey().toBase64())), keys.publicKey());
    EXPECT_EQ(AppcastUpdater::publicKeyFromInfo(""), QByteArray());
    EXPECT_EQ(
        AppcastUpdater::publicKeyFromInfo(QString::fromLatin1(keys.publicKey().left(31).toBase64())), QByteArray());
    EXPECT_EQ(AppcastUpdater::publicKeyFromInfo(QString::fromLatin1(keys.publicKey().toBase64()) + "\n"), QByteArray());
}

TEST_F(AppcastUpdaterTest, AnUnreachableFeedIsAnAppcastErrorWrappingTheOfflineError)
{
    QUrl unreachable;
    {
        // The server lives only inside this block. Its address is taken while it listens, and once
        // it is closed nothing accepts connections on that port.
        LoopbackHttpServer closed(tlsIdentity());
        unreachable = closed.url("/appcast.xml");
    }
    auto c = configuration();
    c.feedURL = unreachable;
    makeUpdater(c);
    startQuietly();
    ASSERT_TRUE(runCheck(true));
    ASSERT_TRUE(delegate.finished.last());
    const UpdateError error = *delegate.finished.last();
    EXPECT_EQ(error.domain, UpdateError::Domain::Updater);
    EXPECT_EQ(error.code, UpdateError::AppcastError);
    ASSERT_TRUE(error.underlying);
    EXPECT_EQ(error.underlying->domain, UpdateError::Domain::URLLoading);
    EXPECT_EQ(error.underlying->code, UpdateError::CannotConnectToHost);
    EXPECT_FALSE(error.noUpdateFoundReason);
    ASSERT_EQ(driver.errors.size(), 1);
    // The last four events: the alert comes before the abort callback, and the interface is
    // dismissed before the cycle is reported finished.
    EXPECT_EQ(events.mid(events.size() - 4),
        QStringList({ "driver:error " + errorName(error), "delegate:aborted " + errorName(error), "driver:dismiss",
            "delegate:finished user " + errorName(error) }));

    // A background check fails the same way without an alert.
    ASSERT_TRUE(runCheck(false));
    EXPECT_EQ(driver.errors.size(), 1);
    EXPECT_EQ(delegate.finished.last(), error);
}

// A feed that declares a document type is refused before any XML reader
// works through its declarations (250,000 of them would hold a thread of the
// shared pool for minutes), and the log says what was wrong with it.
TEST_F(AppcastUpdaterTest, AFeedDeclaringADocumentTypeIsRefusedAndTheLogSaysWhy)
{
    setFeed({ ItemSpec {} }, documentTypeDeclaringAttributes(250'000, "<!-- it's -->"));
    ASSERT_LE(feed.size(), 4 * 1024 * 1024);
    startQuietly();
    // Capturing begins after the start, so the single "cycle ended" line expected below can only
    // come from this check.
    LogCapture logs;
    // A background check raises no alert, which leaves the log as the place where the reason can
    // be read.
    ASSERT_TRUE(runCheck(false));
    ASSERT_TRUE(delegate.finished.last());
    const UpdateError error = *delegate.finished.last();
    EXPECT_EQ(error.domain, UpdateError::Domain::Updater);
    EXPECT_EQ(error.code, UpdateError::AppcastError);
    const QStringList ended = logs.linesContaining(QStringLiteral("[Updates] Update cycle ended: "));
    ASSERT_EQ(ended.size(), 1) << logs.joined().toStdString();
    EXPECT_TRUE(ended[0].contains(QStringLiteral("the update feed could not be read"), Qt::CaseInsensitive))
        << ended[0].toStdString();
    EXPECT_TRUE(ended[0].contains(QStringLiteral("declares a document type"))) << ended[0].toStdString();
    EXPECT_TRUE(driver.offered.isEmpty());
    EXPECT_EQ(requestsTo("/update.zip"), 0);
}

TEST_F(AppcastUpdaterTest, NoNewerItemIsNoUpdateFoundWithItsReason)
{
    struct Case {
        const char* name;
        QList<ItemSpec> items;
        UpdateError::NoUpdateFoundReason reason;
    };
    ItemSpec same;
    same.build = "100";
    same.shortVersion = "1.0";
    ItemSpec older;
    older.build = "90";
    older.shortVersion = "0.9";
    // The display version 2.0 looks newer than 1.0, but build 99 is below the installed 100.
    // Builds decide, so this counts as older.
    ItemSpec higherVersionLowerBuild;
    higherVersionLowerBuild.build = "99";
    higherVersionLowerBuild.shortVersion = "2.0";
    // The newest build in the feed decides the reason: 100 equals the installed one and gives "on
    // latest", 90 or 99 is below it and gives "newer than latest", and an empty feed gives no
    // ground for either.
    const Case cases[] = {
        { "the installed build", { older, same }, UpdateError::NoUpdateFoundReason::OnLatestVersion },
        { "only older builds", { older }, UpdateError::NoUpdateFoundReason::OnNewerThanLatestVersion },
        { "a higher version over a lower build", { higherVersionLowerBuild },
            UpdateError::NoUpdateFoundReason::OnNewerThanLatestVersion },
        { "an empty feed", {}, UpdateError::NoUpdateFoundReason::Unknown },
    };
    startQuietly();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFeed(c.items);
        for (const bool user : { true, false }) {
            events.clear();
            driver.notFound.clear();
            ASSERT_TRUE(runCheck(user));
            ASSERT_TRUE(delegate.finished.last());
            const UpdateError error = *delegate.finished.last();
            EXPECT_EQ(error.code, UpdateError::NoUpdateFound);
            EXPECT_EQ(error.noUpdateFoundReason, c.reason);
            EXPECT_TRUE(events.contains("delegate:notFound " + errorName(error)));
            // The delegate hears of the result in both kinds of check, but the user is told only
            // after asking.
            EXPECT_EQ(driver.notFound.size(), user ? 1 : 0);
            EXPECT_TRUE(driver.offered.isEmpty());
            EXPECT_TRUE(driver.errors.isEmpty());
        }
    }
    EXPECT_EQ(requestsTo("/update.zip"), 0);
}

TEST_F(AppcastUpdaterTest, TheNewestNewerItemIsOfferedUnlessTheDelegateRefuses)
{
    ItemSpec a;
    a.build = "103";
    a.shortVersion = "1.3";
    ItemSpec b;
    b.build = "110";
    b.shortVersion = "1.10";
    ItemSpec c;
    c.build = "102";
    c.shortVersion = "1.2";
    // The highest build stands in the middle, so picking the first or the last item would fail.
    // Its version 1.10 would also lose to 1.3 if the two were read as decimal numbers.
    setFeed({ a, b, c });
    driver.offerChoice = UpdateUserChoice::Dismiss;
    startQuietly();
    ASSERT_TRUE(runCheck(false));
    ASSERT_EQ(driver.offered.size(), 1);
    EXPECT_EQ(driver.offered[0].versionString, "110");
    EXPECT_EQ(delegate.finished.last(), std::nullopt);

    delegate.refusal = UpdateError::updater(UpdateError::NotNewer, "no");
    events.clear();
    ASSERT_TRUE(runCheck(false));
    // The list is not cleared, so a count that stays at 1 means the refused item never reached the
    // user.
    EXPECT_EQ(driver.offered.size(), 1);
    // The refusal itself becomes the cycle's error, and as this is a background check there is no
    // driver:error among the events.
    EXPECT_EQ(events.mid(events.indexOf("delegate:proceed 110 background")),
        QStringList({ "delegate:proceed 110 background", "delegate:aborted 2/4010", "driver:dismiss",
            "delegate:finished background 2/4010" }));
    EXPECT_EQ(requestsTo("/update.zip"), 0);
}

TEST_F(AppcastUpdaterTest, ASkippedBuildIsNotOfferedByBackgroundChecks)
{
    driver.offerChoice = UpdateUserChoice::Skip;
    startQuietly();
    ASSERT_TRUE(runCheck(true));
    ASSERT_EQ(driver.offered.size(), 1);
    // What is stored is the build, 101, not the display version 1.1.
    EXPECT_EQ(defaults->value(kUpdaterSkippedVersionKey).toString(), "101");

    // Build 101 is still in the feed and newer than 100, but the stored skip hides it, so the
    // background check ends as "no update found".
    ASSERT_TRUE(runCheck(false));
    EXPECT_EQ(driver.offered.size(), 1);
    ASSERT_TRUE(delegate.finished.last());
    EXPECT_EQ(delegate.finished.last()->code, UpdateError::NoUpdateFound);

    // The user asking still sees it; a newer build is offered in the background again.
    driver.offerChoice = UpdateUserChoice::Dismiss;
    ASSERT_TRUE(runCheck(true));
    EXPECT_EQ(driver.offered.size(), 2);
    ItemSpec newer;
    newer.build = "102";
    newer.shortVersion = "1.2";
    // Build 102 differs from the skipped 101, so it is offered again without the user having
    // asked.
    setFeed({ newer });
    ASSERT_TRUE(runCheck(false));
    ASSERT_EQ(driver.offered.size(), 3);
    EXPECT_EQ(driver.offered[2].versionString, "102");
    EXPECT_EQ(requestsTo("/update.zip"), 0);
}

TEST_F(AppcastUpdaterTest, StartFlagsAndTheirSignals)
{
    auto c = configuration();
    // Neither the configuration nor the delegate names a feed now, so start has to fail and the
    // updater stays unable to check.
    c.feedURL = QUrl();
    makeUpdater(c);
    const auto failed = updater->start();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, UpdateError::AppcastError);
    EXPECT_FALSE(updater->canCheckForUpdates());
    // Without a successful start this does nothing at all: the event list stays empty, without
    // even a "checking" prompt.
    updater->checkForUpdates();
    spinEventLoop(50ms);
    EXPECT_TRUE(events.isEmpty());

    makeUpdater();
    EXPECT_TRUE(updater->automaticallyChecksForUpdates()); // default on
    EXPECT_FALSE(updater->canCheckForUpdates());
    updater->setAutomaticallyChecksForUpdates(false);
    // The second call changes nothing and must not emit the signal again, so the spy holds one
    // value.
    updater->setAutomaticallyChecksForUpdates(false);
    ASSERT_EQ(spies->automatic, QList<bool>({ false }));
    EXPECT_FALSE(defaults->value(kUpdaterAutomaticChecksKey).toBool());

    ASSERT_TRUE(updater->start().ok());
    // Starting again is accepted and has no further effect, as the single canCheck signal shows.
    ASSERT_TRUE(updater->start().ok());
    EXPECT_EQ(spies->canCheck, QList<bool>({ true }));
    EXPECT_FALSE(updater->nextScheduledCheck());

    // A session holds the flags; a second check meanwhile does nothing.
    driver.offerChoice.reset();
    updater->checkForUpdates();
    // Both flags have already changed when checkForUpdates returns, before the event loop has run.
    EXPECT_TRUE(updater->sessionInProgress());
    EXPECT_FALSE(updater->canCheckForUpdates());
    ASSERT_TRUE(waitUntil([&] { return !driver.offered.isEmpty(); }, 30s));
    updater->checkForUpdates();
    updater->checkForUpdatesInBackground();
    spinEventLoop(50ms);
    EXPECT_EQ(events.count("driver:checking"), 1);
    EXPECT_EQ(requestsTo("/appcast.xml"), 1);
    EXPECT_EQ(spies->session, QList<bool>({ true }));
    EXPECT_EQ(spies->canCheck, QList<bool>({ true, false }));

    // The user cancels the check while the feed loads: the cycle ends quietly.
    updater.reset();
    // The server takes the request but never completes an answer, which keeps the feed loading
    // until the cancellation.
    routes["/slow.xml"] = [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::stalled(); };
    c = configuration();
    c.feedURL = server->url("/slow.xml");
    makeUpdater(c);
    startQuietly();
    events.clear();
    updater->checkForUpdates();
    // Waits for the request to reach the server, so the cancellation meets a load that is really
    // under way.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/slow.xml") == 1; }, 30s));
    driver.cancelCheck();
    ASSERT_TRUE(waitUntil([&] { return !updater->sessionInProgress(); }, 30s));
    EXPECT_EQ(events.last(), "delegate:finished user none");
    EXPECT_EQ(delegate.finished.last(), std::nullopt);
    EXPECT_TRUE(driver.errors.isEmpty());
    EXPECT_EQ(spies->session, QList<bool>({ true, false }));
    // The new updater has new spies, so the list starts over: true at the start, false during the
    // session and true again after the cancellation.
    EXPECT_EQ(spies->canCheck, QList<bool>({ true, false, true }));
    EXPECT_TRUE(updater->canCheckForUpdates());
}

// A prompt that goes away without an answer (its window, or the driver, gone)
// counts as "later": the cycle ends instead of holding the session for good.
TEST_F(AppcastUpdaterTest, AReplyTheDriverLetsGoOfUnansweredCountsAsLater)
{
    driver.offerChoice.reset();
    makeUpdater();
    startQuietly();
    updater->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !driver.offered.isEmpty(); }, 30s));
    // Time passing does not end the cycle while the reply is still held; only letting go of it
    // below does.
    spinEventLoop(50ms);
    EXPECT_TRUE(updater->sessionInProgress());
    driver.heldOffer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return !updater->sessionInProgress(); }, 30s));
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_EQ(requestsTo("/update.zip"), 0);
    EXPECT_TRUE(events.contains("delegate:choice " + choiceName(UpdateUserChoice::Dismiss) + " 101"))
        << events.join("\n").toStdString();
    EXPECT_EQ(events.count("delegate:finished user none"), 1);

    // The updater gone while its offer shows: letting go of the reply then ends
    // the suspended cycle without touching anything.
    updater->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return driver.offered.size() == 2; }, 30s));
    // Here the order is reversed: the updater goes first and the reply afterwards, so releasing
    // the reply must not reach into the destroyed updater.
    updater.reset();
    driver.heldOffer = nullptr;
    spinEventLoop(50ms);
    EXPECT_EQ(requestsTo("/update.zip"), 0);
    EXPECT_EQ(treeFingerprint(prefix), installedTree);

    // An error alert closed without acknowledging it ends the cycle too.
    makeUpdater();
    startQuietly();
    driver.acknowledgesErrors = false;
    setFeed({ ItemSpec {} }, "<!DOCTYPE rss [<!ENTITY x \"y\">]>");
    events.clear();
    updater->checkForUpdates();
    // The driver never acknowledges, so the session can end only because the acknowledgement was
    // dropped.
    ASSERT_TRUE(waitUntil([&] { return !driver.errors.isEmpty() && !updater->sessionInProgress(); }, 30s));
    EXPECT_EQ(events.last(), "delegate:finished user " + errorName(driver.errors[0]));
}

TEST_F(AppcastUpdaterTest, BackgroundChecksFollowTheScheduleOfTheStoredLastCheck)
{
    driver.offerChoice = UpdateUserChoice::Dismiss;
    auto c = configuration();
    c.firstCheckDelay = 20ms;

    // Checked an hour ago: the next check is 23 hours off.
    defaults->setValue(kUpdaterLastCheckTimeKey, clock.addSecs(-3600));
    // Made after the stored time is set, and started directly instead of through startQuietly,
    // because automatic checks have to stay on here.
    makeUpdater(c);
    ASSERT_TRUE(updater->start().ok());
    ASSERT_TRUE(updater->nextScheduledCheck());
    // The default interval is 24 hours: the last check was one hour before the clock's time, which
    // leaves 23.
    EXPECT_EQ(*updater->nextScheduledCheck(), clock.addSecs(23 * 3600));
    spinEventLoop(200ms);
    EXPECT_EQ(requestsTo("/appcast.xml"), 0);

    // Last checked 25 hours ago: one check soon after start, then the next in 24 hours.
    updater.reset();
    defaults->setValue(kUpdaterLastCheckTimeKey, clock.addSecs(-25 * 3600));
    makeUpdater(c);
    ASSERT_TRUE(updater->start().ok());
    // 25 hours is past the 24-hour interval, so the check is due at once and only the first-check
    // delay of 20 ms is added.
    EXPECT_EQ(*updater->nextScheduledCheck(), clock.addMSecs(20));
    ASSERT_TRUE(waitUntil([&] { return delegate.finished.size() == 1 && !updater->sessionInProgress(); }, 30s));
    EXPECT_EQ(events.count("driver:found 101 user=0 stage=0 info=0"), 1);
    // The cycle stores the injected clock's time as the last check, which is what the next due
    // time is counted from.
    EXPECT_EQ(defaults->value(kUpdaterLastCheckTimeKey).toDateTime(), clock);
    EXPECT_EQ(*updater->nextScheduledCheck(), clock.addSecs(24 * 3600));

    // A short interval with the clock standing still: the timer finds nothing due;
    // once the clock has moved past it, the next check runs.
    updater.reset();
    c.checkInterval = 100ms;
    makeUpdater(c);
    ASSERT_TRUE(updater->start().ok());
    // Several intervals pass in real time, but by the injected clock none has passed since the
    // stored check, so the count stays at the one request made earlier.
    spinEventLoop(400ms);
    EXPECT_EQ(requestsTo("/appcast.xml"), 1);
    // Moves the clock exactly one interval past the stored check, which is already enough for the
    // next check to be due.
    clock = clock.addMSecs(100);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/appcast.xml") == 2 && !updater->sessionInProgress(); }, 30s));

    // Turning automatic checks off stops the schedule.
    updater->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updater->nextScheduledCheck());
    // Far past the interval, so a schedule that was still running would send a third request
    // during the spin below.
    clock = clock.addSecs(3600);
    spinEventLoop(300ms);
    EXPECT_EQ(requestsTo("/appcast.xml"), 2);
}

} // namespace
