#include "Shared/Updates/UpdateSettingsStore.h"
#include "FakeSoftwareUpdater.h"
#include "Shared/Config/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace vx;
using vx::test::FakeSoftwareUpdater;
using Kind = UpdateSettingsState::Kind;

namespace {

const QString kDownloadsKey = QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey);
const QString kUpdaterKey = QString::fromLatin1(kUpdaterAutomaticallyUpdateKey);

// A real settings file in a temporary folder; `reread` opens it anew, so what
// a store wrote is seen as the next launch would see it.
class SettingsFile {
public:
    SettingsFile()
        : path_(dir_.filePath(QStringLiteral("Preferences/suite.ini")))
        , defaults_(std::make_shared<UserDefaults>(path_))
    {
    }
    std::shared_ptr<UserDefaults> defaults() const { return defaults_; }
    std::optional<QVariant> reread() const
    {
        defaults_->sync();
        UserDefaults next(path_);
        if (!next.contains(kDownloadsKey))
            return std::nullopt;
        return next.value(kDownloadsKey);
    }

private:
    QTemporaryDir dir_;
    QString path_;
    std::shared_ptr<UserDefaults> defaults_;
};

QStringList switchLines(const test::LogCapture& logs)
{
    QStringList lines;
    for (const QString& line : logs.linesContaining(QStringLiteral("[App] Updated automatic update")))
        lines << line.mid(line.indexOf(QStringLiteral("[App]")));
    return lines;
}

// Lets every queued delivery of the store run.
void settle()
{
    test::spinEventLoop(std::chrono::milliseconds(20));
}

std::unique_ptr<UpdateSettingsStore> makeStore(
    FakeSoftwareUpdater& updater, const SettingsFile& file, UpdateSettingsStore::ShowBackgroundDownload show = {})
{
    auto store = std::make_unique<UpdateSettingsStore>(updater, file.defaults(), std::move(show));
    settle();
    return store;
}

bool postAndWait(UpdateSettingsStore& store, const UpdateSettingsState& state)
{
    UpdateSettingsStore::postStateChange(state);
    return test::waitUntil([&] { return store.updateState() == state; });
}

} // namespace

// First and later launches: the application's download setting is seeded once
// from the updater's own automatic-install key, and only with checks on.
TEST(UpdateSettingsStoreTest, SeedsTheDownloadSettingOnceFromTheUpdatersInstallKey)
{
    struct Row {
        const char* name;
        bool automaticChecks;
        std::optional<bool> updaterKey; // none: absent
        std::optional<bool> stored; // none: first launch
        bool expected;
    };
    const Row rows[] = {
        { "first launch, checks on, install key true", true, true, std::nullopt, true },
        { "first launch, checks on, install key absent", true, std::nullopt, std::nullopt, false },
        { "first launch, checks on, install key false", true, false, std::nullopt, false },
        { "first launch, checks off, install key true", false, true, std::nullopt, false },
        { "stored false stays false whatever the install key", true, true, false, false },
        { "stored true stays true with checks on", true, false, true, true },
        { "stored true is turned off while checks are off", false, true, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFile file;
        if (row.updaterKey)
            file.defaults()->setValue(kUpdaterKey, *row.updaterKey);
        if (row.stored)
            file.defaults()->setValue(kDownloadsKey, *row.stored);
        FakeSoftwareUpdater updater;
        updater.setAutomaticallyChecksForUpdates(row.automaticChecks);

        auto store = makeStore(updater, file);

        EXPECT_EQ(store->automaticallyChecksForUpdates(), row.automaticChecks);
        EXPECT_EQ(store->automaticallyDownloadsUpdates(), row.expected);
        const std::optional<QVariant> written = file.reread();
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->toBool(), row.expected);
        // The updater's own key is read, never written.
        EXPECT_EQ(file.defaults()->contains(kUpdaterKey), row.updaterKey.has_value());
    }
}

