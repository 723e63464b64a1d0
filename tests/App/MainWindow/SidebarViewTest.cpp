/*
 * Runs a real sidebar inside the main window and checks its row counts, its selection, the
 * analytics it sends and the card in its slot. The loopback server answers the ad and activity
 * requests from two fixture fields, so a test sets those before openSidebar(), which builds the
 * window and waits until both card models have settled. Clicks then go through the real rows and
 * buttons. Their effects are read from the recorded analytics, the log, the fake updater and the
 * list of opened addresses. Desktop addresses are redirected into that list between SetUp() and
 * TearDown(), so no browser is started.
 */
#include "App/MainViewSidebarSelection.h"
#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "Features/Sidebar/Application/SidebarAdViewModel.h"
#include "Features/Sidebar/Views/SidebarActivityCard.h"
#include "Features/Sidebar/Views/SidebarAdCard.h"
#include "Features/Sidebar/Views/SidebarImageLoader.h"
#include "Features/Sidebar/Views/SidebarRowView.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/UI/AppLanguageSwitching.h"

#include "MainViewFixture.h"
#include "../../Features/Sidebar/SidebarCardTestSupport.h"
#include "../../Shared/Updates/FakeSoftwareUpdater.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

using namespace vx;
using vx::test::ManualSleeper;
using vx::test::waitUntil;

// Takes the addresses the desktop is asked to open, per scheme.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this slot by its name, given as text in SetUp(), so renaming it or
    // changing its parameter breaks the tests without a compile error.
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

// The handler looks for the ad key in the request body to tell the two placements apart.
const QString kAdKey = SidebarAdService::contextKey;
const QString kActivityKey = SidebarActivityService::contextKey;

// The image address is passed in because the loopback server's address is known only at run time.
QJsonObject adContext(const QUrl& image)
{
    return test::assignmentContext(kAdKey,
        QJsonObject { { "image_url", image.toString() },
            { "link_url", "https://vendrel.example/offer" } },
        3600);
}

// The primary action carries no address, as an update check needs none. The optional secondary
// action does carry one, which the last part of the action test expects to see opened.
QJsonObject activityContext(bool withSecondary = false)
{
    QJsonObject parameters {
        { "activity_id", "spring-1" },
        { "title", "Spring update" },
        { "summary", "What is new" },
        { "primary_action", QJsonObject { { "type", "check_updates" } } },
    };
    if (withSecondary) {
        parameters.insert("secondary_action",
            QJsonObject { { "type", "external_web" }, { "url", "https://vendrel.example/spring" } });
    }
    return test::assignmentContext(kActivityKey, parameters, 3600);
}

// The sidebar in the main window over the real store, its card models over the
// experiment service on a loopback server that answers each placement as set.
class SidebarViewTest : public test::MainViewFixture {
protected:
    // Nothing is a successful reply with an empty list, while Failure is a 503. The card slot
    // treats the two differently, so they must stay separate.
    enum class Answer { Nothing, Context, Failure };

    void SetUp() override
    {
        MainViewFixture::SetUp();
        test::useTelemetryTestEnvironment();
        // The answer fields are read when a request arrives, so changing them affects later
        // requests only. Any path other than the context fetch, the banner picture included, gets
        // a 404.
        experiments.server.setHandler([this](const test::LoopbackHttpServer::Request& request) {
            if (request.path != "/api/v1/context/fetch")
                return test::LoopbackHttpServer::reply(404, "no picture");
            // A request that doesn't name the ad key is taken as one for the activity.
            const bool askingAd = request.body.contains(kAdKey.toUtf8());
            const Answer answer = askingAd ? adAnswer : activityAnswer;
            if (answer == Answer::Failure)
                return test::LoopbackHttpServer::reply(503, "overloaded");
            QList<QJsonObject> contexts;
            if (answer == Answer::Context)
                contexts.append(askingAd ? adContext(experiments.server.url("/banner.png"))
                                         : activityContext(activityHasSecondary));
            return test::LoopbackHttpServer::json(200, test::contextsBody(contexts));
        });
        // The file and script schemes are covered as well, so an address that should have been
        // refused would show up in the list instead of reaching the desktop.
        for (const QString scheme : { "http", "https", "file", "javascript" })
            QDesktopServices::setUrlHandler(scheme, &opened, "open");
    }

