/*
 * Drives the sidebar activity view model through its life: activate starts a fetch, the answer
 * becomes a card if the audience and the dismissed ids allow it, and views, clicks and the
 * dismissal are recorded. Time is under the tests' control: the model reads the fixture's clock,
 * and its waits for the next midnight and the next refresh end only when a test elapses them.
 * Models made in one test share the settings store, the experiments and the analytics client,
 * which is how a second sidebar or a later launch is played. Plain tests before those cover the
 * static helpers for time, use age and version.
 */
#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "Shared/Analytics/AnalyticsService.h"

#include "Shared/Analytics/AnalyticsTestSupport.h"
#include "SidebarCardTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace vx;
using test::ManualSleeper;
using test::waitUntil;

namespace {

// Taken from the model's own constants, so the tests write and read the very keys the model uses.
const QString kFirstUseKey = QString::fromLatin1(SidebarActivityViewModel::firstUseDateKey);
const QString kDismissedKey = QString::fromLatin1(SidebarActivityViewModel::dismissedIDsKey);

// The result depends on the time zone of the process, which the first test below pins down.
QDateTime local(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// One activity card: a title and summary with a German translation and one
// button opening a page in the browser.
QJsonObject activityParameters(const QString& id, const QJsonObject& audience = {})
{
    // The flat texts are English and there is no "en" localization, so locales other than German
    // end up with "Spring update".
    QJsonObject parameters {
        { "activity_id", id },
        { "title", "Spring update" },
        { "summary", "What is new" },
        { "primary_action", QJsonObject { { "type", "external_web" }, { "url", "https://vendrel.example/spring" } } },
        { "localizations",
            QJsonObject { { "de", QJsonObject { { "title", "Fruehlingsupdate" }, { "summary", "Was ist neu" } } } } },
    };
    // Without an audience the member is left out altogether instead of being sent as an empty
    // object.
    if (!audience.isEmpty())
        parameters.insert("audience", audience);
    return parameters;
}

// The time to live comes back as the length of the model's refresh wait: 600 here is what the
// tests look for with sleeper.pendingFor(600), and 0 arms no refresh.
QJsonObject activityContext(const QString& id, qint64 ttlSeconds, const QJsonObject& audience = {})
{
    return test::assignmentContext(SidebarActivityService::contextKey, activityParameters(id, audience), ttlSeconds);
}

// The members are initialised in the order of their declaration and several use earlier ones: the
// path needs the sandbox, the store needs the path, and the experiments and the analytics need the
// store. Moving one up would hand it something not yet built.
class SidebarActivityViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTelemetryTestEnvironment(); }

    // The default version equals the one in the analytics bundle below, but the model takes it
    // from this argument alone, so a test can vary it freely.
    std::unique_ptr<SidebarActivityViewModel> makeModel(SidebarAppVersion version = { { 2, 5, 1 } })
    {
        // The clock is a lambda reading the fixture's member on each call, so assigning to now
        // moves the time for models that already exist.
        auto model = std::make_unique<SidebarActivityViewModel>(
            SidebarActivityService { experiments.service() }, defaults, [this] { return now; }, version,
            sleeper.operation(), analytics.get());
        // Capturing the raw pointer is sound because the connection ends with its sender, the
        // model itself. All models append to the same list, so its order spans them.
        QObject::connect(model.get(), &SidebarActivityViewModel::configurationChanged, [this, m = model.get()] {
            shownTitles.append(m->configuration() ? m->configuration()->title : QString());
        });
        return model;
    }

    // Returns nothing because ASSERT_TRUE needs a void function. The event loop has to run while
    // waiting, since the fetch is answered asynchronously.
    static void activateAndWait(SidebarActivityViewModel& model, const QString& locale = "en_US")
    {
        model.activate(AppLocale::fromIdentifier(locale));
        ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    }

    // Keeps the order of recording, on which the comparison by index further down relies, and
    // leaves out events of other names that reached the same client.
    std::vector<test::RecordingAnalyticsClient::Event> sidebarEvents() const
    {
        std::vector<test::RecordingAnalyticsClient::Event> events;
        for (const auto& event : client->events) {
            if (event.name.startsWith("sidebar_activity_"))
                events.push_back(event);
        }
        return events;
    }

