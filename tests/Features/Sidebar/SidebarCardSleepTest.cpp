#include "Features/Sidebar/Application/SidebarCardSleep.h"

#include "support/TestSandbox.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace vx;
using namespace std::chrono_literals;

namespace {

// A step that records its length and ends at once as if its time had passed;
// `afterFirstStep` runs when the first one ends (a cancellation between steps).
struct RecordingStep {
    std::vector<qint64> steps;
    std::function<void()> afterFirstStep;

    SidebarCardSleepStep operation()
    {
        return [this](std::chrono::seconds step, CancellationToken token) { return run(this, step, token); };
    }

    static QCoro::Task<bool> run(RecordingStep* self, std::chrono::seconds step, CancellationToken token)
    {
        self->steps.push_back(step.count());
        if (self->steps.size() == 1 && self->afterFirstStep)
            self->afterFirstStep();
        co_return self->steps.size() == 1 || !token.isCancelled();
    }
};

} // namespace

// A card's time to live may be days long; one timer waits at most one day.
TEST(SidebarCardSleep, WaitsInStepsOfAtMostOneDay)
{
    struct Case {
        quint64 seconds;
        std::vector<qint64> steps;
    };
    const Case cases[] = {
        { 0, {} },
        { 1, { 1 } },
        { 86'400, { 86'400 } },
        { 86'401, { 86'400, 1 } },
        { 200'000, { 86'400, 86'400, 27'200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        RecordingStep step;
        EXPECT_TRUE(QCoro::waitFor(sidebarCardSleep(c.seconds, {}, step.operation())));
        EXPECT_EQ(step.steps, c.steps);
    }
}

TEST(SidebarCardSleep, CancellationBetweenStepsEndsTheWait)
{
    CancellationSource cancellation;
    RecordingStep step;
    step.afterFirstStep = [&] { cancellation.cancel(); };
    EXPECT_FALSE(QCoro::waitFor(sidebarCardSleep(200'000, cancellation.token(), step.operation())));
    EXPECT_EQ(step.steps, (std::vector<qint64> { 86'400 }));

    // Already cancelled: no step at all; nothing to wait for still returns at once.
    RecordingStep none;
    EXPECT_FALSE(QCoro::waitFor(sidebarCardSleep(5, cancellation.token(), none.operation())));
    EXPECT_TRUE(QCoro::waitFor(sidebarCardSleep(0, cancellation.token(), none.operation())));
    EXPECT_TRUE(none.steps.empty());
}

// The real steps are steady-clock timers that a cancellation cuts short.
TEST(SidebarCardSleep, CancellationDuringARealStepEndsTheWait)
{
    CancellationSource cancellation;
    QTimer::singleShot(20ms, [&] { cancellation.cancel(); });
    EXPECT_FALSE(QCoro::waitFor(sidebarCardSleep(200'000, cancellation.token())));
}
