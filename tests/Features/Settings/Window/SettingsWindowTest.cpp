/*
 * Works the settings view through its own widgets and checks what each user action leaves behind:
 * the stored value, the log line, the reported pair and the text or state on screen. The usual
 * path is to open the window through the fixture, find a row or field by object name, flip or pick
 * it, and read those records back. Tests of start-up state build the view directly, after the
 * stored values are in place. Clipboard, import handler and notification service are small doubles
 * defined here, and anything that arrives later, such as a poll or a bus call, needs the event
 * loop to run before it is checked.
 */
#include "SettingsWindowTestSupport.h"

#include "../../../Shared/Updates/FakeSoftwareUpdater.h"
#include "Features/Settings/Views/SettingsCard.h"
#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Features/Settings/Views/SettingsSelectionField.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "Features/Settings/Views/SettingsUpdatesCard.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/Platform/Notifications/SystemNotificationManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/Updates/AppcastUpdater.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateUserDriver.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace vx::test {
namespace {

    using namespace std::chrono_literals;

    // Finds a switch row by its object name anywhere below the view. The result is null when no
    // child has both that name and that type, so a renamed row shows up as a null pointer here and
    // not as a compile error.
    SettingsToggleRow* row(SettingsView& view, const char* name)
    {
        return view.findChild<SettingsToggleRow*>(QString::fromLatin1(name));
    }

    // As a user does: opens the field's menu and picks the item at `index`.
    void pick(SettingsSelectionField* field, int index)
    {
        // The menu is looked up only after it has been shown. A failed assertion below leaves just
        // this helper, so the calling test runs on and its later checks fail as well. The index
        // counts from 0 and must lie within the menu's actions.
        field->showMenu();
        QMenu* menu = field->menu();
        ASSERT_TRUE(menu);
        menu->actions().at(index)->trigger();
        // The field is asked again because the triggered choice may already have taken the menu
        // away; the earlier pointer is not reused.
        if (QMenu* open = field->menu())
            open->close();
    }

    // Turns a language into a menu position by its place in the list of all cases, so it serves
    // only as long as the menu shows the languages in that same order. A preference that is not in
    // the list gives the list's size, one past the last case.
    int indexOf(AppLanguagePreference preference)
    {
        const auto& all = AppLanguagePreference::allCases();
        return int(std::find(all.begin(), all.end(), preference) - all.begin());
    }

    // The clipboard as the monitor reads it, set by the test.
    class ScriptedPasteboard final : public Pasteboard {
    public:
        // A reader can tell a new copy by this number alone, without comparing texts.
        quint64 changeCount() const override { return count; }
        std::optional<QString> string() const override { return text; }
        void copy(const QString& newText)
        {
            // Each copy raises the count, even when the text is the same as before: from 1, two
            // copies lead to 3.
            text = newText;
            ++count;
        }
        quint64 count = 1;
        std::optional<QString> text;
    };

    // Keeps every link handed over, in order of arrival and over all calls, so a test can compare
    // the whole list. A limit confirmation is answered with yes on the spot, so no dialog can hold
    // up an import.
    class RecordingImports final : public ExternalImportHandling {
    public:
        void handle(const QList<QUrl>& urls) override { handled.append(urls); }
        void presentImportLimitConfirmation(std::function<void()> onConfirm) override { onConfirm(); }
        QList<QUrl> handled;
    };

    // The desktop's notification service on a private bus; counts the
    // permission checks (capability requests).
    class FakeNotificationService : public QObject {
        Q_OBJECT
        Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    public:
        // Goes up only while the event loop runs, since the calls come in over the bus; tests have
        // to wait for a value instead of reading it straight after a click.
        int capabilityRequests = 0;