    // Gives each test a settings file of its own, so no dismissed id or first-use date passes from
    // one test to the next.
    test::TestSandbox sandbox;
    QString settingsPath = sandbox.path("Preferences/suite.ini");
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(settingsPath);
    test::LoopbackExperiments experiments { defaults };
    ManualSleeper sleeper;
    // Noon puts the midnight wait at 43,200 seconds, well apart from the refresh wait of 600, so a
    // pending wait can be identified by its length.
    QDateTime now = local(2025, 3, 28, 12, 0);
    std::shared_ptr<test::RecordingAnalyticsClient> client = std::make_shared<test::RecordingAnalyticsClient>();
    // Built in a lambda that is called at once, because the environment has to be filled before
    // the service takes it. It shares the store and the clock with the models.
    std::unique_ptr<AnalyticsService> analytics = [this] {
        AnalyticsServiceEnvironment environment;
        environment.client = client;
        environment.bundle = InfoBundle(QVariantMap { { "CFBundleShortVersionString", "2.5.1" } });
        environment.now = [this] { return now; };
        return std::make_unique<AnalyticsService>(defaults, true, std::move(environment));
    }();
    QStringList shownTitles; // the title after every change of the card ("" = no card)
    test::TelemetryLogCapture logs;
};

// The parameters of an event without the ones the analytics service adds to every event.
AnalyticsParameters ownParameters(const AnalyticsParameters& parameters)
{
    // A key that is absent stays absent in the result, so an event that lost its use age compares
    // unequal instead of matching by default.
    AnalyticsParameters own;
    for (const char* key : { "activity_id", "use_age_days", "button_position", "action_type" }) {
        if (parameters.contains(key))
            own.insert(key, parameters.value(key));
    }
    return own;
}

} // namespace

// The suite runs in Berlin's time zone (set by CTest), where 2025-03-30 has 23 hours.
TEST(SidebarActivityTimeZone, SuiteRunsInBerlinTime)
{
    // One winter and one summer offset are needed: a fixed offset of one hour would pass the first
    // check and still have no 23-hour day.
    ASSERT_EQ(local(2025, 1, 15, 12).offsetFromUtc(), 3600) << "run the suite with TZ=Europe/Berlin";
    ASSERT_EQ(local(2025, 7, 15, 12).offsetFromUtc(), 7200);
}

