/*
 * Feeds ActiveOpenTracking activations, resignations and input events and checks which active
 * opens and foreground returns it reports. The harness supplies the clock, the window visibility
 * and the age of the last key event, so time passes only when a test moves it, and both kinds of
 * report land in vectors. A test has to set these inputs before the call that reads them, because
 * the callbacks return whatever the fields hold at that moment. The final test installs the
 * tracking and sends Qt events to a real widget window instead of calling the handlers.
 */
#include "App/ActiveOpenTracking.h"

#include <QDateTime>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vx {
namespace {

    // The tracking over a clock the test moves and recorders for both events.
    struct Harness {
        // 09:00 UTC is 17:00 in the activity zone (UTC+8, as the day-change test shows), so the
        // few seconds most tests advance never cross into a new activity day.
        QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        std::vector<AppLaunchSource> activeOpens;
        std::vector<QDateTime> foregroundReturns;
        bool visibleWindow = true;
        // Infinity stands for no key event at all, so a return is not put down to the keyboard
        // unless a test sets a finite age.
        double sinceKey = std::numeric_limits<double>::infinity();
        // Declared last: the callbacks read and write the fields above, which are therefore
        // constructed before it and destroyed after it.
        ActiveOpenTracking tracking;

        // The callbacks capture `this`, so a harness has to stay where it was built; a copy's
        // tracking would go on using the original's clock and recorders.
        explicit Harness(bool disabled = false)
            : tracking(ActiveOpenTracking::Environment {
                .now = [this] { return clock; },
                .logActiveOpen = [this](AppLaunchSource source) { activeOpens.push_back(source); },
                .logForegroundReturn = [this](const QDateTime& at) { foregroundReturns.push_back(at); },
                .hasVisibleWindow = [this] { return visibleWindow; },
                .secondsSinceLastKeyboardEvent = [this] { return sinceKey; },
                .disablesExternalServices = disabled,
            })
        {
        }
        // A negative value moves the clock back, which lets a test stamp an event in the past.
        void advance(qint64 ms) { clock = clock.addMSecs(ms); }
    };

    TEST(ActiveOpenTrackingTest, ActivationAfterABackgroundLaunchCountsOnlyUntilTheDeadline)
    {
        struct Case {
            qint64 activatedAfterMs;
            bool reported;
        };
        // The deadline is 5 s after the start: activation at 3 s is inside it and reports, at 6 s
        // it has passed.
        for (const Case c : { Case { 3000, true }, Case { 6000, false } }) {
            Harness h;
            h.tracking.setForegroundLaunchDeadline(h.clock.addSecs(5));
            h.advance(c.activatedAfterMs);
            h.tracking.applicationDidBecomeActive();
            EXPECT_EQ(h.activeOpens.size(), c.reported ? 1u : 0u) << c.activatedAfterMs;
            if (c.reported) {
                EXPECT_EQ(h.activeOpens[0], AppLaunchSource::OpenApplication);
            }
            // The activation uses the deadline up whether or not it was met.
            EXPECT_FALSE(h.tracking.foregroundLaunchDeadline().has_value());
            EXPECT_TRUE(h.foregroundReturns.empty()) << "no resign date: nothing to infer";

            // Too late for the deadline: the first click reports instead.
            h.tracking.handleUserEvent(false);
            // One report in both cases: after 3 s the activation has already taken the period's
            // report and the click adds none; after 6 s the click makes the first.
            ASSERT_EQ(h.activeOpens.size(), 1u);
            EXPECT_EQ(
                h.activeOpens.back(), c.reported ? AppLaunchSource::OpenApplication : AppLaunchSource::UserInteraction);
        }
    }

