/*
 * Checks which feed address the delegate reports and which settings state its update callbacks
 * lead to. The fixture joins a fake updater, a settings file in a temporary directory and a real
 * UpdateSettingsStore. Callbacks are made directly on the delegate, and their effect is read from
 * the store, which receives posted states without being handed to the delegate. Since delivery may
 * come later, the tests wait for a state instead of reading it once.
 */
#include "Shared/Updates/BasicUpdaterDelegate.h"
#include "FakeSoftwareUpdater.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "support/TestSandbox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vx;
using namespace std::chrono_literals;

namespace {

class BasicUpdaterDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears a value inherited from the shell before anything is built, so the environment can
        // be selected through the settings alone. The change affects the whole process and is not
        // undone.
        qunsetenv("VENDREL_APP_ENVIRONMENT");
        defaults = std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("settings.json")));
        store = std::make_unique<UpdateSettingsStore>(updater, defaults, [] { return false; });
    }

    // Posts a state the cycle would never post, then runs `step`: the store
    // must end on `expected`, which a late delivery of the marker cannot fake.
    void expectPosted(const std::function<void()>& step, const UpdateSettingsState& expected)
    {
        // Several cases expect the same state in a row, such as idle twice at the start. Without
        // the marker in between, the second would pass on the state left by the first, even if its
        // step posted nothing. For the same reason `expected` must never be updateAvailable.
        UpdateSettingsStore::postStateChange(UpdateSettingsState::updateAvailable());
        // Waiting for the marker before the step keeps it from arriving afterwards and overwriting
        // the result. A failed ASSERT leaves only this helper, so the step is skipped but the
        // caller goes on to its next case.
        ASSERT_TRUE(
            test::waitUntil([&] { return store->updateState() == UpdateSettingsState::updateAvailable(); }, 5s));
        step();
        ASSERT_TRUE(test::waitUntil([&] { return store->updateState() == expected; }, 5s))
            << qPrintable(debugText(store->updateState()));
    }

    // Members are destroyed in reverse order: the store goes first, then the updater and defaults
    // it was built with, and the directory holding the settings file last.
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults;
    test::FakeSoftwareUpdater updater;
    std::unique_ptr<UpdateSettingsStore> store;
};

} // namespace

TEST_F(BasicUpdaterDelegateTest, EachCheckReadsTheFeedOfTheEnvironmentSelectedThen)
{
    BasicUpdaterDelegate delegate(defaults);
    const InfoBundle& bundle = InfoBundle::main();
    // Nothing has been stored yet, so this also fixes Production as the default.
    EXPECT_EQ(delegate.feedURLString(updater),
        AppServiceEndpoints::make(bundle, AppEnvironment::Production).updateFeedURL.toString());
    // Changes the setting behind a delegate that already exists and has already answered once, so
    // an address remembered from construction or from the first call would fail the next check.
    defaults->setValue(QStringLiteral("appEnvironment"), QStringLiteral("staging"));
    EXPECT_EQ(delegate.feedURLString(updater),
        AppServiceEndpoints::make(bundle, AppEnvironment::Staging).updateFeedURL.toString());
    // Guards the check above: if both environments shared one feed address, it would pass without
    // the setting having any effect.
    EXPECT_NE(delegate.feedURLString(updater),
        AppServiceEndpoints::make(bundle, AppEnvironment::Production).updateFeedURL.toString());
}

TEST_F(BasicUpdaterDelegateTest, TheEndOfACycleShowsIdleOrUnable)
{
    BasicUpdaterDelegate delegate(defaults);
    UpdateError noUpdate = UpdateError::updater(UpdateError::NoUpdateFound, QStringLiteral("none"));
    // Finding no update arrives as an error too, yet must end in idle, whether it comes through
    // the finish or the abort callback.
    noUpdate.noUpdateFoundReason = UpdateError::NoUpdateFoundReason::OnLatestVersion;
    // The connection failure is wrapped inside a feed error, so the outer code alone does not say
    // that the network was missing.
    const UpdateError offline = UpdateError::updater(UpdateError::AppcastError, QStringLiteral("feed"))
                                    .wrapping(UpdateError::urlLoading(UpdateError::NotConnectedToInternet));
    const UpdateError badArchive = UpdateError::updater(UpdateError::SignatureError, QStringLiteral("signature"));
    const AppcastItem item;

    // The steps capture the delegate and the errors by reference and run only in the loop below,
    // while those locals are still alive.
    const struct {
        const char* label;
        std::function<void()> step;
        UpdateSettingsState expected;
    } cases[] = {
        { "finished without error",
            [&] { delegate.didFinishUpdateCycle(updater, UpdateCheckKind::UserInitiated, std::nullopt); },
            UpdateSettingsState::idle() },
        { "finished with nothing found",
            [&] { delegate.didFinishUpdateCycle(updater, UpdateCheckKind::Background, noUpdate); },
            UpdateSettingsState::idle() },
        { "finished unreachable",
            [&] { delegate.didFinishUpdateCycle(updater, UpdateCheckKind::UserInitiated, offline); },
            UpdateSettingsState::unable() },
        { "aborted by a bad archive", [&] { delegate.didAbortWithError(updater, badArchive); },
            UpdateSettingsState::unable() },
        { "aborted with nothing found", [&] { delegate.didAbortWithError(updater, noUpdate); },
            UpdateSettingsState::idle() },
        { "download failed", [&] { delegate.failedToDownloadUpdate(updater, item, offline); },
            UpdateSettingsState::unable() },
        { "downloaded", [&] { delegate.didDownloadUpdate(updater, item); }, UpdateSettingsState::verifying() },
        { "installing", [&] { delegate.willInstallUpdate(updater, item); }, UpdateSettingsState::installing() },
    };
    for (const auto& c : cases) {
        // The assertions fail inside expectPosted, at the same lines for every row; the label
        // tells which row it was.
        SCOPED_TRACE(c.label);
        expectPosted(c.step, c.expected);
    }
}