    void TearDown() override
    {
        // The handlers are process-wide and point at a member of this fixture, so they have to be
        // removed before the fixture is destroyed.
        for (const QString scheme : { "http", "https", "file", "javascript" })
            QDesktopServices::unsetUrlHandler(scheme);
        MainViewFixture::TearDown();
    }

    // Builds a new main view, sidebar and card models on each call. The returned reference, like
    // the sidebar pointer that click() and rowsMarkedSelected() use, is valid only until that
    // window is closed.
    SidebarView& openSidebar()
    {
        MainView::Dependencies d = dependencies();
        // The factory runs while the main view is being opened, and it is what sets the sidebar
        // pointer used by the wait below.
        d.makeSidebar = [this](MainView& view, QWidget* parent) -> QWidget* {
            SidebarView::Dependencies s;
            s.store = store.get();
            s.selection = new MainViewSidebarSelection(view);
            s.analytics = analyticsService.get();
            s.updateStore = &updateStore;
            s.imageLoader = &imageLoader;
            s.adViewModel = new SidebarAdViewModel(SidebarAdService { experiments.service() }, sleeper.operation());
            s.activityViewModel = new SidebarActivityViewModel(SidebarActivityService { experiments.service() },
                defaults, [this] { return now(); }, SidebarAppVersion { { 2, 5, 1 } }, sleeper.operation(),
                analyticsService.get());
            s.presentActivityDetails
                = [this](const QString& title, const QUrl& url) { presentedDetails.append({ title, url }); };
            sidebar = new SidebarView(std::move(s), parent);
            return sidebar;
        };
        open(std::move(d));
        // Both models must have finished loading and the ad placement must be resolved. Otherwise
        // a test could look at the card slot before the replies are in and take an empty slot for
        // the final state.
        EXPECT_TRUE(waitUntil([this] {
            return !sidebar->adViewModel().isLoading() && !sidebar->activityViewModel().isLoading()
                && sidebar->adViewModel().hasResolvedPlacement();
        }));
        // Lets events already queued run, so that changes the models have just announced reach the
        // widgets.
        QApplication::processEvents();
        return *sidebar;
    }

    // Sends a real mouse click to the middle of the row, so the row's own event handling is tested
    // along with the selection.
    void click(SidebarItem item)
    {
        QTest::mouseClick(sidebar->row(item), Qt::LeftButton, {}, sidebar->row(item)->rect().center());
        QApplication::processEvents();
    }

    // The sidebar's own events, "name:parameter" each, in order.
    QStringList sidebarEvents() const
    {
        // The two events with a parameter are matched before the general prefix; otherwise a
        // filter change would lose its value. The scheduled event lacks the prefix and would be
        // left out without its own branch.
        QStringList out;
        for (const auto& event : analyticsClient->events) {
            if (event.name == "sidebar_filter_changed")
                out.append(event.name + ":" + event.parameters.value("filter").toString());
            else if (event.name == "scheduled_view_opened")
                out.append(event.name + ":" + event.parameters.value("scheduled_count").toString());
            else if (event.name.startsWith("sidebar_"))
                out.append(event.name);
        }
        return out;
    }

    // Returns each marked row rather than the first, so two rows marked at once make the
    // comparison fail.
    QStringList rowsMarkedSelected() const
    {
        QStringList out;
        for (SidebarItem item : allSidebarItems()) {
            if (sidebar->row(item)->isSelected())
                out.append(toString(item));
        }
        return out;
    }

