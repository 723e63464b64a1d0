/*
 * Runs SidebarAdViewModel against a loopback experiment server, a clock the test moves and sleeps
 * the test ends by hand, so minutes of refresh delay pass without real waiting. A test sets the
 * server's answer, calls load(), spins the event loop until isLoading() falls, then checks the
 * card and the delay the model asked its sleeper for. Ending that sleep triggers the next fetch.
 * The clock and the sleeper are independent: moving one does not move the other, so a refresh test
 * has to do both.
 */
#include "Features/Sidebar/Application/SidebarAdViewModel.h"

#include "SidebarCardTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vx;
using test::ManualSleeper;
using test::waitUntil;

namespace {

QJsonObject adContext(const QString& image, qint64 ttlSeconds)
{
    return test::assignmentContext(SidebarAdService::contextKey,
        QJsonObject { { "image_url", image }, { "link_url", "https://vendrel.example/offer" } }, ttlSeconds);
}

class SidebarAdViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTelemetryTestEnvironment(); }

    std::unique_ptr<SidebarAdViewModel> makeModel()
    {
        // Each call to experiments.service() builds a new service over the same cache, so a later
        // model in a test can be answered from what an earlier one fetched.
        auto model
            = std::make_unique<SidebarAdViewModel>(SidebarAdService { experiments.service() }, sleeper.operation());
        // The model is the sender, so the connection goes with it and the raw pointer is not used
        // after its destruction.
        QObject::connect(model.get(), &SidebarAdViewModel::configurationChanged, [this, m = model.get()] {
            shownImages.append(m->configuration() ? m->configuration()->imageURL.toString() : QString());
        });
        return model;
    }

    // Starts a fetch and waits for its end.
    static void loadAndWait(SidebarAdViewModel& model)
    {
        // load() must raise isLoading() before it returns. A failed ASSERT here leaves only this
        // helper, and the calling test goes on.
        model.load();
        ASSERT_TRUE(model.isLoading());
        ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    }

    // Members are destroyed in reverse order, so the settings are released before the sandbox that
    // holds their file. The models are locals of the tests and go before the sleeper their sleep
    // operation points to.
    test::TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path("Preferences/suite.ini"));
    test::LoopbackExperiments experiments { defaults };
    ManualSleeper sleeper;
    QStringList shownImages; // the image after every change of the card ("" = no card)
};

} // namespace

TEST_F(SidebarAdViewModelTest, ShowsThePlacementAndFetchesAgainAfterItsTimeToLive)
{
    experiments.answer({ adContext("https://img.example/one.png", 600) });
    const auto model = makeModel();
    EXPECT_FALSE(model->hasResolvedPlacement());
    loadAndWait(*model);

    ASSERT_TRUE(model->configuration());
    EXPECT_EQ(model->configuration()->linkURL, QUrl("https://vendrel.example/offer"));
    EXPECT_TRUE(model->hasResolvedPlacement());
    EXPECT_TRUE(model->placementRequestSucceeded());
    EXPECT_FALSE(model->wasDismissed());
    EXPECT_EQ(sleeper.requestedSeconds(), (std::vector<quint64> { 600 }));

    // Time passes: the cached assignment has expired, the next fetch asks the server.
    experiments.answer({ adContext("https://img.example/two.png", 600) });
    // The clock has to reach the 600 s before the sleep ends; otherwise the woken model would find
    // the cached assignment still fresh and no second request would be sent.
    experiments.now = experiments.now.addSecs(600);
    ManualSleeper::elapse(sleeper.pendingFor(600));
    // Both conditions are needed: isLoading() is still false right after elapse(), and the server
    // counts the request before the model has read the reply.
    ASSERT_TRUE(waitUntil([&] { return experiments.requestCount() == 2 && !model->isLoading(); }));
    EXPECT_EQ(shownImages, (QStringList { "https://img.example/one.png", "https://img.example/two.png" }));
    EXPECT_EQ(sleeper.requestedSeconds(), (std::vector<quint64> { 600, 600 }));
}

TEST_F(SidebarAdViewModelTest, TimeToLiveOfZeroArmsNoRefresh)
{
    experiments.answer({ adContext("https://img.example/one.png", 0) });
    const auto model = makeModel();
    loadAndWait(*model);
    EXPECT_TRUE(model->configuration());
    EXPECT_TRUE(sleeper.all().empty());

    // An answer without the assignment (time to live 0) arms nothing either; the card goes.
    experiments.answer({});
    // The clock has not moved, yet this load reaches the server: an assignment with a time to live
    // of 0 is not reused.
    loadAndWait(*model);
    EXPECT_FALSE(model->configuration());
    EXPECT_TRUE(model->placementRequestSucceeded());
    EXPECT_TRUE(sleeper.all().empty());
}

