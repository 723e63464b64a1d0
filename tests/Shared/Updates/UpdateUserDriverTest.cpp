/*
 * Checks the rules that decide whether an offered update is shown to the user, and how
 * UpdateUserDriver relays updater callbacks to the driver it wraps. Version comparison and the
 * dismissal record are tested directly. The fixture tests wrap a RecordingDriver in the real
 * driver and subscribe to the posted settings states; both sources write to one Timeline, so a
 * test can assert the order of posts and forwarded calls. The recorder keeps the callbacks it is
 * given, and a test invokes them later to play the user's part.
 */
#include "Shared/Updates/UpdateUserDriver.h"
#include "FakeSoftwareUpdater.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateVersion.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vx;

namespace {

// A missing optional leaves the key out, while an empty QString is stored as an empty value.
// VersionOfAnItem depends on that difference.
AppcastItem item(
    std::optional<QString> enclosureShortVersion, std::optional<QString> itemShortVersion, const QString& build)
{
    // The enclosure map and the top-level dictionary use the same key, so an item can carry two
    // competing short versions.
    const QString key = Appcast::updaterPrefix + QStringLiteral("shortVersionString");
    AppcastItem result;
    result.elements << AppcastElement { {}, QStringLiteral("enclosure"), {}, {} };
    result.versionString = build;
    QVariantMap enclosure { { QStringLiteral("url"), QStringLiteral("https://updates.example/a.zip") } };
    if (enclosureShortVersion)
        enclosure.insert(key, *enclosureShortVersion);
    result.propertyDictionary.insert(QStringLiteral("enclosure"), enclosure);
    if (itemShortVersion)
        result.propertyDictionary.insert(key, *itemShortVersion);
    return result;
}

// Sets the short version in the enclosure and leaves the item-level key out.
AppcastItem item(const QString& shortVersion, const QString& build)
{
    return item(shortVersion, std::nullopt, build);
}

// One timeline of what the driver posted and what reached the standard driver.
struct Timeline {
    // State posts start with "post "; the other entries are calls that reached the recorder. The
    // filters in the tests depend on these prefixes.
    QStringList events;
    // The same posts as typed values, in posting order, for comparing progress numbers without
    // going through text.
    QList<UpdateSettingsState> posted;
};

// The standard driver's stand-in: notes each call and keeps the replies.
class RecordingDriver : public UpdateUserDriving {
public:
    // The timeline is shared rather than owned, so its log survives when a test replaces or
    // destroys the driver.
    explicit RecordingDriver(std::shared_ptr<Timeline> timeline)
        : timeline_(std::move(timeline))
    {
    }
    // Filled by both showUpdateFound and showReadyToInstallAndRelaunch, so the latest prompt wins.
    // It stays empty until a prompt arrives, which offer() uses to tell whether one was shown.
    std::function<void(UpdateUserChoice)> foundReply;
    // Empty until an error alert is forwarded; the error test polls it to learn that the alert has
    // appeared.
    std::function<void()> errorAcknowledgement;
    std::function<void()> cancellation;
    std::function<void()> retryTermination;

    void showUserInitiatedUpdateCheck(std::function<void()>) override { note(QStringLiteral("userCheck")); }
    void showUpdateFound(
        const AppcastItem& found, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply) override
    {
        // Flags and stages are logged as integers: a user-initiated offer of an item not yet
        // downloaded reads "found 150 user=1 stage=0".
        note(QStringLiteral("found %1 user=%2 stage=%3")
                 .arg(found.versionString)
                 .arg(int(state.userInitiated))
                 .arg(state.stage));
        foundReply = std::move(reply);
    }
    void showUpdateNotFound(const UpdateError&, std::function<void()>) override { note(QStringLiteral("notFound")); }
    void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) override
    {
        note(QStringLiteral("error ") + error.description);
        errorAcknowledgement = std::move(acknowledgement);
    }
    void showDownloadInitiated(std::function<void()> cancel) override
    {
        note(QStringLiteral("downloadInitiated"));
        cancellation = std::move(cancel);
    }
    void showDownloadDidReceiveExpectedContentLength(quint64 length) override
    {
        note(QStringLiteral("expected %1").arg(length));
    }
    void showDownloadDidReceiveData(quint64 length) override { note(QStringLiteral("data %1").arg(length)); }
    void showDownloadDidStartExtractingUpdate() override { note(QStringLiteral("extracting")); }
    void showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply) override
    {
        note(QStringLiteral("readyToInstall"));
        foundReply = std::move(reply);
    }
    void showInstallingUpdate(bool terminated, std::function<void()> retry) override
    {
        note(QStringLiteral("installing terminated=%1").arg(int(terminated)));
        retryTermination = std::move(retry);
    }
    void dismissUpdateInstallation() override { note(QStringLiteral("dismiss")); }

