/*
 * Tests the Updates card against a real store, with a fake updater below it and a settings file in
 * a temporary folder. CardFixture builds that chain and shows the card; a test then posts a state,
 * changes the updater or clicks, and reads the result from the card, the store, the updater's
 * counters or the file. States go in through a static call that names no store, so post() waits
 * until this store holds the state before anything is checked. Other tests cover checks turned off
 * for the whole run and texts that follow the language of the card or of the application.
 */
#include "Features/Settings/Views/SettingsUpdatesCard.h"
#include "FakeSoftwareUpdater.h"
#include "Features/Settings/Views/SettingsDefaultTorrentClientRow.h"
#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::FakeSoftwareUpdater;
using Kind = UpdateSettingsState::Kind;

namespace {

// The card in a shown window over a store on a fake updater and a real
// settings file; the store's check action is watched through the updater's
// check count and the background-download callback.
struct CardFixture {
    // The order of these members matters, as they are destroyed from last to first. The window
    // goes first and takes the card with it, then the store the card refers to, then the updater
    // and the settings the store works on, and the folder last.
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults { std::make_shared<UserDefaults>(dir.filePath("suite.ini")) };
    FakeSoftwareUpdater updater;
    int showBackgroundCalls = 0;
    // Read at the moment of the call, so a test can set it after the fixture is built and before
    // it presses the button.
    bool hasBackgroundDownload = false;
    std::unique_ptr<UpdateSettingsStore> store;
    QWidget window;
    SettingsUpdatesCard* card = nullptr;