TEST(UpdateSettingsStoreTest, SwitchesWriteTheSettingAndLogInOrder)
{
    SettingsFile file;
    file.defaults()->setValue(kUpdaterKey, true);
    FakeSoftwareUpdater updater;
    updater.setAutomaticallyChecksForUpdates(true);
    auto store = makeStore(updater, file);
    ASSERT_TRUE(store->automaticallyDownloadsUpdates());

    test::LogCapture logs;
    // Checks off while downloads are on: downloads go off first.
    store->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(store->automaticallyChecksForUpdates());
    EXPECT_FALSE(store->automaticallyDownloadsUpdates());
    EXPECT_EQ(file.reread()->toBool(), false);
    EXPECT_EQ(switchLines(logs),
        QStringList({ QStringLiteral("[App] Updated automatic update downloads enabled=false"),
            QStringLiteral("[App] Updated automatic update checks enabled=false") }));
    EXPECT_TRUE(file.defaults()->value(kUpdaterKey).toBool()) << "the updater's own key is left alone";

    // Downloads on while checks are off: no change, no write, no line.
    logs.clear();
    file.defaults()->remove(kDownloadsKey);
    store->setAutomaticallyDownloadsUpdates(true);
    EXPECT_FALSE(store->automaticallyDownloadsUpdates());
    EXPECT_FALSE(file.reread().has_value()) << "nothing was written";
    // The value checks already have: nothing logged.
    store->setAutomaticallyChecksForUpdates(false);
    settle();
    EXPECT_TRUE(switchLines(logs).isEmpty()) << switchLines(logs).join(u'\n').toStdString();

    // Checks on again: one line; downloads stay off until turned on.
    store->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(store->automaticallyChecksForUpdates());
    EXPECT_FALSE(store->automaticallyDownloadsUpdates());
    store->setAutomaticallyDownloadsUpdates(true);
    EXPECT_TRUE(store->automaticallyDownloadsUpdates());
    EXPECT_EQ(file.reread()->toBool(), true);
    store->setAutomaticallyDownloadsUpdates(true);
    settle();
    EXPECT_EQ(switchLines(logs),
        QStringList({ QStringLiteral("[App] Updated automatic update checks enabled=true"),
            QStringLiteral("[App] Updated automatic update downloads enabled=true") }));
}

TEST(UpdateSettingsStoreTest, UpdaterTurningItsOwnChecksOffTurnsDownloadsOffLater)
{
    SettingsFile file;
    file.defaults()->setValue(kDownloadsKey, true);
    FakeSoftwareUpdater updater;
    updater.setAutomaticallyChecksForUpdates(true);
    auto store = makeStore(updater, file);
    ASSERT_TRUE(store->automaticallyDownloadsUpdates());

    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_TRUE(store->automaticallyChecksForUpdates()) << "flag changes arrive through the event loop";

    ASSERT_TRUE(test::waitUntil([&] { return !store->automaticallyChecksForUpdates(); }));
    EXPECT_FALSE(store->automaticallyDownloadsUpdates());
    EXPECT_EQ(file.reread()->toBool(), false);
}

TEST(UpdateSettingsStoreTest, UpdateActionIsEnabledByStateAndCanCheckFlag)
{
    struct Row {
        UpdateSettingsState state;
        bool canCheck;
        bool enabled;
    };
    const Row rows[] = {
        { UpdateSettingsState::idle(), true, true },
        { UpdateSettingsState::idle(), false, false },
        { UpdateSettingsState::checking(), true, false },
        { UpdateSettingsState::installing(), true, false },
        { UpdateSettingsState::downloading({ 5, 10 }), false, true },
        { UpdateSettingsState::verifying(), false, true },
        { UpdateSettingsState::updateAvailable(), true, true },
        { UpdateSettingsState::readyToInstall(), false, false },
        { UpdateSettingsState::unable(), false, false },
        { UpdateSettingsState::unable(), true, true },
    };
    SettingsFile file;
    FakeSoftwareUpdater updater;
    auto store = makeStore(updater, file);
    for (const Row& row : rows) {
        SCOPED_TRACE(debugText(row.state).toStdString() + (row.canCheck ? " can check" : " cannot check"));
        updater.setCanCheck(row.canCheck);
        ASSERT_TRUE(postAndWait(*store, row.state));
        ASSERT_TRUE(test::waitUntil([&] { return store->canCheckForUpdates() == row.canCheck; }));
        EXPECT_EQ(store->isUpdateActionEnabled(), row.enabled);
        EXPECT_EQ(store->property("updateActionEnabled").toBool(), row.enabled);
    }
}