private:
    void note(const QString& event) { timeline_->events << event; }
    std::shared_ptr<Timeline> timeline_;
};

// Googletest builds a new fixture for each test, so defaults, timeline and remembered dismissals
// start fresh. Within a test, makeDriver() renews the driver alone.
class UpdateUserDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests choose the environment through defaults_, so a value inherited from the
        // calling shell must not take part.
        qunsetenv("VENDREL_APP_ENVIRONMENT");
        // Must come before makeDriver(), which hands defaults_ to the driver. No environment is
        // stored at first, and the tests expect that to count as production.
        defaults_ = std::make_shared<UserDefaults>(dir_.filePath(QStringLiteral("Preferences/suite.ini")));
        // Everything posted, noted synchronously in the posting call.
        connection_ = QObject::connect(&UpdateSettingsStateNotifications::shared(),
            &UpdateSettingsStateNotifications::posted, [timeline = timeline_](const QVariantMap& userInfo) {
                const auto state = userInfo.value(QStringLiteral("state")).value<UpdateSettingsState>();
                timeline->posted << state;
                timeline->events << QStringLiteral("post ") + debugText(state);
            });
        makeDriver();
    }
    // The sender comes from shared() and not from the fixture, so nothing else here ends the
    // connection. Left open, it would go on adding later tests' posts to this timeline.
    void TearDown() override { QObject::disconnect(connection_); }

    // Stands in for an application restart: the new driver has an empty reminder session, while
    // the defaults and the timeline carry over. The running version is 1.4 build 140, the baseline
    // for the offers in the fixture tests.
    void makeDriver()
    {
        auto standard = std::make_unique<RecordingDriver>(timeline_);
        // Taken before the move, because the driver owns the recorder afterwards. The pointer is
        // valid just as long as this driver_ lives.
        standard_ = standard.get();
        driver_ = std::make_unique<UpdateUserDriver>(
            std::move(standard), DatabaseAppVersion { QStringLiteral("1.4"), QStringLiteral("140") }, defaults_);
    }

    // Offers `found` and answers for the user with `choice` when it is shown;
    // returns what the updater was told, and whether a prompt was shown.
    std::pair<std::optional<UpdateUserChoice>, bool> offer(
        const AppcastItem& found, bool userInitiated, UpdateUserChoice choice = UpdateUserChoice::Dismiss)
    {
        // Stays empty if the driver never replies, so callers can tell "no answer" from Dismiss.
        std::optional<UpdateUserChoice> answer;
        // Without the reset, a reply left from an earlier offer would make a suppressed one look
        // as if it had been shown.
        standard_->foundReply = nullptr;
        // The callback refers to a local variable, so the reply kept by the recorder must not be
        // called again once offer() has returned.
        driver_->showUpdateFound(found, UserUpdateState { userInitiated, UserUpdateState::NotDownloaded },
            [&](UpdateUserChoice c) { answer = c; });
        // Read straight after the call, so this relies on the driver forwarding an offer
        // synchronously. When nothing was shown, `choice` goes unused and the answer is the
        // driver's own.
        const bool shown = bool(standard_->foundReply);
        if (shown)
            standard_->foundReply(choice);
        return { answer, shown };
    }

    // Declared first and so destroyed last: defaults_ works on a file inside this directory.
    QTemporaryDir dir_;
    std::shared_ptr<UserDefaults> defaults_;
    // Created with the fixture because SetUp() captures it in the connection before the first
    // driver exists.
    std::shared_ptr<Timeline> timeline_ = std::make_shared<Timeline>();
    QMetaObject::Connection connection_;
    RecordingDriver* standard_ = nullptr;
    std::unique_ptr<UpdateUserDriver> driver_;
};

} // namespace