    // Members are initialized in the order they are declared, so the defaults must come before the
    // experiments and the update store, which both take them, and the fake updater before the
    // store that uses it.
    std::shared_ptr<UserDefaults> defaults
        = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("Preferences/sidebar.ini")));
    test::LoopbackExperiments experiments { defaults };
    Answer adAnswer = Answer::Nothing;
    Answer activityAnswer = Answer::Nothing;
    bool activityHasSecondary = false;
    ManualSleeper sleeper;
    test::FakeSoftwareUpdater updater;
    UpdateSettingsStore updateStore { updater, defaults, [] { return false; } };
    SidebarImageLoader imageLoader { sandbox.makeDir(QStringLiteral("Caches/sidebar-ad-thumbnails")) };
    OpenedURLs opened;
    QList<std::pair<QString, QUrl>> presentedDetails;
    SidebarView* sidebar = nullptr;
};

} // namespace

TEST_F(SidebarViewTest, RowsCountEveryStateAtEachPublication)
{
    SidebarView& view = openSidebar();
    for (SidebarItem item : allSidebarItems()) {
        EXPECT_EQ(view.row(item)->count(), 0) << toString(item).toStdString();
        EXPECT_FALSE(view.row(item)->focusPolicy() & Qt::TabFocus);
    }

    publishEveryState();
    // The fixed numbers test the filter itself and not just the rows. Only the Completed count is
    // taken from the filter.
    const std::map<SidebarItem, qint64> expected { { SidebarItem::All, 7 }, { SidebarItem::Downloading, 3 },
        { SidebarItem::Seeding, 1 }, { SidebarItem::Scheduled, 1 },
        { SidebarItem::Completed, qint64(filterTasks(SidebarItem::Completed, store->tasks()).size()) } };
    for (const auto& [item, count] : expected) {
        EXPECT_EQ(view.row(item)->count(), count) << toString(item).toStdString();
        EXPECT_EQ(view.row(item)->count(), qint64(filterTasks(item, store->tasks()).size()));
    }

    // A task leaves: every count follows the next publication.
    TorrentTaskViewStates fewer = store->tasks();
    // Task g is the only scheduled one and isn't counted as downloading, so removing it takes All
    // from 7 to 6 and Scheduled from 1 to 0 and leaves Downloading at 3.
    fewer.removeIf([](const TorrentTaskViewState& task) { return task.id == test::hashOf('g'); });
    publish(fewer);
    EXPECT_EQ(view.row(SidebarItem::All)->count(), 6);
    EXPECT_EQ(view.row(SidebarItem::Scheduled)->count(), 0);
    EXPECT_EQ(view.row(SidebarItem::Downloading)->count(), 3);
}

TEST_F(SidebarViewTest, BadgeShowsPlainDigitsAndWidthStaysInItsRange)
{
    EXPECT_EQ(SidebarRowView::countText(0), "0");
    // A four-digit count shows that no group separator is added.
    EXPECT_EQ(SidebarRowView::countText(1250), "1250");
    SidebarView& view = openSidebar();
    EXPECT_EQ(view.minimumWidth(), 220);
    EXPECT_EQ(view.maximumWidth(), 300);
    EXPECT_EQ(view.sizeHint().width(), 288);
    EXPECT_GE(view.width(), 220);
    EXPECT_LE(view.width(), 300);
}