TEST(UpdateSettingsStoreTest, PostedStatesApplyLaterInPostingOrder)
{
    SettingsFile file;
    FakeSoftwareUpdater updater;
    auto store = makeStore(updater, file);
    QList<UpdateSettingsState> seen;
    QObject::connect(store.get(), &UpdateSettingsStore::updateStateChanged,
        [&](const UpdateSettingsState& state) { seen << state; });

    // Posted on the main thread: not inside the posting call.
    UpdateSettingsStore::postStateChange(UpdateSettingsState::unable());
    EXPECT_EQ(store->updateState(), UpdateSettingsState::idle());
    ASSERT_TRUE(test::waitUntil([&] { return store->updateState() == UpdateSettingsState::unable(); }));

    // Postings without a state are dropped where they stand in the order.
    seen.clear();
    UpdateSettingsStore::postStateChange(UpdateSettingsState::checking());
    UpdateSettingsStateNotifications::shared().post({});
    UpdateSettingsStateNotifications::shared().post({ { QStringLiteral("state"), QStringLiteral("idle") } });
    UpdateSettingsStore::postStateChange(UpdateSettingsState::updateAvailable());
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    settle();
    EXPECT_EQ(
        seen, QList<UpdateSettingsState>({ UpdateSettingsState::checking(), UpdateSettingsState::updateAvailable() }));

    // From another thread, many in a row: all arrive, in order, on the main thread.
    seen.clear();
    std::atomic<bool> appliedOnMainThread = true;
    QObject::connect(store.get(), &UpdateSettingsStore::updateStateChanged, [&] {
        if (QThread::currentThread() != store->thread())
            appliedOnMainThread = false;
    });
    constexpr quint64 count = 200;
    std::thread poster([] {
        for (quint64 received = 1; received <= count; ++received)
            UpdateSettingsStore::postStateChange(UpdateSettingsState::downloading({ received, count }));
        UpdateSettingsStore::postStateChange(UpdateSettingsState::verifying());
    });
    poster.join();
    ASSERT_TRUE(test::waitUntil([&] { return store->updateState() == UpdateSettingsState::verifying(); }));
    ASSERT_EQ(seen.size(), qsizetype(count + 1));
    for (quint64 i = 0; i < count; ++i)
        ASSERT_EQ(seen.at(qsizetype(i)), UpdateSettingsState::downloading({ i + 1, count })) << i;
    EXPECT_TRUE(appliedOnMainThread);
}

TEST(UpdateSettingsStoreTest, PostingAfterTheStoreIsGoneDoesNothing)
{
    SettingsFile file;
    FakeSoftwareUpdater updater;
    auto store = makeStore(updater, file);
    UpdateSettingsStore::postStateChange(UpdateSettingsState::unable());
    updater.setSessionInProgress(true);
    store.reset();
    settle();
    // A new store starts idle (the session it sees at creation aside).
    updater.setSessionInProgress(false);
    auto next = makeStore(updater, file);
    EXPECT_EQ(next->updateState(), UpdateSettingsState::idle());
}