// The build comes from versionString, and the short version from the enclosure first. An enclosure
// value hides the item's value even when empty: with "" in the enclosure and 1.9 on the item the
// result is no version, not 1.9.
TEST(UpdateVersionTest, VersionOfAnItem)
{
    struct Row {
        const char* name;
        AppcastItem item;
        std::optional<DatabaseAppVersion> expected;
    };
    const Row rows[] = {
        { "from the enclosure", item(QStringLiteral("2.0"), QStringLiteral("1.9"), QStringLiteral("200")),
            DatabaseAppVersion { QStringLiteral("2.0"), QStringLiteral("200") } },
        { "from the item", item(std::nullopt, QStringLiteral("1.9"), QStringLiteral("190")),
            DatabaseAppVersion { QStringLiteral("1.9"), QStringLiteral("190") } },
        { "none", item(std::nullopt, std::nullopt, QStringLiteral("190")), std::nullopt },
        { "empty in the enclosure", item(QString(), QStringLiteral("1.9"), QStringLiteral("190")), std::nullopt },
        { "empty in the item", item(std::nullopt, QString(), QStringLiteral("190")), std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UpdateVersion::version(row.item), row.expected);
    }
}

TEST(UpdateVersionTest, NewerNeedsAHigherVersionAndAHigherBuild)
{
    struct Row {
        DatabaseAppVersion candidate;
        DatabaseAppVersion running;
        bool orderedBefore; // running before candidate
        bool newer;
    };
    auto v = [](const char* marketing, const char* build) {
        return DatabaseAppVersion { QString::fromLatin1(marketing), QString::fromLatin1(build) };
    };
    // An empty build on either side rules out "newer", even where the marketing version alone
    // settles the order, as with 1.5 over 1.4.
    const Row rows[] = {
        { v("1.5", "150"), v("1.4", "140"), true, true },
        { v("1.4", "141"), v("1.4", "140"), true, true }, // same marketing: the build decides
        { v("1.10", "1000"), v("1.9", "999"), true, true }, // numeric, not textual
        { v("1.5", "139"), v("1.4", "140"), true, false }, // higher marketing, lower build
        { v("1.5", "140"), v("1.4", "140"), true, false }, // higher marketing, same build
        { v("1.4", "140"), v("1.4", "140"), false, false }, // the same versions
        { v("1.3", "150"), v("1.4", "140"), false, false }, // lower marketing, higher build
        { v("1.5", "150"), v("1.4", ""), true, false }, // running build empty
        { v("1.5", ""), v("1.4", "140"), true, false }, // candidate build empty
        { v("1.4.0b", "141"), v("1.4.0B", "140"), true, true }, // letters ignore case
    };
    for (const Row& row : rows) {
        const QString name = row.candidate.marketingVersion + u'/' + row.candidate.build + QStringLiteral(" over ")
            + row.running.marketingVersion + u'/' + row.running.build;
        SCOPED_TRACE(name.toStdString());
        // The two functions take their arguments in opposite order: running first here, candidate
        // first in isNewer.
        EXPECT_EQ(UpdateVersion::isOrderedBefore(row.running, row.candidate), row.orderedBefore);
        EXPECT_EQ(UpdateVersion::isNewer(row.candidate, row.running), row.newer);
    }
}

// Pins the exact sentence, so a change of wording has to be made here as well.
TEST(UpdateVersionTest, NotNewerErrorText)
{
    const UpdateError error = UpdateVersion::notNewerError();
    EXPECT_EQ(error.domain, UpdateError::Domain::Updater);
    EXPECT_EQ(error.code, UpdateError::NotNewer);
    EXPECT_EQ(error.description, QStringLiteral("The update is not newer than the installed version."));
}