    TEST(ActiveOpenTrackingTest, ReturnsAreClassifiedByTimeAwayKeyboardEvidenceAndWake)
    {
        struct Case {
            const char* name;
            qint64 awayMs;
            double sinceKey;
            bool wokeJustBefore;
            bool forwardedLaunchJustBefore;
            std::optional<AppLaunchSource> activeOpen;
            bool foregroundReturn;
        };
        const double none = std::numeric_limits<double>::infinity();
        // A key event 0.2 s old marks a keyboard switch and one 2 s old does not, while an absence
        // of 300 ms outweighs even a fresh key. A wake or a forwarded launch shortly before
        // suppresses both reports.
        const Case cases[] = {
            { "keyboard switch after 10 s", 10'000, 0.2, false, false, AppLaunchSource::ForegroundKeyboard, false },
            { "stale key event", 10'000, 2.0, false, false, std::nullopt, true },
            { "no keyboard source on this desktop", 10'000, none, false, false, std::nullopt, true },
            { "back within 0.5 s even by keyboard", 300, 0.1, false, false, std::nullopt, true },
            { "within 5 s of a wake", 10'000, 0.1, true, false, std::nullopt, false },
            { "caused by a forwarded launch", 10'000, none, false, true, std::nullopt, false },
        };
        for (const Case& c : cases) {
            Harness h;
            h.advance(6000); // past the launch's inference pause
            h.tracking.applicationDidResignActive();
            h.advance(c.awayMs);
            // Stepping back and forward again keeps the time away intact: resigned at 6 s, woken
            // at 14 s, activated at 16 s, still 10 s away.
            if (c.wokeJustBefore) {
                h.advance(-2000);
                h.tracking.noteSystemActivation();
                h.advance(2000);
            }
            if (c.forwardedLaunchJustBefore) {
                h.advance(-1500);
                h.tracking.noteForwardedLaunch();
                h.advance(1500);
            }
            h.sinceKey = c.sinceKey;
            h.tracking.applicationDidBecomeActive();
            // Fatal, since the next check reads the first element.
            ASSERT_EQ(h.activeOpens.size(), c.activeOpen ? 1u : 0u) << c.name;
            if (c.activeOpen) {
                EXPECT_EQ(h.activeOpens[0], *c.activeOpen) << c.name;
            }
            EXPECT_EQ(h.foregroundReturns.size(), c.foregroundReturn ? 1u : 0u) << c.name;
            // Cleared by every activation in the table, including those that report nothing.
            EXPECT_FALSE(h.tracking.lastResignedActiveAt().has_value()) << c.name;
        }
    }

    TEST(ActiveOpenTrackingTest, NothingWithoutAVisibleWindow)
    {
        Harness h;
        h.advance(6000);
        h.tracking.applicationDidResignActive();
        h.advance(10'000);
        // Hidden only after resigning; with a visible window this same sequence would record a
        // foreground return, as the row without a keyboard source shows.
        h.visibleWindow = false;
        h.tracking.applicationDidBecomeActive();
        EXPECT_TRUE(h.activeOpens.empty());
        EXPECT_TRUE(h.foregroundReturns.empty());
    }

    TEST(ActiveOpenTrackingTest, OnePerForegroundPeriodAndDayRepeatsIgnored)
    {
        Harness h;
        h.clock = QDateTime(QDate(2026, 3, 2), QTime(15, 59, 0), Qt::UTC); // 23:59 in the activity zone
        h.tracking.handleUserEvent(false);
        h.tracking.handleUserEvent(false);
        EXPECT_EQ(h.activeOpens.size(), 1u);

        // 15:59 UTC plus two minutes is 16:01, which is 00:01 of the next day in the activity
        // zone.
        h.advance(120'000); // a new activity day, same foreground period
        h.tracking.handleUserEvent(true);
        EXPECT_EQ(h.activeOpens.size(), 1u) << "a held key reports nothing";
        h.tracking.handleUserEvent(false);
        EXPECT_EQ(h.activeOpens.size(), 2u);

        // Resigning ends the foreground period, so the next event counts although the day is the
        // same.
        h.tracking.applicationDidResignActive();
        EXPECT_FALSE(h.tracking.didReportActiveOpenInForeground());
        h.tracking.handleUserEvent(false);
        EXPECT_EQ(h.activeOpens.size(), 3u);
    }

    TEST(ActiveOpenTrackingTest, DisabledExternalServicesReportNothingButStillStampTheFields)
    {
        Harness h(true);
        h.tracking.setForegroundLaunchDeadline(h.clock.addSecs(5));
        h.advance(6000);
        h.tracking.applicationDidResignActive();
        EXPECT_TRUE(h.tracking.lastResignedActiveAt().has_value());
        h.advance(10'000);
        // Ten seconds away and a key 0.1 s old would otherwise be reported as a keyboard switch.
        h.sinceKey = 0.1;
        h.tracking.applicationDidBecomeActive();
        h.tracking.handleUserEvent(false);
        h.tracking.reportActiveOpen(AppLaunchSource::Reopen);
        EXPECT_TRUE(h.activeOpens.empty());
        EXPECT_TRUE(h.foregroundReturns.empty());
        EXPECT_FALSE(h.tracking.lastResignedActiveAt().has_value());
        EXPECT_FALSE(h.tracking.foregroundLaunchDeadline().has_value());
        h.tracking.install();
        EXPECT_FALSE(h.tracking.isInstalled());
    }

    TEST(ActiveOpenTrackingTest, InstalledItCountsPressesInTheApplicationOncePerPress)
    {
        Harness h;
        h.tracking.install();
        ASSERT_TRUE(h.tracking.isInstalled());
        QWidget window;
        window.resize(200, 100);
        window.show();
        // The window handle used below exists only once the window has been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
        ASSERT_EQ(h.activeOpens.size(), 1u) << "a click in a window of the application is a user interaction";
        EXPECT_EQ(h.activeOpens[0], AppLaunchSource::UserInteraction);

        h.tracking.applicationDidResignActive(); // a new foreground period
        // The last argument marks the event as auto-repeat; it is built by hand because keyClick
        // sends a fresh press.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
        QCoreApplication::sendEvent(window.windowHandle(), &repeat);
        EXPECT_EQ(h.activeOpens.size(), 1u) << "a held key is no new interaction";
        QTest::keyClick(window.windowHandle(), Qt::Key_A);
        EXPECT_EQ(h.activeOpens.size(), 2u);
    }

} // namespace
} // namespace vx