TEST(UpdateSettingsStoreTest, SessionFlagOnlyMovesBetweenIdleAndChecking)
{
    SettingsFile file;
    FakeSoftwareUpdater updater;
    auto store = makeStore(updater, file);

    updater.setSessionInProgress(true);
    ASSERT_TRUE(test::waitUntil([&] { return store->updateState() == UpdateSettingsState::checking(); }));
    updater.setSessionInProgress(false);
    ASSERT_TRUE(test::waitUntil([&] { return store->updateState() == UpdateSettingsState::idle(); }));

    // A posted state outlives the session that produced it.
    ASSERT_TRUE(postAndWait(*store, UpdateSettingsState::readyToInstall()));
    updater.setSessionInProgress(true);
    settle();
    EXPECT_EQ(store->updateState(), UpdateSettingsState::readyToInstall());
    updater.setSessionInProgress(false);
    settle();
    EXPECT_EQ(store->updateState(), UpdateSettingsState::readyToInstall());

    // A store made while a session runs shows it, through the event loop too.
    updater.setSessionInProgress(true);
    auto during = std::make_unique<UpdateSettingsStore>(updater, file.defaults(), nullptr);
    EXPECT_EQ(during->updateState(), UpdateSettingsState::idle());
    ASSERT_TRUE(test::waitUntil([&] { return during->updateState() == UpdateSettingsState::checking(); }));
}

TEST(UpdateSettingsStoreTest, StartsTheUpdaterOnceAndChecksInTheBackgroundWhenItMay)
{
    struct Row {
        const char* name;
        bool automaticChecks;
        bool sessionInProgress;
        int backgroundChecks;
    };
    const Row rows[] = {
        { "checks on, idle", true, false, 1 },
        { "checks on, a session runs", true, true, 0 },
        { "checks off", false, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFile file;
        FakeSoftwareUpdater updater;
        updater.setAutomaticallyChecksForUpdates(row.automaticChecks);
        updater.setSessionInProgress(row.sessionInProgress);
        auto store = makeStore(updater, file);

        // A failed start changes nothing, and the next call tries again.
        updater.startError = UpdateError::updater(UpdateError::AppcastError, QStringLiteral("no feed"));
        const UpdateResult<void> failed = store->startUpdaterIfNeeded();
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), *updater.startError);
        EXPECT_EQ(updater.backgroundChecks, 0);

        updater.startError.reset();
        EXPECT_TRUE(store->startUpdaterIfNeeded().ok());
        EXPECT_EQ(updater.startCalls, 2);
        EXPECT_EQ(updater.backgroundChecks, row.backgroundChecks);

        // A second start after a success does nothing at all.
        EXPECT_TRUE(store->startUpdaterIfNeeded().ok());
        EXPECT_EQ(updater.startCalls, 2);
        EXPECT_EQ(updater.backgroundChecks, row.backgroundChecks);
        EXPECT_EQ(updater.userChecks, 0);
    }
}

TEST(UpdateSettingsStoreTest, CheckActionShowsProgressOrChecksWhenTheUpdaterCan)
{
    SettingsFile file;
    FakeSoftwareUpdater updater;
    int progressShown = 0;
    bool downloadRunning = true;
    auto store = makeStore(updater, file, [&] {
        ++progressShown;
        return downloadRunning;
    });

    // The running download's window is shown instead of a check.
    updater.setCanCheck(true);
    settle();
    store->checkForUpdates(true);
    EXPECT_EQ(progressShown, 1);
    EXPECT_EQ(updater.userChecks, 0);

    // Without a download to show, and while the updater cannot check: nothing.
    downloadRunning = false;
    updater.setCanCheck(false);
    settle();
    store->checkForUpdates(true);
    store->checkForUpdates(false);
    EXPECT_EQ(progressShown, 2) << "only a check that shows progress asks";
    EXPECT_EQ(updater.userChecks, 0);
    EXPECT_EQ(store->updateState(), UpdateSettingsState::idle());

    // The updater can check: the store shows checking at once and checks.
    updater.setCanCheck(true);
    settle();
    store->checkForUpdates(false);
    EXPECT_EQ(store->updateState(), UpdateSettingsState::checking());
    EXPECT_EQ(updater.userChecks, 1);

    // With a session running the state is left to the session.
    ASSERT_TRUE(postAndWait(*store, UpdateSettingsState::unable()));
    updater.setSessionInProgress(true);
    settle();
    store->checkForUpdates(false);
    EXPECT_EQ(store->updateState(), UpdateSettingsState::unable());
    EXPECT_EQ(updater.userChecks, 2);
}