// Skip and Install leave no trace in the session, and a dismissal counts for the environment it
// was recorded under.
TEST(UpdateReminderSessionTest, OnlyDismissalsAreKeptPerEnvironment)
{
    UpdateReminderSession session;
    session.record(UpdateUserChoice::Skip, QStringLiteral("150"), AppEnvironment::Production);
    session.record(UpdateUserChoice::Install, QStringLiteral("151"), AppEnvironment::Production);
    session.record(UpdateUserChoice::Dismiss, QStringLiteral("152"), AppEnvironment::Production);
    session.record(UpdateUserChoice::Dismiss, QStringLiteral("152"), AppEnvironment::Production);
    session.record(UpdateUserChoice::Dismiss, QStringLiteral("160"), AppEnvironment::Staging);

    EXPECT_FALSE(session.isDeferred(QStringLiteral("150"), AppEnvironment::Production));
    EXPECT_FALSE(session.isDeferred(QStringLiteral("151"), AppEnvironment::Production));
    EXPECT_TRUE(session.isDeferred(QStringLiteral("152"), AppEnvironment::Production));
    EXPECT_FALSE(session.isDeferred(QStringLiteral("152"), AppEnvironment::Staging));
    EXPECT_TRUE(session.isDeferred(QStringLiteral("160"), AppEnvironment::Staging));
    // Of the four production records one entry remains: 150 and 151 were not dismissals, and 152
    // was recorded twice but is kept once.
    EXPECT_EQ(session.deferredVersions().at(AppEnvironment::Production).size(), 1);
}

// The user is not prompted even for a check they started. The last two rows have build 150, above
// the running 140, so it is the unusable short version alone that rules them out.
TEST_F(UpdateUserDriverTest, UpdatesThatAreNotNewerAreDismissedSilently)
{
    const AppcastItem rows[] = {
        item(QStringLiteral("1.5"), QStringLiteral("139")), // higher marketing, lower build
        item(QStringLiteral("1.5"), QStringLiteral("140")), // higher marketing, same build
        item(QStringLiteral("1.4"), QStringLiteral("140")), // the same versions
        item(std::nullopt, std::nullopt, QStringLiteral("150")), // no short version
        item(QString(), std::nullopt, QStringLiteral("150")), // an empty one
    };
    for (const AppcastItem& found : rows) {
        SCOPED_TRACE(found.versionString.toStdString());
        for (const bool userInitiated : { false, true }) {
            const auto [answer, shown] = offer(found, userInitiated);
            EXPECT_EQ(answer, UpdateUserChoice::Dismiss);
            EXPECT_FALSE(shown);
        }
    }
    // Nothing at all may be logged, so a rejected offer is neither forwarded as "notFound" nor as
    // an error, and no state is posted.
    EXPECT_TRUE(timeline_->events.isEmpty()) << timeline_->events.join(u'\n').toStdString();
    // The automatic Dismiss must not be stored as if the user had chosen it.
    EXPECT_TRUE(driver_->reminderSession().deferredVersions().empty());

    // With an empty running build nothing is newer.
    driver_ = std::make_unique<UpdateUserDriver>(std::make_unique<RecordingDriver>(timeline_),
        DatabaseAppVersion { QStringLiteral("1.4"), QString() }, defaults_);
    std::optional<UpdateUserChoice> answer;
    // Calls the driver directly because offer() goes through standard_, which belonged to the
    // driver just replaced. Version 9.0 (900) would beat any build used here, so the empty running
    // build is what decides.
    driver_->showUpdateFound(item(QStringLiteral("9.0"), QStringLiteral("900")), UserUpdateState { true, 0 },
        [&](UpdateUserChoice c) { answer = c; });
    EXPECT_EQ(answer, UpdateUserChoice::Dismiss);
    EXPECT_TRUE(timeline_->events.isEmpty());
}

