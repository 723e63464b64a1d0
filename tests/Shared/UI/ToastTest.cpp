/*
 * Tests the toast presenter, which holds one current toast and its pending hide, and the host,
 * which draws that toast over a window. Most timing runs on a hand-driven clock: the presenter
 * owns the scheduler, while the test keeps the state both share and moves time forward with
 * advance(). Host tests add a real window to check placement, clicks passing through, and what
 * hiding and showing the window does to a toast. The remaining tests cover the lookup of a host
 * from a nested widget and the texts and icons of ready-made toasts.
 */
#include "Shared/Platform/PlatformTestSupport.h"

#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include "support/TestSandbox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vx;
using namespace std::chrono_literals;

namespace {

// Time that moves only when the test says so.
class ManualHideScheduler : public ToastHideScheduling {
public:
    // Kept outside the scheduler because the presenter takes ownership of that object, while the
    // test still has to reach the time and the callback. An empty due means that no hide is
    // pending.
    struct State {
        std::chrono::milliseconds now { 0 };
        std::optional<std::chrono::milliseconds> due;
        std::function<void()> fire;
        std::vector<std::chrono::milliseconds> requestedDelays;
    };
    explicit ManualHideScheduler(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    // A new request overwrites the pending one, so at most one hide exists at a time. The due time
    // is absolute: a delay of 1000 ms requested at 600 is due at 1600.
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        state_->requestedDelays.push_back(delay);
        state_->due = state_->now + delay;
        state_->fire = std::move(fire);
    }
    void cancel() override
    {
        state_->due.reset();
        state_->fire = nullptr;
    }

private:
    std::shared_ptr<State> state_;
};

// Every scheduler made by one Clock shares the same state, so use a separate Clock for each
// presenter; otherwise one would overwrite the other's pending hide.
class Clock {
public:
    std::shared_ptr<ManualHideScheduler::State> state = std::make_shared<ManualHideScheduler::State>();
    std::unique_ptr<ToastHideScheduling> scheduler() { return std::make_unique<ManualHideScheduler>(state); }
    void advance(std::chrono::milliseconds by)
    {
        state->now += by;
        // A hide fires when its due time is reached exactly, not only once it has passed.
        if (state->due && *state->due <= state->now) {
            // The due time is cleared and the callback moved out before the call, so a callback
            // that schedules another hide does not have its new request wiped afterwards.
            state->due.reset();
            auto fire = std::move(state->fire);
            if (fire)
                fire();
        }
    }
};

ToastConfiguration toast(const char* message, double duration = 1.0)
{
    return ToastConfiguration(QString::fromUtf8(message), ToastIcon::trash(), duration);
}

} // namespace

TEST(ToastPresenter, OneToastAtATimeEachForItsOwnDuration)
{
    Clock clock;
    ToastPresenter presenter(clock.scheduler());
    QSignalSpy changed(&presenter, &ToastPresenter::currentToastChanged);

    const ToastConfiguration first = toast("first");
    presenter.show(first);
    ASSERT_TRUE(presenter.currentToast());
    EXPECT_EQ(presenter.currentToast()->id, first.id);

    clock.advance(600ms);
    const ToastConfiguration second = toast("second");
    // The second toast is shown at 600 ms and is due at 1600. The clock then reaches 1200, past
    // the first one's 1000, and finally 1600, when the second one goes.
    presenter.show(second); // replaces the first at once
    EXPECT_EQ(presenter.currentToast()->id, second.id);

    clock.advance(600ms); // the first one's time is up, the second one's is not
    ASSERT_TRUE(presenter.currentToast());
    EXPECT_EQ(presenter.currentToast()->id, second.id);

    clock.advance(400ms);
    EXPECT_FALSE(presenter.currentToast());
    // One signal for the first toast, one for its replacement and one for the hide. Replacing does
    // not announce an empty state in between.
    EXPECT_EQ(changed.count(), 3);
}

TEST(ToastPresenter, SameTextIsStillAnotherToast)
{
    // Each construction gets its own id, which is what lets the tests above tell which toast is
    // current.
    EXPECT_NE(toast("same").id, toast("same").id);
}

