// The settings cards as they look, light and dark: a card of every control of
// the kit and the Updates card in a few states, saved as PNG files under a
// temporary folder (or $VX_SCREENSHOT_DIR) to be looked at. The checks only
// catch pictures that are plainly wrong (blank, unreadable).
#include "FakeSoftwareUpdater.h"
#include "Features/Settings/Views/SettingsCard.h"
#include "Features/Settings/Views/SettingsDefaultTorrentClientRow.h"
#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Features/Settings/Views/SettingsSelectionField.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "Features/Settings/Views/SettingsUpdatesCard.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "support/PrivateDataRoot.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// Lives at namespace scope, so it is in place before the test body touches settings or files and
// goes away only after the test has run.
const test::PrivateDataRoot privateDataRoot;

QString screenshotFolder()
{
    // An unset variable and an empty one both lead to the temporary folder. A folder that cannot
    // be created shows up later, at the first picture that fails to save.
    QString folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/vx-settings-cards");
    QDir().mkpath(folder);
    return folder;
}

// Pixels far from the picture's mean lightness: text, symbols, lines.
double inkFraction(const QImage& image)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++count)
            sum += image.pixelColor(x, y).lightness();
    // The picture must hold at least one pixel: with none this is 0/0, and the result is no number
    // at all.
    const double mean = double(sum) / double(count);
    qint64 ink = 0;
    // A second pass, as the mean is known only after the first. With 98 pixels at lightness 250
    // and 2 at 0 the mean is 245: the two are 245 away and count, the rest are 5 away and do not,
    // which gives 0.02. A picture of one flat colour gives 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += std::abs(image.pixelColor(x, y).lightness() - mean) > 80 ? 1 : 0;
    return double(ink) / double(count);
}

SettingsCard* kitCard()
{
    // Returned without a parent; the caller's layout hands the card to the window, which then
    // deletes it.
    auto* card = new SettingsCard;
    card->addRow(new SettingsCardHeader(QStringLiteral("Updates")));
    card->addRow(new SettingsDefaultTorrentClientRow(QStringLiteral("Make Vendrel your default torrent client")));
    auto* isDefault = new SettingsDefaultTorrentClientRow(QStringLiteral("Make Vendrel your default torrent client"));
    isDefault->setDefault(true);
    card->addRow(isDefault);
    auto* on = new SettingsToggleRow(QStringLiteral("Automatically check for updates"));
    on->setOn(true);
    card->addRow(on);
    auto* disabled = new SettingsToggleRow(QStringLiteral("Automatically download updates"));
    disabled->setEnabled(false);
    card->addRow(disabled);
    card->addRow(new SettingsToggleRow(QStringLiteral(
        "A row title long enough to need a second line in the card, and then some more words so that it would need a "
        "third line, which it never gets")));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    fieldRow->addWidget(new SettingsRowTitle(QStringLiteral("Appearance mode")), 1);
    auto* field = new SettingsSelectionField(180);
    field->setChoices({ QStringLiteral("Follow System Theme"), QStringLiteral("Light"), QStringLiteral("Dark") }, 0);
    fieldRow->addWidget(field);
    card->addRowLayout(fieldRow);
    // Has no choices, so the field shows the title given by hand, cut to 120 pixels.
    auto* longField = new SettingsSelectionField(120);
    longField->setTitle(QStringLiteral("A title far too long for the field"));
    card->addRow(longField);
    auto* legal = new QHBoxLayout;
    legal->setSpacing(16);
    legal->addWidget(
        new SettingsRowTitle(QStringLiteral("View licenses and source code for open-source software.")), 1);
    legal->addWidget(new SettingsFilledButton(QStringLiteral("Open Source Licenses")));
    card->addRowLayout(legal);
    return card;
}

} // namespace

TEST(SettingsCardScreenshots, KitAndUpdatesCardLightAndDark)
{
    // The appearance is shared by the whole process. A failed ASSERT returns from the test early,
    // so going back to light is left to a destructor, which runs on that path too.
    struct Restore {
        ~Restore() { AppearanceManager::apply(QStringLiteral("light")); }
    } restore;
    // Declared before the settings and the store, so the folder is removed only after both are
    // gone.
    QTemporaryDir dir;
    auto defaults = std::make_shared<UserDefaults>(dir.filePath("suite.ini"));
    test::FakeSoftwareUpdater updater;
    updater.setAutomaticallyChecksForUpdates(true);
    updater.setCanCheck(true);
    // The callback reports no background download to show. Nothing here presses the button, so
    // only the look of the card depends on this store.
    UpdateSettingsStore store(updater, defaults, [] { return false; });
    const QString folder = screenshotFolder();

    const std::pair<const char*, UpdateSettingsState> states[] = {
        { "idle", UpdateSettingsState::idle() },
        { "checking", UpdateSettingsState::checking() },
        { "downloading", UpdateSettingsState::downloading({ 42, 100 }) },
        { "ready", UpdateSettingsState::readyToInstall() },
        { "unable", UpdateSettingsState::unable() },
    };
    for (const char* mode : { "light", "dark" }) {
        SCOPED_TRACE(mode);
        // The mode is switched before the window and its controls are built, so each pass builds
        // them under its own mode, and isDark() below is asked after the switch.
        AppearanceManager::apply(QString::fromLatin1(mode));
        QWidget window;
        window.setAutoFillBackground(true);
        window.setPalette(AppearanceManager::palette(AppearanceManager::isDark()));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        column->addWidget(kitCard());
        auto* updates = new SettingsUpdatesCard(store);
        column->addWidget(updates);
        // Takes the spare height of the window, so the cards are not stretched to fill it.
        column->addStretch(1);
        window.resize(640, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (const auto& [name, state] : states) {
            UpdateSettingsStore::postStateChange(state);
            ASSERT_TRUE(test::waitUntil([&] { return store.updateState() == state; }));
            // The store holding the state does not mean the window has caught up; a short spin
            // lets pending layout and paint events run before the grab.
            test::spinEventLoop(std::chrono::milliseconds(10));
            const QImage picture = window.grab().toImage();
            // Gives names such as settings-cards-dark-ready.png. The three values go in with a
            // single call, so a percent sign in the folder's path is not taken for a place marker.
            const QString file = QStringLiteral("%1/settings-cards-%2-%3.png")
                                     .arg(folder, QString::fromLatin1(mode), QString::fromLatin1(name));
            ASSERT_TRUE(picture.save(file)) << file.toStdString();
            // At 640 by 700 with one device pixel per point, more than 2240 of the 448000 pixels
            // must stand out.
            EXPECT_GT(inkFraction(picture), 0.005) << file.toStdString();
            // Grabbed by itself as well, since the kit card alone could carry the whole window
            // over the limit.
            const QImage card = updates->grab().toImage();
            EXPECT_GT(inkFraction(card), 0.005) << "Updates card readable in " << mode;
        }
        std::cout << "settings card pictures: " << folder.toStdString() << "\n";
    }
}