TEST_F(UpdateUserDriverTest, DismissedVersionStaysHiddenFromBackgroundChecksOfItsEnvironment)
{
    // 1.5 (150) is newer than the running 1.4 (140), so the version rule plays no part in the
    // dismissals below.
    const AppcastItem x = item(QStringLiteral("1.5"), QStringLiteral("150"));

    // The user dismisses X offered by a background check.
    auto [answer, shown] = offer(x, false, UpdateUserChoice::Dismiss);
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, UpdateUserChoice::Dismiss) << "the user's choice reaches the updater";

    // A later background check: dismissed without a prompt.
    std::tie(answer, shown) = offer(x, false);
    EXPECT_FALSE(shown);
    // The answer is Dismiss in both cases; `shown` is what separates a suppressed offer from one
    // the user turned down.
    EXPECT_EQ(answer, UpdateUserChoice::Dismiss);

    // A check the user starts shows it again.
    std::tie(answer, shown) = offer(x, true, UpdateUserChoice::Install);
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, UpdateUserChoice::Install);

    // In the other environment it is offered again.
    defaults_->setValue(QStringLiteral("appEnvironment"), QStringLiteral("staging"));
    // The same driver sees the change, so the environment is read at each offer and not fixed at
    // construction.
    std::tie(answer, shown) = offer(x, false, UpdateUserChoice::Skip);
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, UpdateUserChoice::Skip);

    // And after a restart, in the first one as well.
    defaults_->setValue(QStringLiteral("appEnvironment"), QStringLiteral("production"));
    // Neither the Install given to the manual check nor the Skip in staging has lifted the
    // production dismissal of build 150.
    std::tie(answer, shown) = offer(x, false);
    EXPECT_FALSE(shown);
    // The new driver gets the same defaults_ and still offers the version, so dismissals live in
    // the driver's memory and are not persisted.
    makeDriver();
    std::tie(answer, shown) = offer(x, false);
    EXPECT_TRUE(shown);
}

// The environment is captured when the update is offered. Here the offer is made in production and
// the answer comes after the switch to staging, so the dismissal is filed under production.
TEST_F(UpdateUserDriverTest, DismissalCountsForTheEnvironmentOfTheOffer)
{
    const AppcastItem x = item(QStringLiteral("1.5"), QStringLiteral("150"));
    // offer() answers at once and would leave no moment in which to switch environments, so the
    // reply is held back here.
    driver_->showUpdateFound(x, UserUpdateState { false, 0 }, [](UpdateUserChoice) {});
    // The environment changes while the prompt is open.
    defaults_->setValue(QStringLiteral("appEnvironment"), QStringLiteral("staging"));
    standard_->foundReply(UpdateUserChoice::Dismiss);

    EXPECT_TRUE(driver_->reminderSession().isDeferred(QStringLiteral("150"), AppEnvironment::Production));
    EXPECT_FALSE(driver_->reminderSession().isDeferred(QStringLiteral("150"), AppEnvironment::Staging));
    // This offer is itself answered with Dismiss, which defers the build in staging too, so it has
    // to follow the check above.
    EXPECT_TRUE(offer(x, false).second) << "staging still offers it";
}

// Both choices run against one driver, so a Skip that was wrongly remembered would also hide the
// Install round.
TEST_F(UpdateUserDriverTest, SkipOrInstallDoesNotDeferTheVersion)
{
    const AppcastItem x = item(QStringLiteral("1.5"), QStringLiteral("150"));
    for (const UpdateUserChoice choice : { UpdateUserChoice::Skip, UpdateUserChoice::Install }) {
        SCOPED_TRACE(int(choice));
        const auto [answer, shown] = offer(x, false, choice);
        EXPECT_TRUE(shown);
        EXPECT_EQ(answer, choice);
        // The driver passes a skip on to the updater but does not filter by it.
        EXPECT_TRUE(offer(x, false, choice).second) << "the next background check offers it again";
    }
    EXPECT_TRUE(driver_->reminderSession().deferredVersions().empty());
}

// The reply wrapper also records the dismissal in the driver's session, so it has to cope with
// that driver being gone and still pass the choice on.
TEST_F(UpdateUserDriverTest, ReplyAfterTheDriverIsGoneStillReachesTheUpdater)
{
    std::optional<UpdateUserChoice> answer;
    driver_->showUpdateFound(item(QStringLiteral("1.5"), QStringLiteral("150")), UserUpdateState { false, 0 },
        [&](UpdateUserChoice c) { answer = c; });
    // A copy is needed because the recorder holding foundReply is destroyed together with driver_.
    auto reply = standard_->foundReply; // the prompt outlives the driver
    driver_.reset();
    reply(UpdateUserChoice::Dismiss);
    EXPECT_EQ(answer, UpdateUserChoice::Dismiss);
}