TEST_F(SidebarAdViewModelTest, FailedRequestIsRetriedSixtySecondsLater)
{
    experiments.fail();
    const auto model = makeModel();
    int resolvedSignals = 0;
    // Counts changes of the flag, not fetches: the failure already resolves the placement, so the
    // later success adds no second signal.
    QObject::connect(model.get(), &SidebarAdViewModel::hasResolvedPlacementChanged, [&] { ++resolvedSignals; });
    loadAndWait(*model);
    EXPECT_FALSE(model->configuration());
    EXPECT_TRUE(model->hasResolvedPlacement());
    EXPECT_FALSE(model->placementRequestSucceeded());
    // A failure brings no time to live, so the model waits a fixed 60 s.
    EXPECT_EQ(sleeper.requestedSeconds(), (std::vector<quint64> { 60 }));

    experiments.answer({ adContext("https://img.example/one.png", 600) });
    experiments.now = experiments.now.addSecs(60);
    ManualSleeper::elapse(sleeper.pendingFor(60));
    ASSERT_TRUE(waitUntil([&] { return model->configuration().has_value(); }));
    EXPECT_TRUE(model->placementRequestSucceeded());
    EXPECT_EQ(experiments.requestCount(), 2);
    EXPECT_EQ(resolvedSignals, 1);
}

TEST_F(SidebarAdViewModelTest, NoSecondFetchWhileOneRunsOrAfterTheCardWasClosed)
{
    experiments.answer({ adContext("https://img.example/one.png", 600) });
    const auto model = makeModel();
    model->load();
    // The second call comes before the event loop has run, while the first fetch is still open,
    // and is ignored.
    model->load();
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    EXPECT_EQ(experiments.requestCount(), 1);

    model->dismiss();
    model->load();
    EXPECT_FALSE(model->isLoading());
    // Gives a wrongly started request time to reach the server before the count is checked.
    test::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(experiments.requestCount(), 1);
}

TEST_F(SidebarAdViewModelTest, ClosingDuringAFetchDropsItsResultAndArmsNothing)
{
    experiments.answer({ adContext("https://img.example/one.png", 600) });
    const auto model = makeModel();
    int dismissedSignals = 0;
    QObject::connect(model.get(), &SidebarAdViewModel::wasDismissedChanged, [&] { ++dismissedSignals; });
    model->load();
    model->dismiss();
    EXPECT_TRUE(model->wasDismissed());
    // Closing settles the placement at once, without waiting for the answer.
    EXPECT_TRUE(model->hasResolvedPlacement());
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));

    EXPECT_EQ(experiments.requestCount(), 1); // the fetch ran to its end
    EXPECT_FALSE(model->configuration());
    // Empty means that configurationChanged was not emitted at all; a card shown and then removed
    // would have left two entries.
    EXPECT_TRUE(shownImages.isEmpty());
    // Stays false although the server answered with 200, because the result is dropped as a whole.
    EXPECT_FALSE(model->placementRequestSucceeded());
    EXPECT_TRUE(sleeper.all().empty());
    model->dismiss();
    EXPECT_EQ(dismissedSignals, 1);
}

TEST_F(SidebarAdViewModelTest, ClosingOrDestroyingTheModelCancelsTheArmedRefresh)
{
    experiments.answer({ adContext("https://img.example/one.png", 600) });
    const auto closed = makeModel();
    loadAndWait(*closed);
    ASSERT_EQ(sleeper.pending().size(), 1u);
    closed->dismiss();
    // pending() leaves out cancelled sleeps while all() keeps them, so this shows the cancellation
    // itself.
    EXPECT_TRUE(sleeper.pending().empty());
    EXPECT_FALSE(closed->configuration());

    // Each model below finds the cached assignment expired and asks the server.
    experiments.now = experiments.now.addSecs(600);
    auto destroyed = makeModel();
    loadAndWait(*destroyed);
    ASSERT_EQ(sleeper.pending().size(), 1u);
    destroyed.reset();
    EXPECT_TRUE(sleeper.pending().empty());
    experiments.now = experiments.now.addSecs(600);

    // A model destroyed while its fetch runs: the fetch ends without touching it.
    auto fetching = makeModel();
    fetching->load();
    fetching.reset();
    // One request from each of the three models.
    ASSERT_TRUE(waitUntil([&] { return experiments.requestCount() == 3; }));
    test::spinEventLoop(std::chrono::milliseconds(200));
    // The two sleeps belong to the first two models; the third was gone before its fetch could arm
    // one.
    EXPECT_EQ(sleeper.all().size(), 2u);
}