    public Q_SLOTS:
        // Exported by name and signature: it has to stay a public slot, as the object is
        // registered with its slots only, and the interface name comes from the class info above.
        QStringList GetCapabilities()
        {
            ++capabilityRequests;
            return { QStringLiteral("body") };
        }
        // The parameter types have to match the desktop notification interface, because Qt picks
        // the slot for an incoming call by them. The values are ignored, and every call gets the
        // same id, 1.
        uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
            const QVariantMap&, int)
        {
            return 1;
        }
    };

    using SettingsWindow = SettingsWindowFixture;

    // The three plain switches: per switch the stored key, the log line, the
    // reported pair, both ways; the default value comes first.
    TEST_F(SettingsWindow, EachSwitchStoresLogsAndReportsTheUsersChange)
    {
        struct Case {
            const char* row;
            const char* key;
            bool initial;
            QString logLine;
            QString settingKey;
        };
        // The initial values are what an empty store must show, as the fixture clears the defaults
        // before each test. Each log text ends in "=", and the loop adds true or false to it.
        const Case cases[] = {
            { "settingsSeedAfterDownloadRow", "seedAfterDownload", true,
                "[App] Updated settings seedAfterDownload=", "seed_after_download" },
            { "settingsClipboardRow", "clipboardMagnetMonitoringEnabled", false,
                "[App] Updated settings clipboardMagnetMonitoringEnabled=", "clipboard_magnet_monitoring" },
            { "settingsNotificationsRow", "notificationsEnabled", true,
                "[App] Updated settings notificationsEnabled=", "notifications_enabled" },
        };
        SettingsView& settings = openWindow();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            SettingsToggleRow* toggle = row(settings, c.row);
            ASSERT_TRUE(toggle);
            EXPECT_EQ(toggle->isOn(), c.initial);
            // The order makes every click a real change. A switch that starts on goes through
            // false and then true; one that starts off goes through true and then false, and each
            // ends as it began.
            for (const bool value : { !c.initial, c.initial }) {
                // Both records are emptied before the click, so the counts below belong to this
                // one change.
                analyticsClient->events.clear();
                log.clear();
                toggle->toggle()->click();
                EXPECT_EQ(toggle->isOn(), value);
                EXPECT_EQ(defaults->value(QString::fromLatin1(c.key)).toBool(), value);
                const QString text = value ? QStringLiteral("true") : QStringLiteral("false");
                EXPECT_EQ(log.count(c.logLine + text), 1) << log.joined().toStdString();
                // The whole list is compared, so a second report for the same click would fail
                // too. Switching seeding off has to give exactly "seed_after_download=disabled".
                EXPECT_EQ(settingsChanges(),
                    QStringList {
                        c.settingKey + u'=' + (value ? QStringLiteral("enabled") : QStringLiteral("disabled")) });
            }
        }
    }

    // Watching starts past the link already on the clipboard, so only a link
    // copied afterwards is offered; switched off, nothing is polled.
    TEST_F(SettingsWindow, ClipboardWatchingStartsPastTheLinkAlreadyCopied)
    {
        auto pasteboard = std::make_shared<ScriptedPasteboard>();
        RecordingImports imports;
        // The monitor shares the store the view writes to, and hands what it finds to the
        // recording import handler.
        ClipboardMonitor monitor({ defaults, pasteboard, &extractMagnetLinks, &imports, 50ms });
        // Forty hexadecimal digits are the length of a SHA-1 info hash, so both texts pass for
        // proper magnet links; they differ only in the digit.
        const QString first = QStringLiteral("magnet:?xt=urn:btih:") + QString(40, u'a');
        const QString second = QStringLiteral("magnet:?xt=urn:btih:") + QString(40, u'b');
        // Copied before the switch goes on: this is the link that must not be offered.
        pasteboard->copy(first);
        SettingsView::Dependencies d = dependencies();
        d.clipboard = &monitor;
        SettingsView& settings = openWindow(std::move(d));

        row(settings, "settingsClipboardRow")->toggle()->click();
        EXPECT_TRUE(monitor.isMonitoring());
        // Four times the 50 ms given to the monitor, so a first link offered by mistake would have
        // time to arrive before the check.
        spinEventLoop(200ms);
        EXPECT_TRUE(imports.handled.isEmpty());
        pasteboard->copy(second);
        ASSERT_TRUE(waitUntil([&] { return !imports.handled.isEmpty(); }, 5s));
        // Comparing the full list also shows that the first link did not come along late with the
        // second.
        EXPECT_EQ(imports.handled, QList<QUrl> { QUrl(second) });

        row(settings, "settingsClipboardRow")->toggle()->click();
        EXPECT_FALSE(monitor.isMonitoring());
    }

    // Every switch-on asks the notification service again; a switch-off asks nothing.
    TEST_F(SettingsWindow, EverySwitchOnOfNotificationsAsksTheServiceAgain)
    {
        // A bus of the test's own keeps the real desktop's notification service out of the count.
        // Without a bus daemon the test is skipped, not failed.
        PrivateSessionBus bus(sandbox);
        if (!bus.isConnected())
            GTEST_SKIP() << "dbus-daemon could not be started";
        FakeNotificationService service;
        // The object is put on the bus before the well-known name is claimed, so whoever sees the
        // name can already reach the object behind it.
        ASSERT_TRUE(bus.serviceBus().registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.serviceBus().registerService(QStringLiteral("org.freedesktop.Notifications")));
        // The manager talks over the client connection while the service sits on the other one, so
        // each request really crosses the bus.
        SystemNotificationManager notifications(
            defaults, bus.clientBus(), QStringLiteral("Vendrel"), QString::fromLatin1(kBundleIdentifier));
        SettingsView::Dependencies d = dependencies();
        d.notifications = &notifications;
        SettingsView& settings = openWindow(std::move(d));
        SettingsToggleRow* toggle = row(settings, "settingsNotificationsRow");

        // With an empty store this switch starts on, so the first click turns it off.
        toggle->toggle()->click(); // off
        spinEventLoop(200ms);
        EXPECT_EQ(service.capabilityRequests, 0);
        toggle->toggle()->click(); // on
        // The first request is waited for before the next clicks, so the two switch-ons are
        // counted apart.
        ASSERT_TRUE(waitUntil([&] { return service.capabilityRequests == 1; }, 5s));
        // Off and on follow each other with no event loop between them; the second switch-on must
        // still bring its own request.
        toggle->toggle()->click(); // off
        toggle->toggle()->click(); // on
        ASSERT_TRUE(waitUntil([&] { return service.capabilityRequests == 2; }, 5s));
        // Time for a surplus third request to show itself; the wait above ends as soon as the
        // count is 2 and would miss it.
        spinEventLoop(200ms);
        EXPECT_EQ(service.capabilityRequests, 2);
        EXPECT_TRUE(defaults->value(QStringLiteral("notificationsEnabled")).toBool());
    }

    // A language choice is stored, logged and reported, and the window (its
    // title included) speaks it at once; the current item again does nothing.
    TEST_F(SettingsWindow, ChoosingGermanStoresReportsAndRelabelsTheWindow)
    {
        SettingsView& settings = openWindow();
        auto* field = settings.findChild<SettingsSelectionField*>(QStringLiteral("settingsLanguageField"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->title(), QStringLiteral("Follow System"));

        pick(field, indexOf(AppLanguagePreference::German));
        // The store holds the language code, while the field shows the language's own name,
        // "Deutsch".
        EXPECT_EQ(defaults->value(QStringLiteral("settingsLanguagePreference")).toString(), QStringLiteral("de"));
        EXPECT_EQ(log.count(QStringLiteral("[App] Updated settings languagePreference=de")), 1);
        EXPECT_EQ(settingsChanges(), QStringList { QStringLiteral("language_preference=de") });
        EXPECT_EQ(field->title(), QStringLiteral("Deutsch"));
        EXPECT_EQ(presenter->window()->windowTitle(), QStringLiteral("Einstellungen"));
        // All row titles are gathered, wherever the rows sit, and two known texts are looked for.
        // This shows that rows built in English were relabelled in place, not only the window's
        // title.
        const QList<SettingsRowTitle*> titles = settings.findChildren<SettingsRowTitle*>();
        QStringList shown;
        for (const SettingsRowTitle* title : titles)
            shown.append(title->text());
        EXPECT_TRUE(shown.contains(QStringLiteral("Bevorzugte Sprache"))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Systembenachrichtigungen erlauben")))
            << shown.join(u'|').toStdString();

        analyticsClient->events.clear();
        log.clear();
        // The same choice is made twice more, once through the menu and once by calling the view
        // directly, so neither path may store or report a value that is already set.
        pick(field, indexOf(AppLanguagePreference::German));
        settings.changeLanguagePreference(AppLanguagePreference::German);
        EXPECT_TRUE(settingsChanges().isEmpty());
        EXPECT_EQ(log.count(QStringLiteral("languagePreference=")), 0);
    }

    // An appearance choice is stored and reported (no log line of its own) and
    // applied: the dark palette is in force at once.
    TEST_F(SettingsWindow, ChoosingDarkAppliesTheDarkPalette)
    {
        SettingsView& settings = openWindow();
        auto* field = settings.findChild<SettingsSelectionField*>(QStringLiteral("settingsAppearanceField"));
        ASSERT_TRUE(field);
        // Positions count from 0, so this is the third item; the stored value and the field's
        // title below confirm that it is the dark one.
        pick(field, 2);
        EXPECT_EQ(defaults->value(QStringLiteral("settingsAppearanceMode")).toString(), QStringLiteral("dark"));
        EXPECT_EQ(settingsChanges(), QStringList { QStringLiteral("appearance_mode=dark") });
        EXPECT_EQ(log.count(QStringLiteral("[App] Updated settings")), 0);
        EXPECT_TRUE(AppearanceManager::isDark());
        // Compares the window colour the application really uses with the one the dark palette
        // prescribes, so a changed flag without a changed palette would fail.
        EXPECT_EQ(
            QApplication::palette().color(QPalette::Window), AppearanceManager::palette(true).color(QPalette::Window));
        EXPECT_EQ(field->title(), QStringLiteral("Dark"));
        // This label is checked by itself because its text colour is a particular colour resource;
        // it has to be the dark value of that resource after the switch.
        auto* legal = settings.findChild<QLabel*>(QStringLiteral("settingsLegalText"));
        ASSERT_TRUE(legal);
        EXPECT_EQ(legal->palette().color(QPalette::WindowText), colorValue(ColorResource::Gray50, true));

        analyticsClient->events.clear();
        // Choosing the mode already in force must report nothing.
        settings.changeAppearanceMode(AppAppearanceMode::Dark);
        EXPECT_TRUE(settingsChanges().isEmpty());
    }

    // Stored values that name no choice show follow-system.
    TEST_F(SettingsWindow, UnknownStoredValuesShowFollowSystem)
    {
        struct Case {
            const char* key;
            QString stored;
            const char* field;
        };
        // Matching is exact, case included: "de" names German, yet "DE" counts as unknown, and so
        // does "LIGHT".
        const Case cases[] = {
            { "settingsLanguagePreference", QStringLiteral("klingon"), "settingsLanguageField" },
            { "settingsLanguagePreference", QStringLiteral("DE"), "settingsLanguageField" },
            { "settingsAppearanceMode", QStringLiteral("LIGHT"), "settingsAppearanceField" },
            { "settingsAppearanceMode", QStringLiteral("sepia"), "settingsAppearanceField" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored.toStdString());
            // Emptied for each case, so that the key stored by the case before cannot affect this
            // one.
            defaults->clear();
            defaults->setValue(QString::fromLatin1(c.key), c.stored);
            // Built after the value is stored, as the test is about what a new view reads. No
            // window is opened; the view goes at the end of each round.
            SettingsView settings(dependencies());
            auto* field = settings.findChild<SettingsSelectionField*>(QString::fromLatin1(c.field));
            ASSERT_TRUE(field);
            EXPECT_EQ(field->title(), QStringLiteral("Follow System"));
            EXPECT_EQ(settings.windowTitleText(), QStringLiteral("Settings"));
        }
    }

    // The cards in their order; the Updates card only with an update store.
    TEST_F(SettingsWindow, CardsComeInOrderAndTheUpdatesCardNeedsItsStore)
    {
        // Collects the cards in the order of the object tree, not by measured positions on screen.
        // Cards whose object name lacks the "settings" prefix are left out.
        const auto cardNames = [](const SettingsView& settings) {
            QStringList names;
            for (const SettingsCard* card : settings.findChildren<SettingsCard*>()) {
                if (card->objectName().startsWith(QStringLiteral("settings")))
                    names.append(card->objectName());
            }
            return names;
        };
        SettingsView without(dependencies());
        EXPECT_EQ(cardNames(without),
            (QStringList {
                "settingsSystemCard", "settingsGeneralCard", "settingsDownloadsCard", "settingsLegalCard" }));

        // Declared ahead of the second view, which holds a pointer to the store; locals are
        // destroyed in reverse order, so the view goes first.
        FakeSoftwareUpdater updater;
        UpdateSettingsStore updates(updater, defaults, [] { return false; });
        SettingsView::Dependencies d = dependencies();
        d.updateStore = &updates;
        SettingsView with(std::move(d));
        EXPECT_EQ(cardNames(with),
            (QStringList { "settingsSystemCard", "settingsUpdatesCard", "settingsGeneralCard", "settingsDownloadsCard",
                "settingsLegalCard" }));
    }

    // Update checks turned off for the run (external services off), over the
    // application's own updater and settings: both automatic switches show off
    // and cannot be flipped, whatever the user chose for runs with checks,
    // and that choice stays stored as it was.
    TEST_F(SettingsWindow, WithUpdateChecksOffTheAutomaticSwitchesShowOffAndCannotBeFlipped)
    {
        const QString checksKey = QString::fromLatin1(kUpdaterAutomaticChecksKey);
        const QString downloadsKey = QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey);
        // Both choices are stored as true before the updater and the store exist. A switch that
        // shows off later can therefore not owe it to a default or to a stored false.
        defaults->setValue(checksKey, true);
        defaults->setValue(downloadsKey, true);
        const DatabaseAppVersion running { QStringLiteral("1.0"), QStringLiteral("100") };
        UpdateUserDriver driver(std::make_unique<StandardUpdateUserDriver>(), running, defaults);
        // The updater gets plain pointers to the driver and the defaults, so both are created
        // before it and outlive it. The feed address is on the machine itself.
        AppcastUpdaterConfiguration configuration;
        configuration.feedURL = QUrl(QStringLiteral("https://127.0.0.1:9/appcast.xml"));
        configuration.hostVersion = running;
        configuration.defaults = defaults.get();
        configuration.userDriver = &driver;
        AppcastUpdater updater(configuration);
        UpdateSettingsStore updates(updater, defaults, [] { return false; });
        updates.turnChecksOff();
        // Turning checks off for the run must leave the user's choice readable as it was; without
        // this the rest of the test would prove nothing.
        ASSERT_TRUE(updates.automaticallyChecksForUpdates());
        ASSERT_TRUE(updates.automaticallyDownloadsUpdates());

        SettingsView::Dependencies d = dependencies();
        d.updateStore = &updates;
        SettingsView& settings = openWindow(std::move(d));
        auto* card = settings.findChild<SettingsUpdatesCard*>();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->statusBadge()->text(), QStringLiteral("Update checks are off"));
        // Run twice, before and after the attempts to flip. It looks at the row and at the toggle
        // inside it, since either one could be left enabled while the other is not.
        const auto expectOffAndDisabled = [card] {
            for (SettingsToggleRow* toggle : { card->automaticChecksRow(), card->automaticDownloadsRow() }) {
                SCOPED_TRACE(toggle->titleKey().toStdString());
                EXPECT_FALSE(toggle->isOn());
                EXPECT_FALSE(toggle->isEnabled());
                EXPECT_FALSE(toggle->toggle()->isEnabled());
            }
        };
        expectOffAndDisabled();
        // Sends mouse and key events to the inner toggles, the two ways a user could try to flip
        // them.
        for (SettingsToggleRow* toggle : { card->automaticChecksRow(), card->automaticDownloadsRow() }) {
            QTest::mouseClick(toggle->toggle(), Qt::LeftButton);
            QTest::keyClick(toggle->toggle(), Qt::Key_Space);
        }
        // What the store publishes later keeps them so.
        UpdateSettingsStore::postStateChange(UpdateSettingsState::idle());
        // Gives the posted state change time to reach the card before the second look.
        spinEventLoop(50ms);
        expectOffAndDisabled();

        // The choice is checked in the stored values, in the updater and in the store, so an
        // attempted flip that reached just one of them would show.
        EXPECT_TRUE(defaults->value(checksKey).toBool());
        EXPECT_TRUE(defaults->value(downloadsKey).toBool());
        EXPECT_TRUE(updater.automaticallyChecksForUpdates());
        EXPECT_TRUE(updates.automaticallyDownloadsUpdates());
        EXPECT_EQ(log.count(QStringLiteral("[App] Updated automatic update")), 0) << log.joined().toStdString();
        EXPECT_EQ(updater.canCheckForUpdates(), false) << "the updater was never started";
    }

    // The window: fixed 640 x 700, "Settings", opened once and raised again;
    // each opening reports "settings_open"; the Legal button opens the licences.
    TEST_F(SettingsWindow, TheWindowIsFixedOpensOnceAndReportsEachOpening)
    {
        SettingsView& settings = openWindow();
        QWidget* window = presenter->window();
        EXPECT_EQ(window->size(), QSize(640, 700));
        // Equal smallest and largest sizes are what keep the user from resizing the window.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
        EXPECT_TRUE(presenter->toastPresenter());
        // A second call while the window is open must return to the same window and must not count
        // as an opening, hence still one event.
        presenter->present();
        EXPECT_EQ(presenter->window(), window);
        EXPECT_EQ(analyticsClient->named(QStringLiteral("settings_open")).size(), 1u);

        settings.findChild<SettingsFilledButton*>(QStringLiteral("settingsLicensesButton"))->click();
        EXPECT_EQ(licenseOpenings, 1);

        // The pointer turns null when the window is deleted, so the wait proves that closing
        // destroys the window and does not just hide it. After that, neither the window pointer
        // nor the view reference may be used.
        QPointer<QWidget> closed(window);
        window->close();
        ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
        presenter->present();
        // Checked for null only: a new window may be given the old one's address, so comparing the
        // two would prove nothing. The second event shows that it was a fresh opening.
        EXPECT_NE(presenter->window(), nullptr);
        EXPECT_EQ(analyticsClient->named(QStringLiteral("settings_open")).size(), 2u);
    }

    // The alert: shown with its texts as plain text, a second one takes the
    // first one's place, any dismissal clears the message.
    TEST_F(SettingsWindow, TheAlertShowsPlainTextAndReportsItsDismissal)
    {
        SettingsView& settings = openWindow();
        settings.presentSettingsAlert(QStringLiteral("First"), QStringLiteral("<b>one</b>"));
        settings.presentSettingsAlert(QStringLiteral("Second"), QStringLiteral("<b>two</b>"));
        QMessageBox* alert = settings.settingsAlert();
        ASSERT_TRUE(alert);
        // Counts message boxes below the view and below the window together, so a leftover first
        // alert is found whichever of the two is its parent.
        EXPECT_EQ(
            settings.findChildren<QMessageBox*>().size() + presenter->window()->findChildren<QMessageBox*>().size(), 1);
        EXPECT_EQ(alert->text(), QStringLiteral("Second"));
        // The tags have to come back as written.
        EXPECT_EQ(alert->informativeText(), QStringLiteral("<b>two</b>"));
        EXPECT_EQ(alert->textFormat(), Qt::PlainText);
        EXPECT_EQ(settings.settingsAlertMessage(), QStringLiteral("<b>two</b>"));

        // Escape stands for any way of dismissing the alert; the message is then waited for to
        // become empty.
        QTest::keyClick(alert, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !settings.settingsAlertMessage(); }));
        QStringList messages;
        for (const auto& crumb : breadcrumbs.inCategory(QStringLiteral("ui.alert")))
            messages.append(crumb.message);
        // Two alerts presented but one dismissal: replacing the first alert must not be recorded
        // as a dismissal by the user.
        EXPECT_EQ(messages,
            (QStringList { "settings_alert_presented", "settings_alert_presented", "settings_alert_dismissed" }));
    }

} // namespace
} // namespace vx::test

#include "SettingsWindowTest.moc"