// A state must be posted before the matching call is forwarded, so that listeners are up to date
// by the time the standard driver shows its window.
TEST_F(UpdateUserDriverTest, PostsEachStateBeforeTheStandardDriverShowsIt)
{
    const AppcastItem x = item(QStringLiteral("1.5"), QStringLiteral("150"));
    // An offer that still has to be downloaded posts no state; the next one, already downloaded,
    // posts readyToInstall first.
    driver_->showUpdateFound(x, UserUpdateState { false, UserUpdateState::NotDownloaded }, [](UpdateUserChoice) {});
    driver_->showUpdateFound(x, UserUpdateState { true, UserUpdateState::Downloaded }, [](UpdateUserChoice) {});
    driver_->showDownloadDidStartExtractingUpdate();
    driver_->showReadyToInstallAndRelaunch([](UpdateUserChoice) {});
    int retries = 0;
    driver_->showInstallingUpdate(true, [&] { ++retries; });
    // Runs the closure given to showInstallingUpdate, proving that the retry is handed through.
    standard_->retryTermination();
    driver_->showUserInitiatedUpdateCheck([] {});
    driver_->dismissUpdateInstallation();

    // Comparing the whole list checks the order and also the absence of posts for the first offer,
    // the manual check and the dismissal.
    EXPECT_EQ(timeline_->events,
        QStringList({
            QStringLiteral("found 150 user=0 stage=0"),
            QStringLiteral("post readyToInstall"),
            QStringLiteral("found 150 user=1 stage=1"),
            QStringLiteral("post verifying"),
            QStringLiteral("extracting"),
            QStringLiteral("post readyToInstall"),
            QStringLiteral("readyToInstall"),
            QStringLiteral("post installing"),
            QStringLiteral("installing terminated=1"),
            QStringLiteral("userCheck"),
            QStringLiteral("dismiss"),
        }));
    EXPECT_EQ(retries, 1);
}

// Data callbacks carry increments, which the driver adds up; the expected length is a total that
// replaces the previous one. Each new download resets both.
TEST_F(UpdateUserDriverTest, DownloadProgressCountsFromEachNewDownload)
{
    test::FakeSoftwareUpdater updater;
    // The store has its own defaults file and exists before the first progress call, so it can
    // follow the posts from the beginning.
    QTemporaryDir storeDir;
    UpdateSettingsStore store(
        updater, std::make_shared<UserDefaults>(storeDir.filePath(QStringLiteral("store.ini"))), nullptr);

    int cancelled = 0;
    driver_->showDownloadInitiated([&] { ++cancelled; });
    driver_->showDownloadDidReceiveExpectedContentLength(1000);
    driver_->showDownloadDidReceiveData(100);
    driver_->showDownloadDidReceiveData(200);
    // 100 + 200 = 300 bytes of 1000. The extra parentheses keep the macro from splitting the
    // braced value at its comma.
    EXPECT_EQ(driver_->progress(), (UpdateDownloadProgress { 300, 1000 }));
    standard_->cancellation();
    EXPECT_EQ(cancelled, 1) << "the cancellation is passed through";
    // The store follows through the event loop.
    ASSERT_TRUE(test::waitUntil([&] {
        return store.updateState() == UpdateSettingsState::downloading({ 300, 1000 });
    }));

    // A new download starts from nothing, the expected length included.
    driver_->showDownloadInitiated([] {});
    // Data arrives before the length on purpose: the state is 50 of 0, then 50 of 400. A leftover
    // from the first download would show up as 350 or 1000.
    driver_->showDownloadDidReceiveData(50);
    driver_->showDownloadDidReceiveExpectedContentLength(400);

    // The cancellation posts nothing itself: after 300 of 1000 the next state is the 0 of 0 of the
    // second download.
    EXPECT_EQ(timeline_->posted,
        QList<UpdateSettingsState>({
            UpdateSettingsState::downloading({ 0, 0 }),
            UpdateSettingsState::downloading({ 0, 1000 }),
            UpdateSettingsState::downloading({ 100, 1000 }),
            UpdateSettingsState::downloading({ 300, 1000 }),
            UpdateSettingsState::downloading({ 0, 0 }),
            UpdateSettingsState::downloading({ 50, 0 }),
            UpdateSettingsState::downloading({ 50, 400 }),
        }));
    EXPECT_EQ(timeline_->events.filter(QStringLiteral("post")).size(), 7);
    // Anchored at the start so that "post ..." entries cannot match through their state text.
    EXPECT_EQ(timeline_->events.filter(QRegularExpression(QStringLiteral("^(data|expected|downloadInitiated)"))),
        QStringList({ QStringLiteral("downloadInitiated"), QStringLiteral("expected 1000"), QStringLiteral("data 100"),
            QStringLiteral("data 200"), QStringLiteral("downloadInitiated"), QStringLiteral("data 50"),
            QStringLiteral("expected 400") }));
}