// The wait has to reach the new day. With 600 milliseconds left, rounding down would give 0 and
// wake the model on the old date, so it rounds up to 1.
TEST(SidebarActivityTime, SecondsUntilTheNextLocalDay)
{
    struct Case {
        const char* name;
        QDateTime from;
        quint64 seconds;
    };
    // Day lengths follow the clock changes: 23 hours are 82,800 seconds and 25 hours are 90,000.
    // At 23:30 on 29 March the change is still ahead but lies after midnight, so 1,800 remain.
    // 21:30 UTC in June is 23:30 in Berlin, again 1,800.
    const Case cases[] = {
        { "a fraction before midnight rounds up", local(2025, 6, 1, 23, 59, 59, 400), 1 },
        { "a whole second before midnight", local(2025, 6, 1, 23, 59, 59), 1 },
        { "exactly midnight waits a whole day", local(2025, 6, 2), 86'400 },
        { "noon", local(2025, 6, 2, 12), 43'200 },
        { "the spring-forward day has 23 hours", local(2025, 3, 30), 82'800 },
        { "the fall-back day has 25 hours", local(2025, 10, 26), 90'000 },
        { "late on the day before the clocks go forward", local(2025, 3, 29, 23, 30), 1'800 },
        { "a UTC time counts in local days", QDateTime(QDate(2025, 6, 1), QTime(21, 30), Qt::UTC), 1'800 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SidebarActivityViewModel::secondsUntilNextDay(c.from), c.seconds);
    }
}

// The first-use date goes through the settings file as a date, like the analytics
// service's first-launch date, and is read back by a new store (a new launch).
TEST(SidebarActivityTime, UseAgeInWholeDaysSinceTheFirstUse)
{
    const QDateTime now = local(2025, 3, 28, 12);
    struct Case {
        const char* name;
        QVariant stored; // invalid: nothing stored
        std::optional<qint64> days;
    };
    // 36 hours are one and a half days and give 1. A date in the future is held at 0 instead of
    // going negative, and a stored text gives no age even if it looks like a date.
    const Case cases[] = {
        { "nothing stored", {}, std::nullopt },
        { "36 hours ago", now.addSecs(-36 * 3600), 1 },
        { "23 hours ago", now.addSecs(-23 * 3600), 0 },
        { "exactly a day ago", now.addDays(-1), 1 },
        { "ten days ago across a clock change", now.addDays(-10), 10 },
        { "in the future", now.addSecs(3 * 86'400), 0 },
        { "a text, not a date", QVariant("2025-01-01T00:00:00Z"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each row, so the "nothing stored" case cannot see a date left by
        // another.
        test::TestSandbox sandbox;
        const QString path = sandbox.path("Preferences/suite.ini");
        // The writer is synced and destroyed before the file is opened again, so the value that is
        // read really comes from disk.
        if (c.stored.isValid()) {
            UserDefaults writer(path);
            writer.setValue(kFirstUseKey, c.stored);
            writer.sync();
        }
        EXPECT_EQ(SidebarActivityViewModel::useAgeDays(UserDefaults(path), now), c.days);
    }
}

// Reading the version does not fail: whatever cannot be used becomes the single component 0, which
// ranks below a minimum such as 1.4 and so keeps the card from audiences that ask for one.
TEST(SidebarActivityAppVersion, ReadFromTheBundle)
{
    struct Case {
        const char* name;
        QVariantMap info;
        QList<qint64> components;
    };
    // "beta" already parses to 0, whereas "..." parses to no version at all and is replaced by 0;
    // both must come out the same.
    const Case cases[] = {
        { "a version", { { "CFBundleShortVersionString", "2.1.0" } }, { 2, 1, 0 } },
        { "missing", {}, { 0 } },
        { "a number, not a text", { { "CFBundleShortVersionString", 3 } }, { 0 } },
        { "empty", { { "CFBundleShortVersionString", "" } }, { 0 } },
        { "only dots", { { "CFBundleShortVersionString", "..." } }, { 0 } },
        { "no digits", { { "CFBundleShortVersionString", "beta" } }, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SidebarActivityViewModel::bundleAppVersion(InfoBundle(c.info)).components, c.components);
    }
}

TEST_F(SidebarActivityViewModelTest, ShowsTheCardInTheLocaleAndReadsItAgainWhenTheLocaleChanges)
{
    // Sets what the fetches from here on receive; it stays in force until the next call.
    experiments.answer({ activityContext("spring", 600) });
    const auto model = makeModel();
    EXPECT_EQ(experiments.requestCount(), 0); // creating the model fetches nothing
    model->activate(AppLocale::fromIdentifier("de_AT"));
    model->activate(AppLocale::fromIdentifier("de_AT")); // a fetch runs: no second one
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    // The optional has to be checked before the arrow accesses below.
    ASSERT_TRUE(model->configuration());
    EXPECT_EQ(model->configuration()->title, "Fruehlingsupdate");
    EXPECT_EQ(model->configuration()->summary, "Was ist neu");
    EXPECT_EQ(model->configuration()->activityID, "spring");

    // The assignment is held independently of the language, so a new locale needs only another
    // reading of it. With no French entry the flat English title appears.
    model->setLocale(AppLocale::fromIdentifier("fr_FR"));
    model->applyConfiguration();
    EXPECT_EQ(model->configuration()->title, "Spring update");
    // An assignment is held: activating again reads it without a fetch.
    model->activate(AppLocale::fromIdentifier("de_DE"));
    EXPECT_EQ(model->configuration()->title, "Fruehlingsupdate");
    // A fetch started by mistake would arrive a little later, so the event loop gets time to
    // deliver it before the requests are counted.
    test::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(experiments.requestCount(), 1);
    // Activating a second time during the fetch added no entry: the list holds one title for each
    // actual change.
    EXPECT_EQ(shownTitles, (QStringList { "Fruehlingsupdate", "Spring update", "Fruehlingsupdate" }));
}

TEST_F(SidebarActivityViewModelTest, RefreshHidesTheCardUntilTheNextFetchDelivers)
{
    experiments.answer({ activityContext("spring", 600) });
    const auto model = makeModel();
    activateAndWait(*model);
    model->recordViewed();
    // An ASSERT, because the next step ends exactly this wait and needs it to exist.
    ASSERT_TRUE(sleeper.pendingFor(600));

    // Ending the wait takes the card away first and fetches afterwards, which is the blank entry
    // between the two titles.
    ManualSleeper::elapse(sleeper.pendingFor(600));
    // Both conditions are needed: the model is also not loading in the moment before the second
    // fetch starts, so isLoading alone could end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return experiments.requestCount() == 2 && !model->isLoading(); }));
    EXPECT_EQ(shownTitles, (QStringList { "Spring update", "", "Spring update" }));
    // The same activity again in the same model: viewed only once.
    model->recordViewed();
    EXPECT_EQ(client->eventsNamed("sidebar_activity_viewed").size(), 1u);

    // The next answer lacks the assignment: the card stays away and nothing is armed.
    experiments.answer({});
    // This is the wait armed by the second fetch; each successful answer arms the next one.
    ManualSleeper::elapse(sleeper.pendingFor(600));
    ASSERT_TRUE(waitUntil([&] { return experiments.requestCount() == 3 && !model->isLoading(); }));
    EXPECT_EQ(shownTitles, (QStringList { "Spring update", "", "Spring update", "" }));
    // With no assignment there is no time to live to wait for, so the chain of refreshes ends
    // here.
    EXPECT_FALSE(sleeper.pendingFor(600));

    // A new model (a new sidebar) reports the view again.
    experiments.answer({ activityContext("spring", 600) });
    const auto second = makeModel();
    activateAndWait(*second);
    // The memory of what was viewed belongs to the model and is not stored, so the new one counts
    // the same activity again.
    second->recordViewed();
    EXPECT_EQ(client->eventsNamed("sidebar_activity_viewed").size(), 2u);
}

TEST_F(SidebarActivityViewModelTest, EventsCarryTheActivityAndTheUseAge)
{
    // 36 hours are one full day, which gives the 1 expected in the events.
    defaults->setValue(kFirstUseKey, now.addSecs(-36 * 3600));
    experiments.answer({ activityContext("spring", 600) });
    const auto model = makeModel();
    EXPECT_EQ(model->useAgeDays(), 1);
    activateAndWait(*model);
    model->recordViewed();
    model->recordClick(SidebarActivityAction::OpenExternalWeb, "primary");
    // The card has just one button, yet this click is recorded as given: the action and the
    // position come from the caller and are not checked against the card.
    model->recordClick(SidebarActivityAction::CheckForUpdates, "secondary");
    model->recordClick(SidebarActivityAction::OpenClientDetails, "primary");
    // Has to come last, since dismissing takes the card away and nothing is recorded without one.
    model->dismiss();

    const auto events = sidebarEvents();
    // Guards the access by index in the loop below.
    ASSERT_EQ(events.size(), 5u);
    const AnalyticsParameters base { { "activity_id", "spring" }, { "use_age_days", 1 } };
    // Works on a copy, so base remains usable for the viewed and dismissed events, which carry no
    // button.
    const auto with = [&](const QString& position, const QString& action) {
        AnalyticsParameters parameters = base;
        parameters.insert("button_position", position);
        parameters.insert("action_type", action);
        return parameters;
    };
    const std::vector<std::pair<QString, AnalyticsParameters>> expected {
        { "sidebar_activity_viewed", base },
        { "sidebar_activity_clicked", with("primary", "external_web") },
        { "sidebar_activity_clicked", with("secondary", "check_updates") },
        { "sidebar_activity_clicked", with("primary", "in_app_detail") },
        { "sidebar_activity_dismissed", base },
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].name, expected[i].first);
        EXPECT_EQ(ownParameters(events[i].parameters), expected[i].second);
        // Checked apart from the value, because QVariant treats an int 1 and a 64-bit 1 as equal
        // and the comparison above would not notice a change of type.
        EXPECT_EQ(events[i].parameters.value("use_age_days").typeId(), QMetaType::LongLong);
    }
    EXPECT_FALSE(model->configuration());
    EXPECT_EQ(logs.count("[Sidebar] Sidebar activity dismissed"), 1);
}

TEST_F(SidebarActivityViewModelTest, WithoutAFirstUseDateTheEventsCarryNoUseAge)
{
    experiments.answer({ activityContext("spring", 600) });
    const auto model = makeModel();
    EXPECT_EQ(model->useAgeDays(), std::nullopt);
    activateAndWait(*model);
    model->recordViewed();
    model->recordClick(SidebarActivityAction::OpenExternalWeb, "primary");
    model->dismiss();
    const auto events = sidebarEvents();
    ASSERT_EQ(events.size(), 3u);
    for (const auto& event : events) {
        SCOPED_TRACE(event.name.toStdString());
        EXPECT_EQ(event.parameters.value("activity_id"), "spring");
        // The parameter is left out entirely, so an unknown age cannot be mistaken for 0, the age
        // on the first day.
        EXPECT_FALSE(event.parameters.contains("use_age_days"));
    }
}

// The audience rule gets the model's use age (none without a first-use date) and version.
TEST_F(SidebarActivityViewModelTest, AudienceDecidesWhetherTheCardShows)
{
    struct Case {
        const char* name;
        std::optional<qint64> firstUseHoursAgo;
        SidebarAppVersion version;
        QJsonObject audience;
        bool shown;
    };
    // A minimum of 0 is still a bound: it admits everyone whose age is known and nobody whose age
    // is not.
    const QJsonObject firstDays { { "usage_days", QJsonObject { { "min", 0 }, { "max", 1 } } } };
    const QJsonObject fromVersion14 { { "version", QJsonObject { { "min_inclusive", "1.4" } } } };
    // 36 hours give age 1 and 50 hours give age 2, the two sides of the upper bound. Version 1.4.0
    // ranks level with the minimum "1.4", and 1.3.9 lies below it.
    const Case cases[] = {
        { "no audience, no first-use date", std::nullopt, { { 2, 5, 1 } }, {}, true },
        { "use age asked for, none known", std::nullopt, { { 2, 5, 1 } }, firstDays, false },
        { "use age 1 in 0...1", 36, { { 2, 5, 1 } }, firstDays, true },
        { "use age 2 above 0...1", 50, { { 2, 5, 1 } }, firstDays, false },
        { "version below the lowest", std::nullopt, { { 1, 3, 9 } }, fromVersion14, false },
        { "the lowest version itself", std::nullopt, { { 1, 4, 0 } }, fromVersion14, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, so the date is either set or removed each time; otherwise a
        // row without a date would inherit the one before.
        if (c.firstUseHoursAgo)
            defaults->setValue(kFirstUseKey, now.addSecs(-*c.firstUseHoursAgo * 3600));
        else
            defaults->remove(kFirstUseKey);
        experiments.answer({ activityContext("spring", 600, c.audience) });
        // A new model for each row, as the version is fixed when it is made.
        const auto model = makeModel(c.version);
        activateAndWait(*model);
        EXPECT_EQ(model->configuration().has_value(), c.shown);
    }
}

TEST_F(SidebarActivityViewModelTest, DismissedIdsAreStoredOnceSortedAndHideTheActivityInLaterLaunches)
{
    // Out of order on purpose, so the sorting shows. The id with a comma proves that the list is
    // stored as separate entries and not as text split at commas.
    defaults->setValue(kDismissedKey, QStringList { "zeta", "m,n", "alpha" });
    experiments.answer({ activityContext("spring", 600) });
    // Two sidebars over one store: both load the card before either closes it, so the second
    // dismissal meets an id that is already there.
    const auto first = makeModel();
    const auto second = makeModel();
    activateAndWait(*first);
    activateAndWait(*second);
    ASSERT_TRUE(first->configuration());
    ASSERT_TRUE(second->configuration());

    second->dismiss();
    first->dismiss(); // already stored by the other sidebar: kept once
    EXPECT_FALSE(first->configuration());
    // Storing once does not mean reporting once: each model had a card and records its own
    // dismissal.
    EXPECT_EQ(sidebarEvents().size(), 2u);

    // Writes the list to the file, because the store opened next reads from there and shares
    // nothing with this one.
    defaults->sync();
    const UserDefaults reopened(settingsPath);
    EXPECT_EQ(reopened.value(kDismissedKey).toStringList(), (QStringList { "alpha", "m,n", "spring", "zeta" }));

    // A later launch: the closed activity stays away whatever the fetch returns; another one shows.
    const auto later = makeModel();
    // The server still answers with "spring", so it is the stored id that keeps the card away.
    activateAndWait(*later);
    EXPECT_FALSE(later->configuration());
    experiments.answer({ activityContext("summer", 600) });
    const auto another = makeModel();
    activateAndWait(*another);
    ASSERT_TRUE(another->configuration());
    EXPECT_EQ(another->configuration()->activityID, "summer");
}

TEST_F(SidebarActivityViewModelTest, NothingIsRecordedWithoutACard)
{
    // Tries all three recording calls and then looks for a trace in the events, the store and the
    // log. The ASSERT at the start leaves only this lambda.
    const auto check = [&](SidebarActivityViewModel& model) {
        ASSERT_FALSE(model.configuration());
        model.recordViewed();
        model.recordClick(SidebarActivityAction::OpenExternalWeb, "primary");
        model.dismiss();
        EXPECT_TRUE(sidebarEvents().empty());
        EXPECT_FALSE(defaults->contains(kDismissedKey));
        EXPECT_FALSE(logs.contains("[Sidebar] Sidebar activity dismissed"));
    };
    // No first-use date is stored, so the minimum of 3 cannot be met: after the fetch an
    // assignment is held but gives no card, which must count as having none.
    experiments.answer(
        { activityContext("spring", 600, QJsonObject { { "usage_days", QJsonObject { { "min", 3 } } } }) });
    const auto model = makeModel();
    {
        SCOPED_TRACE("before the first fetch");
        check(*model);
    }
    activateAndWait(*model);
    {
        SCOPED_TRACE("an activity outside its audience");
        check(*model);
    }
}

// At midnight the use age grows and the audience is asked again, without a fetch;
// the next wait covers the 23-hour day on which the clocks go forward.
TEST_F(SidebarActivityViewModelTest, MidnightReevaluatesTheAudienceWithoutFetching)
{
    // Noon on the last day before the clocks change, so the first wait is 43,200 seconds and the
    // following day is the short one.
    now = local(2025, 3, 29, 12);
    defaults->setValue(kFirstUseKey, now.addSecs(-(3 * 86'400 - 3600))); // 2 days 23 hours ago
    // With a time to live of 0 there is no refresh wait, so a card that appears later can only
    // come from the midnight task.
    experiments.answer(
        { activityContext("spring", 0, QJsonObject { { "usage_days", QJsonObject { { "min", 3 } } } }) });
    const auto model = makeModel();
    int ageChanges = 0;
    QObject::connect(model.get(), &SidebarActivityViewModel::useAgeDaysChanged, [&] { ++ageChanges; });
    // The wait for midnight is armed when the model is made, before activate is called.
    EXPECT_EQ(sleeper.requestedSeconds(), (std::vector<quint64> { 43'200 }));
    activateAndWait(*model);
    EXPECT_EQ(model->useAgeDays(), 2);
    EXPECT_FALSE(model->configuration());

    // The clock has to move before the wait ends, because the woken task reads it for both the new
    // age and the length of the next wait. From 13:00 on 26 March to this midnight are 83 hours,
    // so the age is 3.
    now = local(2025, 3, 30);
    ManualSleeper::elapse(sleeper.pendingFor(43'200));
    ASSERT_TRUE(waitUntil([&] { return model->configuration().has_value(); }));
    EXPECT_EQ(model->useAgeDays(), 3);
    EXPECT_EQ(ageChanges, 1);
    EXPECT_EQ(experiments.requestCount(), 1);
    // 30 March has 23 hours, hence 82,800; a fixed 86,400 would wake the model an hour into the
    // next day.
    EXPECT_EQ(sleeper.requestedSeconds(), (std::vector<quint64> { 43'200, 82'800 }));
}

TEST_F(SidebarActivityViewModelTest, DestroyingTheModelCancelsItsTasks)
{
    experiments.answer({ activityContext("spring", 600) });
    auto model = makeModel();
    activateAndWait(*model);
    // Shows that there is something to cancel; without it the empty list after the reset would
    // prove nothing.
    ASSERT_EQ(sleeper.pending().size(), 2u); // the midnight task and the refresh
    model.reset();
    EXPECT_TRUE(sleeper.pending().empty());

    // Destroyed while its fetch runs: the fetch ends without touching it or arming anything.
    auto fetching = makeModel();
    fetching->activate(AppLocale::fromIdentifier("en_US"));
    // Destroyed before the event loop has run, so the answer cannot have been handled yet.
    fetching.reset();
    // The request still reaches the server although its model is gone, which makes this the second
    // one.
    ASSERT_TRUE(waitUntil([&] { return experiments.requestCount() == 2; }));
    // Leaves time for the answer to arrive. Had it armed a refresh, a wait of 600 seconds would
    // now be pending.
    test::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(sleeper.pending().empty());
}