TEST(ToastPresenter, DurationsBecomeWholeMilliseconds)
{
    // Fractions are rounded to the nearest millisecond, so 0.0015 s, or 1.5 ms, becomes 2.
    // Negative, NaN and infinite durations all become 0, since none of them gives a usable delay.
    const struct {
        double seconds;
        long long milliseconds;
    } cases[] = { { 1.0, 1000 }, { 0.0, 0 }, { 0.0015, 2 }, { -3, 0 }, { std::nan(""), 0 }, { INFINITY, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(ToastPresenter::hideDelay(c.seconds).count(), c.milliseconds) << c.seconds;
}

TEST(ToastPresenter, ZeroDurationHidesOnTheNextTurnWithRealTimers)
{
    // Built without a scheduler, so real timers are used. The toast is still current right after
    // show(), which proves that even a zero delay hides through the event loop and not inside the
    // call.
    ToastPresenter presenter;
    presenter.show(toast("blink", 0));
    EXPECT_TRUE(presenter.currentToast());
    EXPECT_TRUE(test::waitUntil([&] { return !presenter.currentToast(); }, 2s));
}

TEST(ToastHost, DrawsTheCardAndLetsClicksThrough)
{
    QWidget window;
    window.resize(480, 320);
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Beneath"), &window);
    button->setMinimumSize(300, 200);
    layout->addWidget(button);
    Clock clock;
    ToastPresenter presenter(clock.scheduler());
    ToastHost* host = ToastHost::install(&window, &presenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    presenter.show(toast("The task has been deleted"));
    EXPECT_TRUE(host->isVisible());
    const QRectF card = host->cardRect();
    // Compares a rectangle in host coordinates with one in window coordinates, which works because
    // the host covers the window from its origin.
    EXPECT_EQ(card.center(), QRectF(window.rect()).center());
    EXPECT_GE(card.height(), 136);

    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // mouseClick delivers to whatever widget it is given, so childAt does the real hit test. It
    // passes over widgets that are transparent for mouse events and so has to find the button
    // under the card.
    QTest::mouseClick(window.childAt(window.rect().center()), Qt::LeftButton);
    EXPECT_EQ(window.childAt(window.rect().center()), button);
    EXPECT_EQ(clicks, 1);

    clock.advance(1000ms);
    // The presenter drops the toast at once, while the host stays visible until its fade has
    // finished, hence the wait on the next line.
    EXPECT_FALSE(presenter.currentToast());
    EXPECT_TRUE(test::waitUntil([&] { return !host->isVisible(); }, 2s)); // after the fade
}

TEST(ToastHost, ClosingTheWindowDropsThePendingHideButKeepsTheToast)
{
    QWidget window;
    window.resize(300, 200);
    Clock clock;
    ToastPresenter presenter(clock.scheduler());
    ToastHost::install(&window, &presenter);
    window.show();
    presenter.show(toast("still here"));
    window.hide();
    // Hiding the window cancels the scheduled hide but leaves the current toast alone. Five
    // seconds on the clock therefore change nothing, as no due time is left.
    EXPECT_FALSE(presenter.hasPendingHide());
    clock.advance(5000ms);
    ASSERT_TRUE(presenter.currentToast());
    EXPECT_EQ(presenter.currentToast()->message, "still here");
}

// The window is presented again later (another task, the same one): the toast
// whose hide went with it is gone at once, while one shown as it reopens stays
// its full time.
TEST(ToastHost, ShowingTheWindowAgainDropsAToastWhoseHideWentWithIt)
{
    QWidget window;
    window.resize(300, 200);
    Clock clock;
    ToastPresenter presenter(clock.scheduler());
    ToastHost* host = ToastHost::install(&window, &presenter);
    window.show();
    presenter.show(toast("from before"));
    window.hide();
    ASSERT_TRUE(presenter.currentToast());

    // Created after the first show and hide, so it counts only the change made by showing the
    // window again.
    QSignalSpy changes(&presenter, &ToastPresenter::currentToastChanged);
    window.show();
    EXPECT_FALSE(presenter.currentToast());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(host->shownToast());

    // Shown while the window is away: it keeps its hide, and its time.
    window.hide();
    // This toast is scheduled after the window was hidden, so its hide is still pending when the
    // window returns. That pending hide is what separates it from the dropped one above.
    presenter.show(toast("for the reopened window"));
    window.show();
    ASSERT_TRUE(presenter.currentToast());
    EXPECT_EQ(presenter.currentToast()->message, "for the reopened window");
    EXPECT_TRUE(host->isVisible());
    clock.advance(1000ms);
    EXPECT_FALSE(presenter.currentToast());
}

TEST(ShowToastAction, FindsTheNearestHostOrDoesNothing)
{
    QWidget lonely;
    auto* child = new QWidget(&lonely);
    ShowToastAction::forWidget(child)(toast("nobody shows this")); // no host: no effect, no failure

    QWidget window;
    ToastPresenter* presenter = ToastHost::install(&window);
    // The target sits two levels below the window, so the lookup has to climb past a parent that
    // has no host.
    auto* inner = new QWidget(new QWidget(&window));
    ShowToastAction::forWidget(inner)(toast("from deep inside"));
    ASSERT_TRUE(presenter->currentToast());
    EXPECT_EQ(presenter->currentToast()->message, "from deep inside");
}

TEST(ToastConfiguration, DeletionResults)
{
    // With nothing deleted the message ignores the failure count. Otherwise the files flag picks
    // the wording, and a failure count is added only when it is above zero. Any failure selects
    // the failure icon, even if three tasks out of four were deleted.
    const struct {
        int deleted;
        int failed;
        bool files;
        const char* message;
        bool failureIcon;
    } cases[] = {
        { 0, 2, false, "No tasks deleted.", true },
        { 3, 1, true, "Tasks and files moved to Trash: 3 · Failed: 1", true },
        { 3, 0, true, "Tasks and files moved to Trash: 3", false },
        { 2, 0, false, "Deleted tasks: 2", false },
    };
    for (const auto& c : cases) {
        const ToastConfiguration t = ToastConfiguration::deletionResult(c.deleted, c.failed, c.files, 1.0);
        EXPECT_EQ(t.message, QString::fromUtf8(c.message));
        const auto& symbol = std::get<ToastIcon::Symbol>(t.icon.value);
        EXPECT_EQ(symbol.name, c.failureIcon ? "xmark" : "trash") << c.message;
        EXPECT_EQ(t.duration, 1.0);
    }
    // The icons are kept in locals: std::get of a temporary's member dangles.
    const ToastIcon failureIcon = ToastIcon::failure();
    const auto& failure = std::get<ToastIcon::Symbol>(failureIcon.value);
    EXPECT_EQ(failure.foregroundColor, ColorResource::White100);
    EXPECT_EQ(failure.backgroundColor, ColorResource::PaletteSystemRed);
    EXPECT_EQ(failure.symbolSize, 20);
    EXPECT_EQ(failure.containerSize, 40);
    const ToastIcon trashIcon = ToastIcon::trash();
    const auto& trash = std::get<ToastIcon::Symbol>(trashIcon.value);
    EXPECT_EQ(trash.foregroundColor, ColorResource::PaletteSystemRed);
    // The trash icon has no background colour at all, unlike the failure icon with its red one.
    EXPECT_FALSE(trash.backgroundColor);
    EXPECT_EQ(trash.containerSize, 26);

    // The skipped part is left out when its count is zero.
    EXPECT_EQ(ToastConfiguration::batchUpdateMessage(4, 0), "Updated tasks: 4");
    EXPECT_EQ(ToastConfiguration::batchUpdateMessage(4, 2), "Updated tasks: 4 · Skipped: 2");
    EXPECT_EQ(ToastConfiguration::riskyFileMovedToTrash(AppLocale::fromIdentifier("fr"), 1.0).message,
        "Fichier à risque placé dans la corbeille");
}