// An updater error is first offered to the asynchronous fallback. If that returns true the driver
// acknowledges the error itself and shows no alert; if it returns false, or none is set, the alert
// is forwarded and the user's closing it acknowledges.
TEST_F(UpdateUserDriverTest, UpdaterErrorGoesToTheOfflineFallbackFirst)
{
    struct Row {
        const char* name;
        std::optional<bool> fallback; // none: no fallback set
        bool alertShown;
    };
    const Row rows[] = {
        { "fallback offers the cached update", true, false },
        { "fallback has nothing", false, true },
        { "no fallback", std::nullopt, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new driver per row clears the fallback and the kept acknowledgement. Otherwise the
        // last row would inherit the fallback of the row before.
        makeDriver();
        timeline_->events.clear();
        timeline_->posted.clear();
        QList<UpdateError> asked;
        if (row.fallback) {
            const bool offered = *row.fallback;
            // A coroutine lambda's captures live in the closure, not in the coroutine frame, so
            // the driver has to keep the stored function alive until the task has finished.
            driver_->setPrepareOfflineFallback([&asked, offered](UpdateError error) -> QCoro::Task<bool> {
                // A QCoro::Task runs at once up to its first suspension, so this entry marks the
                // moment the driver calls the fallback.
                asked << error;
                QTimer timer;
                timer.setSingleShot(true);
                // The short wait makes the result arrive in a later turn of the event loop, so the
                // driver really has to await it.
                timer.start(5);
                co_await qCoro(timer).waitForTimeout();
                co_return offered;
            });
        }
        const UpdateError error = UpdateError::updater(UpdateError::AppcastError, QStringLiteral("feed unreachable"))
                                      .wrapping(UpdateError::urlLoading(UpdateError::NotConnectedToInternet));
        int acknowledged = 0;
        driver_->showUpdaterError(error, [&] { ++acknowledged; });
        EXPECT_TRUE(asked.isEmpty()) << "the callback returns before the work starts";
        // Holds for the row without a fallback too: its alert is also deferred to the event loop.
        EXPECT_TRUE(timeline_->events.isEmpty());

        if (row.alertShown) {
            ASSERT_TRUE(test::waitUntil([&] { return bool(standard_->errorAcknowledgement); }));
            EXPECT_EQ(timeline_->events, QStringList({ QStringLiteral("error feed unreachable") }));
            EXPECT_EQ(acknowledged, 0) << "the alert acknowledges when the user closes it";
            standard_->errorAcknowledgement();
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return acknowledged > 0; }));
        }
        // Leaves time for a stray second acknowledgement or a late alert, which the exact counts
        // below would then catch.
        test::spinEventLoop(std::chrono::milliseconds(30));
        EXPECT_EQ(acknowledged, 1);
        // The fallback is asked once and receives the error unchanged.
        EXPECT_EQ(asked, row.fallback ? QList<UpdateError>({ error }) : QList<UpdateError>());
        EXPECT_EQ(timeline_->events.filter(QStringLiteral("error")).size(), row.alertShown ? 1 : 0);
        EXPECT_TRUE(timeline_->posted.isEmpty()) << "an updater error posts no state";
    }
}