TEST(UpdateSettingsStoreTest, StatusTextsAndButtonTitles)
{
    const AppLocale english = AppLocale::fromIdentifier(QStringLiteral("en"));
    const AppLocale german = AppLocale::fromIdentifier(QStringLiteral("de"));
    struct Row {
        UpdateSettingsState state;
        const AppLocale* locale;
        std::optional<QString> status;
        QString title;
    };
    const Row rows[] = {
        { UpdateSettingsState::idle(), &english, std::nullopt, QStringLiteral("Check for Updates") },
        { UpdateSettingsState::checking(), &english, QStringLiteral("Checking..."), QStringLiteral("Checking...") },
        { UpdateSettingsState::updateAvailable(), &english, QStringLiteral("Update available"),
            QStringLiteral("Download") },
        { UpdateSettingsState::downloading({ 0, 0 }), &english, QStringLiteral("Downloading"),
            QStringLiteral("Show Progress") },
        { UpdateSettingsState::downloading({ 500, 0 }), &english, QStringLiteral("Downloading"),
            QStringLiteral("Show Progress") },
        { UpdateSettingsState::downloading({ 50, 100 }), &english, QStringLiteral("Downloading 50%"),
            QStringLiteral("Show Progress") },
        { UpdateSettingsState::downloading({ 1, 3 }), &english, QStringLiteral("Downloading 33%"),
            QStringLiteral("Show Progress") },
        { UpdateSettingsState::downloading({ 150, 100 }), &english, QStringLiteral("Downloading 100%"),
            QStringLiteral("Show Progress") },
        { UpdateSettingsState::verifying(), &english, QStringLiteral("Verifying update"),
            QStringLiteral("Show Progress") },
        { UpdateSettingsState::readyToInstall(), &english, QStringLiteral("Update ready to install"),
            QStringLiteral("Install Update") },
        { UpdateSettingsState::installing(), &english, QStringLiteral("Installing update"),
            QStringLiteral("Install Update") },
        { UpdateSettingsState::unable(), &english, QStringLiteral("Unable to check for updates"),
            QStringLiteral("Retry") },
        // German writes a no-break space before the percent sign.
        { UpdateSettingsState::downloading({ 50, 100 }), &german, QStringLiteral("Lädt herunter 50\u00a0%"),
            QStringLiteral("Fortschritt anzeigen") },
        { UpdateSettingsState::readyToInstall(), &german, QStringLiteral("Update bereit zur Installation"),
            QStringLiteral("Update installieren") },
        { UpdateSettingsState::checking(), &german, QStringLiteral("Wird geprüft..."),
            QStringLiteral("Wird geprüft...") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(debugText(row.state).toStdString() + " in " + row.locale->identifier.toStdString());
        EXPECT_EQ(row.state.statusText(*row.locale), row.status);
        EXPECT_EQ(row.state.actionTitle(*row.locale), row.title);
    }
}

TEST(UpdateSettingsStoreTest, StatesAreEqualByCaseAndDownloadProgress)
{
    EXPECT_EQ(UpdateSettingsState::downloading({ 1, 2 }), UpdateSettingsState::downloading({ 1, 2 }));
    EXPECT_NE(UpdateSettingsState::downloading({ 1, 2 }), UpdateSettingsState::downloading({ 1, 3 }));
    EXPECT_NE(UpdateSettingsState::downloading({ 0, 0 }), UpdateSettingsState::idle());
    EXPECT_EQ(UpdateSettingsState(), UpdateSettingsState::idle());
    EXPECT_EQ(UpdateSettingsState::verifying().progress(), UpdateDownloadProgress {});
}