TEST_F(SidebarViewTest, SelectionChangesAreReportedOnceEach)
{
    publishEveryState();
    // The main view doesn't exist until openSidebar() has run, so the pointer is filled in
    // afterwards. The local name for the sidebar hides the fixture's view, hence the explicit
    // access through this.
    MainView* main = nullptr;
    SidebarView& view = openSidebar();
    main = this->view;
    EXPECT_EQ(rowsMarkedSelected(), QStringList { "All" });
    EXPECT_TRUE(sidebarEvents().isEmpty()) << "the starting value is not a change";

    struct Step {
        const char* name;
        std::function<void()> act;
        std::optional<SidebarItem> selection;
        QStringList newEvents;
    };
    // The steps build on each other and must stay in this order. Pressing Completed again is
    // silent because it is already selected, and clearing the selection is silent too. The search
    // step starts from In Progress, so the reset to All is a real change and is reported.
    const std::vector<Step> steps {
        { "press Completed", [&] { click(SidebarItem::Completed); }, SidebarItem::Completed,
            { "sidebar_filter_changed:Completed" } },
        { "press it again", [&] { click(SidebarItem::Completed); }, SidebarItem::Completed, {} },
        { "clear", [&] { main->handleSidebarSelectionChanged(std::nullopt); }, std::nullopt, {} },
        { "press Scheduled", [&] { click(SidebarItem::Scheduled); }, SidebarItem::Scheduled,
            { "sidebar_filter_changed:Scheduled", "scheduled_view_opened:1" } },
        { "press In Progress", [&] { click(SidebarItem::Downloading); }, SidebarItem::Downloading,
            { "sidebar_filter_changed:In Progress" } },
        { "search resets to All", [&] { main->setTorrentSearchText("golf"); }, SidebarItem::All,
            { "sidebar_filter_changed:All" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Remembering the length first lets each step be compared with its own events only.
        const qsizetype before = sidebarEvents().size();
        step.act();
        EXPECT_EQ(main->selection(), step.selection);
        EXPECT_EQ(sidebarEvents().mid(before), step.newEvents);
        EXPECT_EQ(rowsMarkedSelected(),
            step.selection ? QStringList { toString(*step.selection) } : QStringList {});
    }
    (void)view;
}

TEST_F(SidebarViewTest, ScheduledCountIsTakenAtSelectionTime)
{
    SidebarView& view = openSidebar();
    click(SidebarItem::Scheduled);
    // Nothing has been published yet, so the count sent with the event is 0.
    EXPECT_EQ(sidebarEvents(), (QStringList { "sidebar_filter_changed:Scheduled", "scheduled_view_opened:0" }));

    TorrentTaskViewStates tasks;
    for (char c : { 'p', 'q', 'r' }) {
        TorrentTaskViewState task = test::makeTask(test::hashOf(c), QString(c), TorrentState::Paused);
        // A paused task with a start date in the future counts as scheduled.
        task.scheduledStartDate = now().addDays(2);
        tasks.append(task);
    }
    publish(tasks);
    EXPECT_EQ(view.row(SidebarItem::Scheduled)->count(), 3);
    // Scheduled has to be left and chosen again, because pressing the selected row reports
    // nothing. That the publication itself sends no event also shows in the list below.
    click(SidebarItem::All);
    click(SidebarItem::Scheduled);
    // The first two events belong to the earlier click, and the rest must carry the new count of
    // 3.
    EXPECT_EQ(sidebarEvents().mid(2),
        (QStringList { "sidebar_filter_changed:All", "sidebar_filter_changed:Scheduled", "scheduled_view_opened:3" }));
}

TEST_F(SidebarViewTest, FilterValueStaysEnglishUnderGerman)
{
    // The language preference goes to the shared defaults of the application and not to the
    // fixture's own file.
    auto& languageDefaults = *AppRuntimeEnvironment::shared().userDefaults;
    SidebarView& view = openSidebar();
    // The language changes while the sidebar is open, so the German title below also shows that
    // existing rows are given new text.
    applyLanguagePreference(AppLanguagePreference::German, languageDefaults);
    QApplication::processEvents();
    EXPECT_EQ(view.row(SidebarItem::Completed)->title(), "Abgeschlossen");
    click(SidebarItem::Completed);
    // Other tests share this setting, so it is put back before the last check. The checks above
    // don't abort the test, so this line is reached even if they fail.
    applyLanguagePreference(AppLanguagePreference::FollowSystem, languageDefaults);
    EXPECT_EQ(sidebarEvents(), QStringList { "sidebar_filter_changed:Completed" });
}

TEST_F(SidebarViewTest, CardSlotFollowsTheModelsThroughEachClose)
{
    using Card = SidebarView::Card;
    struct Case {
        const char* name;
        Answer ad;
        Answer activity;
        Card first;
        Card afterFirstClose; // the shown card closed by its own button
        Card afterSecondClose;
        // The number of times the activity card must have been reported as viewed by the end of
        // the case.
        int activityViews;
    };
    // With both answers the ad comes first, closing it brings up the activity, which is then
    // viewed once, and closing that empties the slot. An empty ad reply lets the activity through
    // at once, but a failed one holds it back, so the slot stays empty and no view is reported.
    const Case cases[] {
        { "ad and activity", Answer::Context, Answer::Context, Card::Ad, Card::Activity, Card::None, 1 },
        { "empty ad plus activity", Answer::Nothing, Answer::Context, Card::Activity, Card::None, Card::None, 1 },
        { "failed ad request", Answer::Failure, Answer::Context, Card::None, Card::None, Card::None, 0 },
        { "ad alone", Answer::Context, Answer::Nothing, Card::Ad, Card::None, Card::None, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analyticsClient->events.clear();
        // Each case that offers an activity uses the same id, so a dismissal stored by an earlier
        // case would hide it here.
        defaults->remove(QString::fromLatin1(SidebarActivityViewModel::dismissedIDsKey));
        experiments.now = experiments.now.addDays(1); // past every cached assignment
        adAnswer = c.ad;
        activityAnswer = c.activity;
        // The previous window goes first, so its sidebar can't react to the new answers or add
        // events to this case.
        window.reset();
        SidebarView& view = openSidebar();
        ASSERT_TRUE(waitUntil([&] { return view.shownCard() == c.first; }));
        // The card on show must match the one the models ask for once the slot has settled.
        EXPECT_EQ(view.shownCard(), view.wantedCard());

        auto closeShown = [&] {
            QWidget* card = view.cardWidget();
            // With no card there is nothing to close, which lets each case run both closes
            // whatever it shows.
            if (!card)
                return;
            QAbstractButton* close = nullptr;
            if (auto* ad = qobject_cast<SidebarAdCard*>(card))
                close = ad->closeButton();
            else if (auto* activity = qobject_cast<SidebarActivityCard*>(card))
                close = activity->closeButton();
            // Inside a lambda this ends only the lambda, so the checks after the call still run.
            ASSERT_NE(close, nullptr);
            close->click();
            QApplication::processEvents();
        };
        closeShown();
        EXPECT_EQ(view.shownCard(), c.afterFirstClose);
        closeShown();
        EXPECT_EQ(view.shownCard(), c.afterSecondClose);
        EXPECT_EQ(int(analyticsClient->named("sidebar_activity_viewed").size()), c.activityViews);
        // Closing the activity must not count as closing the ad, so one event is expected only
        // where an ad was shown.
        EXPECT_EQ(int(analyticsClient->named("sidebar_ad_close").size()), c.first == Card::Ad ? 1 : 0);
    }
}

TEST_F(SidebarViewTest, AdClickOpensItsLinkInTheBrowser)
{
    adAnswer = Answer::Context;
    SidebarView& view = openSidebar();
    ASSERT_EQ(view.shownCard(), SidebarView::Card::Ad);
    auto* card = qobject_cast<SidebarAdCard*>(view.cardWidget());
    ASSERT_NE(card, nullptr);
    // The server answers this address with a 404, so the click below doesn't depend on a loaded
    // picture.
    EXPECT_EQ(card->imageURL(), experiments.server.url("/banner.png"));
    const QPoint middle = card->rect().center();
    QTest::mouseClick(card, Qt::LeftButton, {}, middle);
    // Comparing the whole list shows that one click opens the link exactly once.
    EXPECT_EQ(opened.urls, QList<QUrl> { QUrl("https://vendrel.example/offer") });
    EXPECT_EQ(analyticsClient->named("sidebar_ad_click").size(), 1u);
    EXPECT_TRUE(logs.contains("[Sidebar] Sidebar ad clicked"));
    EXPECT_FALSE(logs.contains("[Sidebar] Sidebar ad link open failed"));
}

TEST_F(SidebarViewTest, ActivityActionsReachTheirTargetsAndUnsafeAddressesOpenNothing)
{
    activityAnswer = Answer::Context;
    activityHasSecondary = true;
    adAnswer = Answer::Nothing;
    updater.setCanCheck(true);
    // The update check case needs a running updater, so the test stops here if it can't be
    // started.
    ASSERT_TRUE(updateStore.startUpdaterIfNeeded().ok());
    SidebarView& view = openSidebar();
    ASSERT_EQ(view.shownCard(), SidebarView::Card::Activity);

    const QString detailsMissing = "[Sidebar] Sidebar activity details URL missing";
    const QString webFailed = "[Sidebar] Sidebar activity link open failed action=external_web";
    struct Case {
        const char* name;
        SidebarActivityAction action;
        std::optional<QUrl> url;
        QList<QUrl> opened;
        int details;
        int checks;
        QString warning;
    };
    // The update check ignores the address it is given. Web pages open for http and https, while
    // file and script addresses are refused with the same warning as a missing one.
    const Case cases[] {
        { "update check", SidebarActivityAction::CheckForUpdates, QUrl("https://ignored.example"), {}, 0, 1, {} },
        { "details page", SidebarActivityAction::OpenClientDetails, QUrl("https://vendrel.example/news"), {}, 1, 0,
            {} },
        { "details without address", SidebarActivityAction::OpenClientDetails, std::nullopt, {}, 0, 0,
            detailsMissing },
        { "web page", SidebarActivityAction::OpenExternalWeb, QUrl("https://vendrel.example/web"),
            { QUrl("https://vendrel.example/web") }, 0, 0, {} },
        { "plain http page", SidebarActivityAction::OpenExternalWeb, QUrl("http://vendrel.example/web"),
            { QUrl("http://vendrel.example/web") }, 0, 0, {} },
        { "web without address", SidebarActivityAction::OpenExternalWeb, std::nullopt, {}, 0, 0, webFailed },
        { "file address", SidebarActivityAction::OpenExternalWeb, QUrl("file:///etc/passwd"), {}, 0, 0, webFailed },
        { "script address", SidebarActivityAction::OpenExternalWeb, QUrl("javascript:alert(1)"), {}, 0, 0,
            webFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.urls.clear();
        presentedDetails.clear();
        // Warnings are counted from zero for each case, while the update checks and click events
        // keep adding up and are compared with their earlier values.
        logs.clear();
        const int checksBefore = updater.userChecks;
        const std::size_t clicksBefore = analyticsClient->named("sidebar_activity_clicked").size();
        view.performActivityAction(c.action, c.url, "Spring update", "primary");
        EXPECT_EQ(opened.urls, c.opened);
        EXPECT_EQ(int(presentedDetails.size()), c.details);
        // The address can be read here because the only case that expects a details page has one.
        if (c.details == 1)
            EXPECT_EQ(presentedDetails.front(), std::make_pair(QString("Spring update"), *c.url));
        EXPECT_EQ(updater.userChecks - checksBefore, c.checks);
        // A click is reported once even when the action then opens nothing.
        EXPECT_EQ(analyticsClient->named("sidebar_activity_clicked").size(), clicksBefore + 1);
        // Both warnings are counted in each case, so one belonging to the other action fails as
        // well.
        for (const QString& warning : { detailsMissing, webFailed })
            EXPECT_EQ(logs.count(warning), warning == c.warning ? 1 : 0) << warning.toStdString();
    }
    // Checks asked for through the card must count as the user's, not as background ones.
    EXPECT_EQ(updater.backgroundChecks, 0);

    // The card's own secondary button runs the same operation with its address.
    opened.urls.clear();
    // None of the actions above closed the card, so it is still in the slot with the secondary
    // button made from the activity's parameters.
    auto* card = qobject_cast<SidebarActivityCard*>(view.cardWidget());
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->secondaryButton(), nullptr);
    card->secondaryButton()->click();
    EXPECT_EQ(opened.urls, QList<QUrl> { QUrl("https://vendrel.example/spring") });
}

#include "SidebarViewTest.moc"
