/*
 * Checks the menu action that starts an update check. The action mirrors an UpdateSettingsStore,
 * which in turn combines posted states with what a fake updater reports. Both reach the store
 * through the event loop, so tests change the updater or post a state, wait until the store has
 * caught up, and only then look at the action. Triggering is checked by counting the checks that
 * arrive at the fake.
 */
#include "Shared/UI/Updates/CheckForUpdatesAction.h"

#include "FakeSoftwareUpdater.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "support/TestSandbox.h"

#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::FakeSoftwareUpdater;

namespace {

// The store is declared last so that it is destroyed first, before the updater it was built on and
// the folder that holds its preferences.
class CheckForUpdatesActionTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeSoftwareUpdater updater;
    std::unique_ptr<UpdateSettingsStore> store;

    void SetUp() override
    {
        auto defaults = std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("Preferences/suite.ini")));
        // This callback always answers false. TriggeringStartsAUserCheck replaces the store with
        // one whose callback counts its calls.
        store = std::make_unique<UpdateSettingsStore>(updater, defaults, [] { return false; });
        settle();
    }

    // Lets events that are already queued reach the store when there is no single condition to
    // wait for.
    static void settle() { test::spinEventLoop(std::chrono::milliseconds(20)); }

    // Posts a state and waits until the store shows it.
    void post(const UpdateSettingsState& state)
    {
        // A static call that names no store. A failed assertion leaves only this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        UpdateSettingsStore::postStateChange(state);
        ASSERT_TRUE(test::waitUntil([&] { return store->updateState() == state; }));
    }
};

} // namespace

TEST_F(CheckForUpdatesActionTest, TitledInTheSystemLanguage)
{
    CheckForUpdatesAction action(*store);
    EXPECT_EQ(action.text(), localizedText(QStringLiteral("Check for Updates..."), AppLocale::system()));
    EXPECT_EQ(action.objectName(), "checkForUpdatesAction");
}

// Enabled exactly while the store's update action is, as the store changes.
TEST_F(CheckForUpdatesActionTest, EnabledFollowsTheStore)
{
    CheckForUpdatesAction action(*store);
    EXPECT_FALSE(action.isEnabled()) << "the updater is not started";

    // The steps run in order on one store and one action, so each also tests the change from the
    // step before. The updater's answer alone does not decide: downloading and verifying are
    // enabled although it cannot check, while checking and installing are disabled although it
    // can.
    const struct {
        const char* label;
        bool canCheck;
        UpdateSettingsState state;
        bool enabled;
    } steps[] = {
        { "can check", true, UpdateSettingsState::idle(), true },
        { "checking", true, UpdateSettingsState::checking(), false },
        { "update available", true, UpdateSettingsState::updateAvailable(), true },
        { "installing", true, UpdateSettingsState::installing(), false },
        { "unable", true, UpdateSettingsState::unable(), true },
        { "cannot check", false, UpdateSettingsState::unable(), false },
        { "downloading while the updater cannot check", false, UpdateSettingsState::downloading({ 5, 10 }), true },
        { "verifying", false, UpdateSettingsState::verifying(), true },
        { "ready to install", false, UpdateSettingsState::readyToInstall(), false },
        { "idle again", true, UpdateSettingsState::idle(), true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        updater.setCanCheck(step.canCheck);
        ASSERT_NO_FATAL_FAILURE(post(step.state));
        // The posted state and the updater's answer arrive separately, so the second needs a wait
        // of its own before the comparison.
        ASSERT_TRUE(test::waitUntil([&] { return store->canCheckForUpdates() == step.canCheck; }));
        EXPECT_EQ(store->isUpdateActionEnabled(), step.enabled);
        EXPECT_EQ(action.isEnabled(), step.enabled);
    }
}

// The command is the check action without its background-download step.
TEST_F(CheckForUpdatesActionTest, TriggeringStartsAUserCheck)
{
    int shownDownloads = 0;
    auto defaults = std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("Preferences/other.ini")));
    // The new store is built before the assignment destroys the fixture's one, so for a moment
    // both exist. It is given a separate preferences file for that reason.
    store = std::make_unique<UpdateSettingsStore>(updater, defaults, [&] {
        ++shownDownloads;
        return true;
    });
    updater.setCanCheck(true);
    settle();
    QMenu menu;
    // The menu owns the action, so the action outlives the store when that is reset at the end.
    auto* action = new CheckForUpdatesAction(*store, &menu);
    menu.addAction(action);
    ASSERT_TRUE(action->isEnabled());

    action->trigger();
    EXPECT_EQ(updater.userChecks, 1);
    // The callback would answer true, so a count of zero shows that the action never asked it.
    EXPECT_EQ(shownDownloads, 0);
    EXPECT_EQ(store->updateState(), UpdateSettingsState::checking());
    EXPECT_FALSE(action->isEnabled()) << "disabled while the check runs";

    // Disabled: a trigger (a stale shortcut, a script) starts nothing.
    action->trigger();
    // QAction ignores trigger() while it is disabled, so the count stays at 1.
    EXPECT_EQ(updater.userChecks, 1);

    // A session under way: the check still starts, the state is left alone.
    ASSERT_NO_FATAL_FAILURE(post(UpdateSettingsState::updateAvailable()));
    updater.setSessionInProgress(true);
    settle();
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(updater.userChecks, 2);
    EXPECT_EQ(store->updateState(), UpdateSettingsState::updateAvailable());

    // The store gone: nothing to do, nothing to crash.
    store.reset();
    // Enabled by hand, because a disabled action would swallow the trigger and the case without a
    // store would not be reached.
    action->setEnabled(true);
    action->trigger();
    EXPECT_EQ(updater.userChecks, 2);
}