    explicit CardFixture(bool automaticChecks = true, std::optional<AppLocale> locale = std::nullopt)
    {
        updater.setAutomaticallyChecksForUpdates(automaticChecks);
        updater.setCanCheck(true);
        // Stands in for bringing a background download into view. The answer steers the store:
        // true means that progress was shown, false makes it start a check instead. It captures
        // this, so the fixture has to stay where it was built.
        store = std::make_unique<UpdateSettingsStore>(updater, defaults, [this] {
            ++showBackgroundCalls;
            return hasBackgroundDownload;
        });
        // Lets events that are already queued run before the card is made.
        test::spinEventLoop(std::chrono::milliseconds(20));
        // Without a locale the card takes the language of the application and follows its changes;
        // with one it uses that language.
        card = new SettingsUpdatesCard(*store, std::move(locale));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(card);
        layout->addStretch(1);
        window.resize(600, 260);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Returns false if the state does not arrive in time, so callers wrap it in ASSERT_TRUE; going
    // on would check the card in its former state.
    bool post(const UpdateSettingsState& state)
    {
        UpdateSettingsStore::postStateChange(state);
        return test::waitUntil([&] { return store->updateState() == state; });
    }
};

} // namespace

TEST(SettingsUpdatesCard, ShowsEachStateAsBadgeAndButton)
{
    struct Row {
        UpdateSettingsState state;
        // Empty means that the badge must be hidden. The colour next to it is then not looked at,
        // so the blue in the idle row is only there to fill the field.
        std::optional<QString> badge;
        ColorResource badgeColor;
        QString button;
        ColorResource buttonFill;
        bool enabled; // with the updater able to check
    };
    const ColorResource blue = ColorResource::PaletteSystemBlue;
    const ColorResource primary = ColorResource::Primary400;
    // The pairs are the amount done and the total: 50 of 200 gives 25%. With a total of 0 there is
    // nothing to divide by, and the text has no percentage.
    const Row rows[] = {
        { UpdateSettingsState::idle(), std::nullopt, blue, "Check for Updates", primary, true },
        { UpdateSettingsState::checking(), QStringLiteral("Checking..."), blue, "Checking...", ColorResource::Gray30,
            false },
        { UpdateSettingsState::updateAvailable(), QStringLiteral("Update available"), blue, "Download", primary, true },
        { UpdateSettingsState::downloading({ 0, 0 }), QStringLiteral("Downloading"), blue, "Show Progress", primary,
            true },
        { UpdateSettingsState::downloading({ 50, 200 }), QStringLiteral("Downloading 25%"), blue, "Show Progress",
            primary, true },
        { UpdateSettingsState::verifying(), QStringLiteral("Verifying update"), blue, "Show Progress", primary, true },
        { UpdateSettingsState::readyToInstall(), QStringLiteral("Update ready to install"),
            ColorResource::PaletteSystemGreen, "Install Update", primary, true },
        { UpdateSettingsState::installing(), QStringLiteral("Installing update"), blue, "Install Update", primary,
            false },
        { UpdateSettingsState::unable(), QStringLiteral("Unable to check for updates"), ColorResource::PaletteSystemRed,
            "Retry", primary, true },
    };
    CardFixture f;
    // Taken before the first state is posted. One card goes through all the rows, so a badge that
    // moved the header or the switches in any state would show up against these positions.
    const QRect headerAtRest = f.card->header()->geometry();
    const QRect checksAtRest = f.card->automaticChecksRow()->geometry();
    for (const Row& row : rows) {
        SCOPED_TRACE(debugText(row.state).toStdString());
        ASSERT_TRUE(f.post(row.state));
        SettingsUpdateStatusBadge* badge = f.card->statusBadge();
        EXPECT_EQ(badge->isVisible(), row.badge.has_value());
        if (row.badge) {
            EXPECT_EQ(badge->text(), *row.badge);
            EXPECT_EQ(badge->color(), row.badgeColor);
        }
        EXPECT_EQ(f.card->updateButton()->text(), row.button);
        // The fill belongs to the state, not to being enabled: checking and installing both
        // disable the button, yet only checking turns it gray.
        EXPECT_EQ(f.card->updateButton()->buttonStyle().fillColor, row.buttonFill);
        EXPECT_EQ(f.card->updateButton()->buttonStyle().textColor, ColorResource::White100);
        EXPECT_EQ(f.card->updateButton()->isEnabled(), row.enabled);
        // The header keeps its 41 whether or not the badge shows; the rows stay put.
        EXPECT_EQ(f.card->header()->height(), 41);
        EXPECT_EQ(f.card->header()->geometry(), headerAtRest);
        EXPECT_EQ(f.card->automaticChecksRow()->geometry(), checksAtRest);
    }
}

TEST(SettingsUpdatesCard, TheButtonFollowsWhetherTheUpdaterCanCheck)
{
    CardFixture f;
    // Makes sure the button starts out enabled; otherwise the wait below would be met at once and
    // prove nothing.
    ASSERT_TRUE(f.card->updateButton()->isEnabled());
    f.updater.setCanCheck(false);
    ASSERT_TRUE(test::waitUntil([&] { return !f.card->updateButton()->isEnabled(); }));
    // A running download can still be brought into view.
    ASSERT_TRUE(f.post(UpdateSettingsState::downloading({ 1, 10 })));
    EXPECT_TRUE(f.card->updateButton()->isEnabled());
    // Installing does need the updater, so leaving the download state disables the button again
    // while canCheck is still false.
    ASSERT_TRUE(f.post(UpdateSettingsState::readyToInstall()));
    EXPECT_FALSE(f.card->updateButton()->isEnabled());
}

TEST(SettingsUpdatesCard, APressShowsProgressOnlyWhileDownloadingOrVerifying)
{
    struct Row {
        UpdateSettingsState state;
        bool showingProgress;
    };
    const Row rows[] = {
        { UpdateSettingsState::idle(), false },
        { UpdateSettingsState::updateAvailable(), false },
        { UpdateSettingsState::downloading({ 0, 0 }), true },
        { UpdateSettingsState::downloading({ 9, 10 }), true },
        { UpdateSettingsState::verifying(), true },
        { UpdateSettingsState::readyToInstall(), false },
        { UpdateSettingsState::unable(), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(debugText(row.state).toStdString());
        // A new fixture for each row, so both counters start at 0 and no background download is
        // set.
        CardFixture f;
        ASSERT_TRUE(f.post(row.state));
        // A click on a disabled button does nothing, and the zero expected for some rows would
        // then pass for the wrong reason.
        ASSERT_TRUE(f.card->updateButton()->isEnabled());
        QTest::mouseClick(f.card->updateButton(), Qt::LeftButton);
        // While downloading or verifying the callback is asked first. It answers false here, so
        // the press goes on to a check and both counters end at 1; in the other states only the
        // check is counted.
        EXPECT_EQ(f.showBackgroundCalls, row.showingProgress ? 1 : 0);
        // Without a running background download the store starts a check.
        EXPECT_EQ(f.updater.userChecks, 1);
    }

    // With a background download running, its progress is shown instead.
    CardFixture f;
    f.hasBackgroundDownload = true;
    // Verifying is a state in which the callback is asked. It now answers true, and the press ends
    // there without a check.
    ASSERT_TRUE(f.post(UpdateSettingsState::verifying()));
    QTest::mouseClick(f.card->updateButton(), Qt::LeftButton);
    EXPECT_EQ(f.showBackgroundCalls, 1);
    EXPECT_EQ(f.updater.userChecks, 0);
}

TEST(SettingsUpdatesCard, NoPressReachesTheStoreWhileCheckingOrInstalling)
{
    for (const UpdateSettingsState& state : { UpdateSettingsState::checking(), UpdateSettingsState::installing() }) {
        SCOPED_TRACE(debugText(state).toStdString());
        CardFixture f;
        ASSERT_TRUE(f.post(state));
        // The button is disabled in both states, so the click is swallowed before it can reach the
        // store.
        QTest::mouseClick(f.card->updateButton(), Qt::LeftButton);
        EXPECT_EQ(f.updater.userChecks, 0);
        EXPECT_EQ(f.showBackgroundCalls, 0);
    }
}

TEST(SettingsUpdatesCard, SwitchesWriteThroughTheStoreAndDownloadsNeedChecks)
{
    CardFixture f(/*automaticChecks=*/true);
    SettingsToggleRow* checks = f.card->automaticChecksRow();
    SettingsToggleRow* downloads = f.card->automaticDownloadsRow();
    EXPECT_TRUE(checks->isOn());
    // Nothing has been stored in the new settings file, and downloads are off by default.
    EXPECT_FALSE(downloads->isOn());
    EXPECT_TRUE(downloads->isEnabled());

    QTest::mouseClick(downloads->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.store->automaticallyDownloadsUpdates());
    // The two switches keep their values in different places: downloads in the settings file,
    // checks in the updater.
    EXPECT_TRUE(f.defaults->value(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey)).toBool());
    EXPECT_TRUE(downloads->isOn());

    // Checks off: the download switch is disabled at once and shows what the
    // store now holds (off).
    QTest::mouseClick(checks->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(checks->isOn());
    EXPECT_FALSE(downloads->isEnabled());
    EXPECT_FALSE(downloads->isOn());
    // Turning checks off also writes off for downloads, so the choice made above is lost and not
    // just hidden. That is why downloads stay off once checks are back on.
    EXPECT_FALSE(f.defaults->value(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey)).toBool());

    // Checks on again: the download switch is enabled; its value stays.
    QTest::mouseClick(checks->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(downloads->isEnabled());
    EXPECT_FALSE(downloads->isOn());
    EXPECT_FALSE(f.store->automaticallyDownloadsUpdates());

    // The updater turning its checks off by itself reaches the card too.
    f.updater.setAutomaticallyChecksForUpdates(false);
    ASSERT_TRUE(test::waitUntil([&] { return !checks->isOn(); }));
    EXPECT_FALSE(downloads->isEnabled());
}

// With external services off the updater is never started: the card says
// that checks are off rather than showing a button that does nothing, and a
// check asked for anyway is logged, not run.
TEST(SettingsUpdatesCard, ChecksTurnedOffForTheRunAreShownAndNotRun)
{
    for (const char* language : { "en", "de" }) {
        SCOPED_TRACE(language);
        const auto locale = AppLocale::fromIdentifier(QString::fromLatin1(language));
        CardFixture f(true, locale);
        // Starts before the checks are turned off, so that the line logged by that call is
        // captured.
        test::LogCapture logs;
        f.store->turnChecksOff();
        EXPECT_TRUE(f.card->statusBadge()->isVisible());
        EXPECT_EQ(f.card->statusBadge()->text(), localizedText(QStringLiteral("Update checks are off"), locale));
        EXPECT_EQ(f.card->updateButton()->text(), localizedText(QStringLiteral("Turned Off"), locale));
        EXPECT_FALSE(f.card->updateButton()->isEnabled());
        EXPECT_FALSE(f.store->isUpdateActionEnabled());
        EXPECT_EQ(logs.count(QStringLiteral("Update checks are off")), 1);
        // The switches show that nothing is checked or downloaded, and keep
        // the user's stored choices as they were.
        for (SettingsToggleRow* toggle : { f.card->automaticChecksRow(), f.card->automaticDownloadsRow() }) {
            // Unlike a click on the checks switch, this changes only what is shown: the store and
            // the updater below still say that automatic checks are on.
            EXPECT_FALSE(toggle->isOn());
            EXPECT_FALSE(toggle->isEnabled());
        }
        EXPECT_TRUE(f.store->automaticallyChecksForUpdates());
        EXPECT_TRUE(f.updater.automaticallyChecksForUpdates());

        // Whatever the updater says and whoever asks, no check runs.
        QTest::mouseClick(f.card->updateButton(), Qt::LeftButton);
        // Asked directly, past the disabled button, with both values of the argument. Each call
        // logs one line, which makes the two counted below; the click adds none.
        f.store->checkForUpdates(false);
        f.store->checkForUpdates(true);
        EXPECT_EQ(f.updater.userChecks, 0);
        EXPECT_EQ(f.showBackgroundCalls, 0);
        EXPECT_EQ(logs.count(QStringLiteral("Check for updates not run: update checks are off")), 2);
        // An idle state would otherwise bring back the button that starts a check; being turned
        // off outranks the state.
        ASSERT_TRUE(f.post(UpdateSettingsState::idle()));
        EXPECT_EQ(f.card->updateButton()->text(), localizedText(QStringLiteral("Turned Off"), locale));
    }
    // Guards the loop above: if the German text were missing and the key came back, both sides of
    // its comparisons would be the same English text and still agree.
    EXPECT_NE(localizedText(QStringLiteral("Turned Off"), AppLocale::fromIdentifier(QStringLiteral("de"))),
        QStringLiteral("Turned Off"));
}

TEST(SettingsUpdatesCard, TextsComeInTheGivenLanguage)
{
    CardFixture f(true, AppLocale::fromIdentifier(QStringLiteral("de")));
    ASSERT_TRUE(f.post(UpdateSettingsState::downloading({ 1, 2 })));
    const auto german = AppLocale::fromIdentifier(QStringLiteral("de"));
    EXPECT_EQ(f.card->statusBadge()->text(), *UpdateSettingsState::downloading({ 1, 2 }).statusText(german));
    // Downloading and verifying share one button title, so the title of verifying is the right one
    // here. The next check makes sure that it is really translated.
    EXPECT_EQ(f.card->updateButton()->text(), UpdateSettingsState::verifying().actionTitle(german));
    EXPECT_NE(f.card->updateButton()->text(), QStringLiteral("Show Progress"));

    // Another language: badge and button change together.
    f.card->setLocale(AppLocale::fromIdentifier(QStringLiteral("en")));
    // Read without waiting, as the card sets its texts again within setLocale(). The state is
    // unchanged: 1 of 2 is 50%.
    EXPECT_EQ(f.card->statusBadge()->text(), QStringLiteral("Downloading 50%"));
    EXPECT_EQ(f.card->updateButton()->text(), QStringLiteral("Show Progress"));
}

TEST(SettingsUpdatesCard, ALanguageChangeReachesEveryTextOfTheOpenCard)
{
    // The language is set for the whole application and kept in its shared settings, not in the
    // fixture's own file. The destructor puts back the system's language even when an ASSERT ends
    // the test early.
    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    struct Restore {
        UserDefaults& defaults;
        ~Restore() { applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults); }
    } restore { defaults };
    // A fixed starting point, so the English texts below do not depend on the language of the
    // machine.
    applyLanguagePreference(AppLanguagePreference::English, defaults);
    CardFixture f;
    auto* clientRow = new SettingsDefaultTorrentClientRow(QStringLiteral("Make Vendrel your default torrent client"));
    // A row outside the card, to show that it follows the language by itself. The layout makes the
    // window its parent.
    f.window.layout()->addWidget(clientRow);
    ASSERT_TRUE(f.post(UpdateSettingsState::checking()));
    EXPECT_EQ(f.card->automaticChecksRow()->title(), QStringLiteral("Automatically check for updates"));
    EXPECT_EQ(f.card->statusBadge()->text(), QStringLiteral("Checking..."));

    // The checks follow directly, with no event loop in between, so the texts must have changed by
    // the time this call returns. No new state is posted: badge and button have to translate the
    // one they already show.
    applyLanguagePreference(AppLanguagePreference::German, defaults);
    const auto german = AppLocale::fromIdentifier(QStringLiteral("de"));
    EXPECT_EQ(f.card->automaticChecksRow()->title(), QStringLiteral("Automatisch nach Updates suchen"));
    EXPECT_EQ(f.card->automaticChecksRow()->titleLabel()->text(), QStringLiteral("Automatisch nach Updates suchen"));
    EXPECT_EQ(
        f.card->automaticChecksRow()->toggle()->accessibleName(), QStringLiteral("Automatisch nach Updates suchen"));
    EXPECT_EQ(f.card->automaticDownloadsRow()->title(), QStringLiteral("Updates automatisch laden"));
    EXPECT_EQ(f.card->statusBadge()->text(), *UpdateSettingsState::checking().statusText(german));
    EXPECT_NE(f.card->statusBadge()->text(), QStringLiteral("Checking..."));
    EXPECT_EQ(f.card->updateButton()->text(), UpdateSettingsState::checking().actionTitle(german));
    // Button and badge are both checked although the row shows one at a time, since the hidden one
    // must be right when it appears.
    EXPECT_EQ(clientRow->makeDefaultButton()->text(), QStringLiteral("Als Standard festlegen"));
    EXPECT_EQ(clientRow->badge()->text(), QStringLiteral("Standard"));
    EXPECT_EQ(clientRow->badge()->accessibleName(), QStringLiteral("Standard-Torrent-Client"));

    // A state that arrives after the switch is put into words in the new language as well.
    ASSERT_TRUE(f.post(UpdateSettingsState::idle()));
    EXPECT_EQ(f.card->updateButton()->text(), QStringLiteral("Nach Updates suchen"));
}
