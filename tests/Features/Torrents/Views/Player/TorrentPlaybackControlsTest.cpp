/*
 * Checks the playback bar, the control cluster around it and its volume popover in two layers.
 * Pure functions come first: tables of inputs and expected results pin down the time texts,
 * ranges, offsets and symbols without a window. The widget tests then show the cluster 600 px wide
 * with a duration of 600 s, so that one pixel on the bar stands for one second, and send it
 * pointer, key and accessibility input. The cluster answers through four callbacks, whose calls
 * the fixture counts or collects, while state goes in through setters such as setPosition, and the
 * tests compare the two directions.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackControls.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackProgressBar.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackVolumePopover.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace vx {

// GoogleTest finds this by argument-dependent lookup, which is why it stands in the namespace of
// the range type and not in the unnamed one below. With it a failed comparison of range lists
// prints as [10, 40) and not as raw bytes. The bracket and parenthesis say that the end is not
// part of the range.
void PrintTo(const TorrentPlaybackBufferedRange& range, std::ostream* os)
{
    *os << '[' << range.start << ", " << range.end << ')';
}

namespace {

    using Ranges = QList<TorrentPlaybackBufferedRange>;
    using Bar = TorrentPlaybackProgressBar;

    // Used as an input and not as an expected result, because NaN compares unequal even to itself
    // and EXPECT_EQ could not match it.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Exactly 2^63, which a double can hold but a signed 64-bit integer cannot: its largest value
    // is one less. Converting this double to such an integer is undefined in C++, so the text
    // functions have to turn it away beforehand.
    constexpr double twoTo63 = 9223372036854775808.0;
    // An upper limit for waiting, not a fixed delay: qWaitFor returns as soon as its condition
    // holds.
    constexpr int waitMs = 10000;

    // MARK: - Time texts

    TEST(PlayerTimeTexts, positionTextCountsWholeSecondsWithHoursAndReadsZeroForNoTime)
    {
        struct Case {
            double seconds;
            const char* text;
        };
        // Seconds are cut, not rounded: 59.9 reads 59. 3725 is 1 x 3600 + 2 x 60 + 5, hence
        // 01:02:05. Negative zero must not bring a minus sign into the text. The last value is
        // 2^63 - 1024, which is 2562047788015215 full hours and 784 s, and 784 s are 13 min 4 s.
        const Case cases[] = {
            { 0, "00:00:00" }, { -0.0, "00:00:00" }, { 0.999, "00:00:00" }, { 59.9, "00:00:59" }, { 3725, "01:02:05" },
            { 360000, "100:00:00" }, // hours are not cut to two digits
            { -1, "00:00:00" }, { nan, "00:00:00" }, { infinity, "00:00:00" }, { -infinity, "00:00:00" },
            { twoTo63, "00:00:00" }, // no longer a whole count of seconds
            { 1e300, "00:00:00" }, { 9223372036854774784.0, "2562047788015215:13:04" }, // the last double below 2^63
        };
        for (const Case& c : cases)
            EXPECT_EQ(playbackPositionText(c.seconds), c.text) << c.seconds;
    }

    TEST(PlayerTimeTexts, hoverTextLeavesTheHoursOutBelowOneHour)
    {
        struct Case {
            double seconds;
            const char* text;
        };
        // The choice between the short and the long form follows the whole seconds: 3599.99 is cut
        // to 3599 and stays 59:59, while 3600 is the first value with hours. Input that is no time
        // takes the short form of zero.
        const Case cases[] = {
            { 0, "00:00" },
            { 59.9, "00:59" },
            { 3599.99, "59:59" },
            { 3600, "01:00:00" },
            { 360000, "100:00:00" },
            { -5, "00:00" },
            { -0.0, "00:00" },
            { nan, "00:00" },
            { infinity, "00:00" },
            { twoTo63, "00:00" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(playbackHoverTimeText(c.seconds), c.text) << c.seconds;
    }

    TEST(PlayerTimeTexts, timeLabelJoinsTheElapsedTimeAndTheDuration)
    {
        EXPECT_EQ(TorrentPlaybackControls::timeText(65, 5400), "00:01:05 / 01:30:00");
        // The two halves treat missing values differently. An elapsed time that is negative or NaN
        // reads as zero, but a duration of zero or less, or NaN, reads as dashes, so an unknown
        // length is not mistaken for an empty file.
        EXPECT_EQ(TorrentPlaybackControls::timeText(-1, 0), "00:00:00 / --:--:--");
        EXPECT_EQ(TorrentPlaybackControls::timeText(nan, nan), "00:00:00 / --:--:--");
        EXPECT_EQ(TorrentPlaybackControls::timeText(12.7, -3), "00:00:12 / --:--:--");
    }

    // MARK: - What the bar draws

    TEST(PlayerProgressBarRules, displayedPositionAndFractionSubstituteWhatIsNoTime)
    {
        struct Case {
            double time, duration, displayed, fraction;
        };
        // An infinite time counts as no time and gives 0, not the end, so it has to be sorted out
        // before the position is limited to the duration. Without a usable duration the position
        // keeps its value, as with 500 of 0, but its fraction is 0, which avoids a division by
        // zero or NaN.
        const Case cases[] = {
            { 30, 120, 30, 0.25 },
            { -4, 120, 0, 0 },
            { nan, 120, 0, 0 },
            { infinity, 120, 0, 0 },
            { 500, 120, 120, 1 }, // beyond the end counts as the end
            { 500, 0, 500, 0 }, // no duration: no share of it
            { 30, -1, 30, 0 },
            { 30, nan, 30, 0 },
            { 30, infinity, 30, 0 },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Bar::displayedPosition(c.time, c.duration), c.displayed) << c.time << " of " << c.duration;
            EXPECT_EQ(Bar::fraction(c.time, c.duration), c.fraction) << c.time << " of " << c.duration;
        }
    }

    TEST(PlayerProgressBarRules, drawListsShowWhatPlaysWithoutWaitingAndIsNotPlayedYet)
    {
        // The first three lists go in and the last two are expected back: playable is the union of
        // buffered and container, and estimated is what the approximate list adds to it.
        struct Case {
            const char* name;
            double position;
            double duration;
            Ranges buffered, container, approximate;
            bool fullyDownloaded;
            Ranges playable, estimated;
        };
        // In the row that combines all lists, position 10 cuts the approximate range 0 to 100 to
        // 10 to 100. Taking out 20 to 30 and 50 to 60 leaves 10 to 20, 30 to 50 and 60 to 100. No
        // stretch is thus in both results. A file that is fully downloaded skips the lists, yet
        // still needs a valid duration: the rows with a negative, NaN or infinite one set the flag
        // and get nothing.
        const Case cases[] = {
            { "no duration draws nothing", 10, 0, { { 0, 50 } }, { { 0, 50 } }, { { 0, 50 } }, false, {}, {} },
            { "negative duration", 10, -5, { { 0, 50 } }, {}, {}, true, {}, {} },
            { "duration not a number", 10, nan, { { 0, 50 } }, {}, {}, true, {}, {} },
            { "infinite duration", 10, infinity, { { 0, 50 } }, {}, {}, true, {}, {} },
            { "fully downloaded: one range whatever the lists hold", 0, 100, { { 5, 7 } }, { { 50, 60 } },
                { { 70, 80 } }, true, { { 0, 100 } }, {} },
            { "fully downloaded, behind the played part", 30, 100, {}, {}, {}, true, { { 30, 100 } }, {} },
            { "overlapping and touching ranges are one", 0, 100, { { 10, 20 }, { 15, 30 } }, { { 30, 40 } }, {}, false,
                { { 10, 40 } }, {} },
            { "ranges outside the file are clipped", 0, 100, { { -10, 5 }, { 90, 150 }, { 120, 130 } }, {}, {}, false,
                { { 0, 5 }, { 90, 100 } }, {} },
            { "a range inside the played part is not drawn", 50, 100, { { 10, 20 } }, {}, {}, false, {}, {} },
            { "a range across the played edge starts at it", 50, 100, {}, { { 40, 60 } }, {}, false, { { 50, 60 } },
                {} },
            { "played to the end leaves nothing", 100, 100, { { 0, 100 } }, {}, { { 0, 100 } }, false, {}, {} },
            { "a negative position plays nothing", -3, 100, { { 0, 10 } }, {}, {}, false, { { 0, 10 } }, {} },
            { "approximate minus the other lists and the played part", 10, 100, { { 20, 30 } }, { { 50, 60 } },
                { { 0, 100 } }, false, { { 20, 30 }, { 50, 60 } }, { { 10, 20 }, { 30, 50 }, { 60, 100 } } },
            { "approximate ranges are normalised first", 0, 100, {}, {},
                { { 40, 60 }, { 10, 20 }, { 20, 25 }, { nan, 5 }, { 80, 70 } }, false, {}, { { 10, 25 }, { 40, 60 } } },
            { "unreadable ranges are dropped", 0, 100, { { nan, 10 }, { 20, infinity }, { 30, 30 } }, {}, {}, false, {},
                {} },
        };
        for (const Case& c : cases) {
            const Bar::DrawLists lists
                = Bar::drawLists(c.position, c.duration, c.buffered, c.container, c.approximate, c.fullyDownloaded);
            // List equality depends on order and on the number of ranges, so the results must be
            // sorted and merged; the same stretch split into two ranges would fail.
            EXPECT_EQ(lists.playable, c.playable) << c.name;
            EXPECT_EQ(lists.approximate, c.estimated) << c.name;
        }
    }

    TEST(PlayerProgressBarRules, differenceWalksTheSubtractedRangesInOrder)
    {
        struct Case {
            Ranges a, b, difference;
        };
        // One subtracted range may cut two others: 3 to 7 shortens 0 to 4 to 0 to 3 and 6 to 10 to
        // 7 to 10. One range may also be cut several times, as in the first row. The rows with
        // lists out of order show that both arguments are sorted before the walk, which could
        // otherwise pass over a cut.
        const Case cases[] = {
            { { { 0, 10 } }, { { 2, 3 }, { 5, 6 } }, { { 0, 2 }, { 3, 5 }, { 6, 10 } } },
            { { { 0, 10 } }, { { 0, 10 } }, {} },
            { { { 2, 8 } }, { { 0, 20 } }, {} },
            { { { 0, 10 } }, { { 10, 20 } }, { { 0, 10 } } }, // touching at the end takes nothing
            { { { 5, 10 } }, { { 0, 5 } }, { { 5, 10 } } }, // nor at the start
            { { { 0, 4 }, { 6, 10 } }, { { 3, 7 } }, { { 0, 3 }, { 7, 10 } } },
            { { { 6, 10 }, { 0, 4 } }, {}, { { 0, 4 }, { 6, 10 } } }, // only normalised
            { { { 0, 10 } }, { { 8, 12 }, { 1, 2 } }, { { 0, 1 }, { 2, 8 } } },
        };
        // The ranges in the table all lie between 0 and the 100 given here, so no expected result
        // depends on clipping at that limit.
        for (const Case& c : cases)
            EXPECT_EQ(Bar::subtractRanges(c.a, c.b, 100), c.difference);
    }

    TEST(PlayerProgressBarRules, rangesLandOnTheBarByTheirShareOfTheDuration)
    {
        // The arguments are range, duration and width, and the result is start and width, not
        // start and end: 150 to 300 of 600 s on 600 px starts at 150 and is 150 wide.
        EXPECT_EQ(Bar::rangeSpan({ 150, 300 }, 600, 600), (Bar::Span { 150, 150 }));
        EXPECT_EQ(Bar::rangeSpan({ 0, 600 }, 600, 300), (Bar::Span { 0, 300 }));
        // The start is limited before the width is taken, so the part before zero adds nothing:
        // the span is 60 wide, not 120.
        EXPECT_EQ(Bar::rangeSpan({ -60, 60 }, 600, 600), (Bar::Span { 0, 60 }));
        EXPECT_EQ(Bar::rangeSpan({ 300, 100 }, 600, 600), (Bar::Span { 300, 0 })); // never a negative width
        EXPECT_EQ(Bar::rangeSpan({ 10, 20 }, 0, 600), (Bar::Span { 0, 0 }));
        // A width of zero or less counts as 1, so a calculation that divides by the measured width
        // has a divisor above zero.
        EXPECT_EQ(Bar::measuredWidth(0), 1);
        EXPECT_EQ(Bar::measuredWidth(-20), 1);
        EXPECT_EQ(Bar::measuredWidth(480), 480);
    }

    TEST(PlayerProgressBarRules, knobSitsOnThePlayedEdgeInsideTheBar)
    {
        struct Case {
            double fraction, width, offset;
        };
        // The knob is 14 wide and centred on the played edge, then held between 0 and the width
        // less 14. At 0.5 of 600 that is 300 - 7 = 293. At 0.99 it would be 594 - 7 = 587, so the
        // limit of 586 applies. In a bar 10 wide the upper limit is negative, and the lower limit
        // of 0 has to win.
        const Case cases[] = {
            { 0, 600, 0 },
            { 0.005, 600, 0 }, // its centre would be left of the bar's edge
            { 0.5, 600, 293 },
            { 0.99, 600, 586 },
            { 1, 600, 586 },
            { 0.5, 10, 0 }, // a bar narrower than the knob
            { 0.5, 1, 0 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Bar::knobOffset(c.fraction, c.width), c.offset) << c.fraction << " of " << c.width;
    }

    TEST(PlayerProgressBarRules, bubbleIsWideEnoughForItsTextAndStaysInsideTheBar)
    {
        // The least width depends on whether the text has hours: 3599 s reads 59:59 and gets 42,
        // 3600 s reads 01:00:00 and gets 60. A third digit in the hours does not raise it.
        EXPECT_EQ(Bar::bubbleMinimumWidth(playbackHoverTimeText(3599)), 42);
        EXPECT_EQ(Bar::bubbleMinimumWidth(playbackHoverTimeText(3600)), 60);
        EXPECT_EQ(Bar::bubbleMinimumWidth(playbackHoverTimeText(360000)), 60);

        struct Case {
            double fraction, width, bubbleWidth, offset;
        };
        // The bubble is centred on the time and then held inside the bar: 300 - 21 = 279 for a
        // width of 42, and 300 - 30 = 270 for 60. At 0.02 the centre is at 12, which would give
        // -9, so it becomes 0. At the end it is 600 - 42 = 558.
        const Case cases[] = {
            { 0, 600, 42, 0 }, { 0.02, 600, 42, 0 }, { 0.5, 600, 42, 279 }, { 0.5, 600, 60, 270 }, { 1, 600, 42, 558 },
            { 1, 600, 60, 540 }, { 0.5, 30, 42, 0 }, // a bar narrower than the bubble keeps it at its leading edge
        };
        for (const Case& c : cases)
            EXPECT_EQ(Bar::bubbleOffset(c.fraction, c.width, c.bubbleWidth), c.offset) << c.fraction;

        // The whole rectangle: at least F x 24, its centre 24 above the bar's,
        // inside the bar's width wherever the time lies.
        for (const double seconds : { 0.0, 59.0, 1800.0, 3599.0, 3600.0, 5400.0, 7200.0 }) {
            const QString text = playbackHoverTimeText(seconds);
            const double minimumWidth = text.size() < 6 ? 42 : 60;
            // The text size is made up from 5 px per character and a height of 13, so no font is
            // involved. Five characters need 25 + 12 = 37 and eight need 40 + 12 = 52, both below
            // their least widths, and 13 + 8 = 21 is below 24. The minimums therefore decide here.
            const QRectF rect = Bar::bubbleRect(Bar::fraction(seconds, 7200), 600, text, QSizeF(text.size() * 5, 13));
            EXPECT_GE(rect.width(), minimumWidth) << seconds;
            EXPECT_GE(rect.height(), 24) << seconds;
            // Coordinates are the bar's own, with y growing downwards. The bar is 14 high and its
            // centre lies at 7, so the bubble's centre is at -17, above the bar's top edge.
            EXPECT_DOUBLE_EQ(rect.center().y(), 7.0 - 24.0) << seconds;
            EXPECT_GE(rect.left(), 0) << seconds;
            EXPECT_LE(rect.right(), 600) << seconds;
        }
        // A text wider than the least width gets its padding of 6 by 4, and
        // the wider bubble still stays inside the bar.
        const QRectF wide = Bar::bubbleRect(0.5, 600, QStringLiteral("00:00"), QSizeF(50, 20));
        // 50 + 2 x 6 = 62 and 20 + 2 x 4 = 28. Centred on 300, the left edge is at 300 - 31 = 269.
        EXPECT_EQ(wide.size(), QSizeF(62, 28));
        EXPECT_EQ(wide.left(), 269);
        EXPECT_EQ(Bar::bubbleRect(1, 600, QStringLiteral("00:00"), QSizeF(50, 20)).right(), 600);
    }

    TEST(PlayerProgressBarRules, pointerGivesItsShareOfTheDurationOnlyWithADuration)
    {
        struct Case {
            double x, width, duration;
            std::optional<double> time;
        };
        // The pointer's share of the width is limited to 0 to 1 and then multiplied by the
        // duration: 150 of 600 px is a quarter, and a quarter of 120 s is 30 s. An empty optional
        // means that there is nothing to point at, which a caller must keep apart from 0.0, a
        // valid time at the leading edge.
        const Case cases[] = {
            { 300, 600, 600, 300.0 },
            { 150, 600, 120, 30.0 },
            { -50, 600, 600, 0.0 },
            { 900, 600, 600, 600.0 },
            { 300, 0, 600, 0.0 }, // no width: the leading edge
            { 300, 600, 0, std::nullopt },
            { 300, 600, -1, std::nullopt },
            { 300, 600, nan, std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Bar::timeAtPointer(c.x, c.width, c.duration), c.time) << c.x << " of " << c.width;
    }

    TEST(PlayerControlsRules, volumeSymbolStepsAtPointThirtyFourAndPointSixtySeven)
    {
        struct Case {
            double volume;
            const char* symbol;
        };
        // Each threshold belongs to the step above it, so 0.34 and 0.67 already show the next
        // symbol. Zero, negative values and NaN share the muted symbol.
        const Case cases[] = {
            { 0, "symbol_speaker_slash_fill" },
            { -0.5, "symbol_speaker_slash_fill" },
            { nan, "symbol_speaker_slash_fill" },
            { 0.01, "symbol_speaker_fill" },
            { 0.33, "symbol_speaker_fill" },
            { 0.34, "symbol_speaker_wave_1_fill" },
            { 0.66, "symbol_speaker_wave_1_fill" },
            { 0.67, "player_control_volume" },
            { 1, "player_control_volume" },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(TorrentPlaybackControls::volumeSymbolName(c.volume), c.symbol) << c.volume;
            EXPECT_TRUE(ImageResource::exists(c.symbol)) << c.symbol;
        }
        // A resource that exists may still fail to draw, so these names are also rendered at 18 x
        // 18, and a null result counts as a failure.
        for (const char* name :
            { "symbol_speaker_fill", "symbol_speaker_wave_2_fill", "player_control_play", "player_control_fullscreen" })
            EXPECT_FALSE(ImageResource::render(name, QSize(18, 18), Qt::white).isNull()) << name;
    }

    TEST(PlayerControlsRules, popoverOpensUnderItsAnchorOrAboveWhenThereIsNoRoom)
    {
        // The popover is centred on its anchor with a gap of 6. The anchor's centre is 400 + 14 =
        // 414, so the left edge is 414 - 92 = 322 and the top is 300 + 28 + 6 = 334. With the
        // anchor at 750 the bottom would reach 824, beyond 800, so it goes above at 750 - 6 - 40 =
        // 704. Near the sides it is pushed back inside: -68 becomes 0, and 912 becomes 1000 - 184
        // = 816.
        const QRect screen(0, 0, 1000, 800);
        const QSize size(184, 40);
        EXPECT_EQ(TorrentPlaybackVolumePopover::placement(QRect(400, 300, 28, 28), size, screen, 6),
            QRect(QPoint(322, 334), size));
        EXPECT_EQ(TorrentPlaybackVolumePopover::placement(QRect(400, 750, 28, 28), size, screen, 6),
            QRect(QPoint(322, 704), size));
        EXPECT_EQ(TorrentPlaybackVolumePopover::placement(QRect(10, 300, 28, 28), size, screen, 6),
            QRect(QPoint(0, 334), size));
        EXPECT_EQ(TorrentPlaybackVolumePopover::placement(QRect(990, 300, 28, 28), size, screen, 6),
            QRect(QPoint(816, 334), size));
    }

    // MARK: - The widgets

    // A dark field standing for the video, with the control band's gradient,
    // holding the cluster 600 px wide near its bottom, as the chrome places it.
    class DarkHost : public QWidget {
    public:
        // The width leaves 20 px on both sides of the 600 px cluster, and the height leaves room
        // above it for the bubble.
        DarkHost() { resize(640, 200); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(0x1c, 0x2a, 0x38));
            // The gradient runs from y = 76 to the bottom edge at 200, from clear to 58 % black.
            // The cluster, at y = 122 to 180, lies wholly on it.
            QLinearGradient band(0, height() - 124, 0, height());
            band.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
            band.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.58f));
            painter.fillRect(QRect(0, height() - 124, width(), 124), band);
        }
    };

    // Gives each test a fresh cluster on a shown window with a duration of 600 s, a position of 65
    // s and a volume of 0.5. The numbers in the tests build on these values and on the size of the
    // bar.
    class PlayerControls : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // Off every window, so that the first move over the bar is one.
            QCursor::setPos(QPoint(4000, 4000));
            host = std::make_unique<DarkHost>();
            controls = new TorrentPlaybackControls(host.get());
            controls->setGeometry(20, 200 - 20 - 58, 600, 58);
            // The callbacks are told apart by their order: toggle playback, set volume, seek,
            // toggle full screen. They capture the fixture, so the cluster must be gone before the
            // fixture's counters and lists are.
            controls->setActions({
                [this] { ++toggles; },
                [this](double volume) { volumes.append(volume); },
                [this](double seconds) { seeks.append(seconds); },
                [this] { ++fullScreenToggles; },
            });
            controls->setDuration(600);
            controls->setPosition(65);
            controls->setVolume(0.5);
            host->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
            bar = controls->progressBar();
            // With 600 px for 600 s an x coordinate can be read as seconds, and y = 7 is the
            // middle of the bar. If either size is wrong, the assertion ends the set-up and the
            // test body does not run.
            ASSERT_EQ(bar->width(), 600);
            ASSERT_EQ(bar->height(), 14);
        }

        // Destroys the host and, as its child, the cluster while the lists the callbacks write to
        // still exist. Left to the destructor, the lists would go first, since they are declared
        // after the host.
        void TearDown() override { host.reset(); }

        // A pointer move as the window system reports it, with the buttons held.
        void moveTo(QWidget* widget, QPoint point)
        {
            QTest::mouseMove(widget, point);
            // Handles events that the move has left in the queue, such as entering and leaving, so
            // that the caller can check the result at once.
            QCoreApplication::processEvents();
        }

        // Searched from the host, because the bubble shows above the bar, and a child of the bar
        // would be clipped at its edges. The result is null while no such widget exists, which
        // bubbleShown checks first.
        QWidget* bubble() const { return host->findChild<QWidget*>(QStringLiteral("TorrentPlaybackProgressBubble")); }
        bool bubbleShown() const { return bubble() && bubble()->isVisible(); }

        std::unique_ptr<DarkHost> host;
        // Both pointers are borrowed: the host owns the cluster as its Qt parent, and the cluster
        // hands out the bar. Neither may be used after the host is reset.
        TorrentPlaybackControls* controls = nullptr;
        TorrentPlaybackProgressBar* bar = nullptr;
        int toggles = 0;
        int fullScreenToggles = 0;
        QList<double> volumes;
        QList<double> seeks;
    };

    TEST_F(PlayerControls, clickWithoutMovementSeeksOnceToTheTimeUnderThePointer)
    {
        // Press and release at the same point must give one seek, not one for each event. x = 300
        // of 600 px is 300 s.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 7));
        EXPECT_EQ(seeks, QList<double> { 300.0 });
        EXPECT_FALSE(bar->dragPosition());
        EXPECT_EQ(toggles, 0);
    }

    TEST_F(PlayerControls, dragFollowsThePointerPinsAtBothEndsAndSeeksWhenItEnds)
    {
        // The press alone starts a drag and sets its time, but the seek waits for the release, so
        // that a long drag does not send a seek for each move.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 7));
        EXPECT_EQ(bar->dragPosition(), 300.0);
        EXPECT_TRUE(seeks.isEmpty());

        // The position the player reports is not shown while dragging.
        controls->setPosition(200);
        EXPECT_EQ(bar->shownPosition(), 300.0);

        // The bar still gets this move although the point lies outside it, because Qt keeps
        // sending the pointer to the widget that was pressed until the button is released. The
        // time is held at the start.
        moveTo(bar, QPoint(-150, 7));
        EXPECT_EQ(bar->dragPosition(), 0.0);
        EXPECT_EQ(bar->bubbleText(), "00:00");
        ASSERT_TRUE(bubbleShown());
        EXPECT_GE(bar->shownBubbleRect().left(), 0);
        EXPECT_GE(bar->shownBubbleRect().width(), 42);

        moveTo(bar, QPoint(900, 7));
        EXPECT_EQ(bar->dragPosition(), 600.0);
        EXPECT_EQ(bar->bubbleText(), "10:00");
        EXPECT_LE(bar->shownBubbleRect().right(), 600);
        // The bubble rises above the bar, over the host and clear of the pointer.
        EXPECT_LT(bar->shownBubbleRect().bottom(), 0);
        // The bubble's geometry is in the host's coordinates and its drawn rectangle in the bar's,
        // so the rectangle is shifted by the bar's origin before the two are compared.
        EXPECT_TRUE(QRectF(bubble()->geometry())
                        .contains(bar->shownBubbleRect().translated(bar->mapTo(host.get(), QPoint(0, 0)))));
        // Without this the bubble could take the pointer from the bar, which would end the hover
        // that keeps it up.
        EXPECT_TRUE(bubble()->testAttribute(Qt::WA_TransparentForMouseEvents));

        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(900, 7));
        EXPECT_EQ(seeks, QList<double> { 600.0 });
        EXPECT_FALSE(bar->dragPosition());
        EXPECT_FALSE(bubbleShown()); // the pointer is off the bar
        // After the release the bar returns to the reported position, 200, and not to the 600 just
        // asked for: it shows the new time once setPosition brings it.
        EXPECT_EQ(bar->shownPosition(), 200.0);

        // The second drag starts at 450 and ends left of the bar, so the seek to 0 shows that the
        // place of release counts, not that of the press.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(450, 7));
        moveTo(bar, QPoint(-40, 3));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-40, 3));
        EXPECT_EQ(seeks, (QList<double> { 600.0, 0.0 }));
    }

    TEST_F(PlayerControls, hoverShowsTheTimeUnderThePointerUntilItLeaves)
    {
        moveTo(bar, QPoint(150, 7));
        EXPECT_EQ(bar->hoverPosition(), 150.0);
        EXPECT_EQ(bar->bubbleText(), "02:30");
        EXPECT_TRUE(bubbleShown());
        EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);

        // Moving to another part of the cluster is enough to end the hover, though the pointer is
        // still inside the cluster. Hovering by itself must not have caused a seek.
        moveTo(controls->fullScreenButton(), QPoint(14, 14));
        EXPECT_FALSE(bar->hoverPosition());
        EXPECT_FALSE(bubbleShown());
        EXPECT_TRUE(seeks.isEmpty());
    }

    TEST_F(PlayerControls, withoutADurationNothingIsPlayedAndNothingSeeks)
    {
        controls->setDuration(0);
        controls->setBufferedRanges({ { 0, 100 } });
        EXPECT_EQ(controls->timeLabel()->text(), "00:01:05 / --:--:--");
        // The position is still 65, but without a duration its fraction is 0, so the knob rests at
        // the leading edge.
        EXPECT_EQ(Bar::knobOffset(Bar::fraction(bar->shownPosition(), 0), 600), 0);

        moveTo(bar, QPoint(200, 7));
        EXPECT_FALSE(bar->hoverPosition());
        EXPECT_FALSE(bubbleShown());

        // A click and a drag are both tried. As the press starts no drag, the later move with the
        // button held must not start one either.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 7));
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 7));
        EXPECT_FALSE(bar->dragPosition());
        moveTo(bar, QPoint(500, 7));
        EXPECT_FALSE(bar->dragPosition());
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(500, 7));
        EXPECT_TRUE(seeks.isEmpty());
        EXPECT_FALSE(bubbleShown());
    }

    TEST_F(PlayerControls, disabledBarIgnoresThePointerAndIsHiddenFromAssistiveTechnologies)
    {
        // Either setting alone has to disable the bar, so each gets its own round with the other
        // one on.
        for (const auto& disable : { std::function<void()>([&] { controls->setAllowsSeeking(false); }),
                 std::function<void()>([&] { controls->setAllowsPlaybackInteraction(false); }) }) {
            controls->setAllowsSeeking(true);
            controls->setAllowsPlaybackInteraction(true);
            // A hover and a drag under way are dropped, and the drag does not seek.
            moveTo(bar, QPoint(120, 7));
            // Puts the bar in the middle of a drag before it is disabled. The release that follows
            // must find no drag left, or it would seek to 120.
            QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(120, 7));
            ASSERT_TRUE(bar->dragPosition());
            disable();
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(120, 7));
            EXPECT_FALSE(bar->isEnabled());
            EXPECT_FALSE(bar->dragPosition());
            EXPECT_FALSE(bar->hoverPosition());
            EXPECT_FALSE(bubbleShown());

            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 7));
            moveTo(bar, QPoint(400, 7));
            EXPECT_FALSE(bar->hoverPosition());
            EXPECT_FALSE(bubbleShown());
            // The attribute is set while a widget has a cursor of its own. Cleared, the bar takes
            // its parent's cursor and no longer shows the hand.
            EXPECT_FALSE(bar->testAttribute(Qt::WA_SetCursor));
            EXPECT_TRUE(seeks.isEmpty());

            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
            ASSERT_TRUE(accessible);
            EXPECT_TRUE(accessible->state().invisible);
            // This path does not pass through the pointer events, so the bar has to refuse a value
            // set here separately.
            accessible->valueInterface()->setCurrentValue(42.0);
            EXPECT_TRUE(seeks.isEmpty());
            // Takes the pointer off the bar, so that the next round begins by entering it again.
            moveTo(host.get(), QPoint(2, 2));
        }
        // Enabled again, the bar answers the pointer as before.
        controls->setAllowsSeeking(true);
        controls->setAllowsPlaybackInteraction(true);
        EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(60, 7));
        EXPECT_EQ(seeks, QList<double> { 60.0 });
    }

    TEST_F(PlayerControls, assistiveTechnologiesSeeASliderOverTheFileThatSeeks)
    {
        // A fraction tells the two outputs apart: the value keeps 65.4, while the text is cut to
        // whole seconds.
        controls->setPosition(65.4);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::Slider);
        EXPECT_EQ(accessible->text(QAccessible::Name), "Playback position");
        EXPECT_EQ(accessible->text(QAccessible::Value), "00:01:05");
        EXPECT_FALSE(accessible->state().invisible);
        QAccessibleValueInterface* value = accessible->valueInterface();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->minimumValue().toDouble(), 0);
        EXPECT_EQ(value->maximumValue().toDouble(), 600);
        EXPECT_EQ(value->currentValue().toDouble(), 65.4);

        // While dragging the dragged time is the value.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(450, 7));
        EXPECT_EQ(accessible->text(QAccessible::Value), "00:07:30");
        EXPECT_EQ(value->currentValue().toDouble(), 450);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(450, 7));
        // Drops the seek that ended the drag, so that the next check sees the one made through the
        // accessibility interface alone.
        seeks.clear();

        value->setCurrentValue(120.5);
        EXPECT_EQ(seeks, QList<double> { 120.5 });

        // The range is at least 0...1; the value text reads the position as given.
        controls->setDuration(0);
        controls->setPosition(-3);
        EXPECT_EQ(value->maximumValue().toDouble(), 1);
        EXPECT_EQ(value->currentValue().toDouble(), 0);
        EXPECT_EQ(accessible->text(QAccessible::Value), "00:00:00");
    }

    TEST_F(PlayerControls, playPauseShowsTheStateAndTogglesOncePerClick)
    {
        QAbstractButton* playPause = controls->playPauseButton();
        // Nothing has called setPaused yet, so the cluster starts as playing and offers to pause.
        // Glyph, name and tooltip describe what a click will do, not the current state.
        EXPECT_FALSE(controls->showsPlayGlyph());
        EXPECT_EQ(playPause->accessibleName(), "Pause video");
        EXPECT_EQ(playPause->toolTip(), "Pause video");
        QTest::mouseClick(playPause, Qt::LeftButton);
        EXPECT_EQ(toggles, 1);

        // The paused state comes from outside: the click calls the toggle action, and the test
        // itself then plays the part of the host.
        controls->setPaused(true);
        EXPECT_TRUE(controls->showsPlayGlyph());
        EXPECT_EQ(playPause->accessibleName(), "Play video");
        EXPECT_EQ(playPause->toolTip(), "Play video");
        QTest::mouseClick(playPause, Qt::LeftButton);
        EXPECT_EQ(toggles, 2);

        EXPECT_EQ(controls->volumeButton()->toolTip(), "Video volume");
        EXPECT_EQ(controls->volumeButton()->accessibleName(), "Video volume");
        EXPECT_EQ(controls->fullScreenButton()->toolTip(), "Toggle Full Screen");
        EXPECT_EQ(controls->fullScreenButton()->accessibleName(), "Toggle Full Screen");
        EXPECT_EQ(controls->timeLabel()->text(), "00:01:05 / 00:10:00");
        EXPECT_EQ(playPause->size(), QSize(28, 28));
        EXPECT_EQ(controls->timeLabel()->height(), 28);
        // Together with the count of toggles, these checks show that clicking the play button
        // reaches no other action.
        EXPECT_EQ(fullScreenToggles, 0);
        EXPECT_TRUE(seeks.isEmpty());
        EXPECT_TRUE(volumes.isEmpty());
    }

    TEST_F(PlayerControls, failedPhaseDisablesPlaybackButFullScreenStillWorks)
    {
        // What the host hands in while the phase is failed.
        controls->setAllowsPlaybackInteraction(false);
        controls->setPaused(true);
        EXPECT_FALSE(controls->playPauseButton()->isEnabled());
        EXPECT_FALSE(controls->volumeButton()->isEnabled());
        EXPECT_FALSE(bar->isEnabled());
        // The glyph still follows setPaused while the button is disabled.
        EXPECT_TRUE(controls->showsPlayGlyph());

        QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
        QTest::mouseClick(controls->volumeButton(), Qt::LeftButton);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 7));
        EXPECT_EQ(toggles, 0);
        EXPECT_FALSE(controls->isVolumePopoverPresented());
        EXPECT_TRUE(seeks.isEmpty());

        QTest::mouseClick(controls->fullScreenButton(), Qt::LeftButton);
        EXPECT_EQ(fullScreenToggles, 1);
    }

    TEST_F(PlayerControls, volumeButtonShowsTheLevelAndItsPopoverSetsTheVolume)
    {
        controls->setVolume(0);
        EXPECT_EQ(controls->volumeSymbol(), "symbol_speaker_slash_fill");
        controls->setVolume(0.67);
        EXPECT_EQ(controls->volumeSymbol(), "player_control_volume");
        controls->setVolume(0.5);

        QTest::mouseClick(controls->volumeButton(), Qt::LeftButton);
        ASSERT_TRUE(controls->isVolumePopoverPresented());
        TorrentPlaybackVolumePopover* popover = controls->volumePopover();
        // The popover has the same width of 184 as in the placement test.
        EXPECT_EQ(popover->width(), 184);
        QSlider* slider = popover->slider();
        EXPECT_EQ(slider->accessibleName(), "Video volume");
        EXPECT_DOUBLE_EQ(popover->volume(), 0.5);
        EXPECT_TRUE(volumes.isEmpty()); // showing the volume sets nothing

        // Each move of the slider sets the volume to the slider's value.
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Right);
        // An arrow key moves the slider by 0.05 and gives one call per press. The lists are
        // compared exactly, so the values must be the doubles written here, without rounding error
        // gathered over the steps.
        EXPECT_EQ(volumes, (QList<double> { 0.55, 0.6 }));
        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_EQ(volumes.last(), 0.0);

        // The model's volume comes back in without being set again.
        controls->setVolume(0.2);
        EXPECT_DOUBLE_EQ(popover->volume(), 0.2);
        // Still the three calls from the keys, two for the arrows and one for Home. If setting the
        // slider from outside called the action again, the volume would run in a circle between
        // the model and the slider.
        EXPECT_EQ(volumes.size(), 3);
        controls->setVolume(7);
        EXPECT_DOUBLE_EQ(popover->volume(), 1);

        // A press on the volume button closes it and does not open it again.
        // (Through the window system, which hands a press that closes a
        // pop-up on to what lies under it.)
        const QPoint onButton = controls->volumeButton()->mapToGlobal(QPoint(14, 14));
        QWindow* popoverWindow = popover->windowHandle();
        ASSERT_TRUE(popoverWindow);
        // The open popover receives the pointer, so the click goes to its window, at the button's
        // global position translated into that window's coordinates.
        QTest::mouseClick(popoverWindow, Qt::LeftButton, {}, popoverWindow->mapFromGlobal(onButton));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controls->isVolumePopoverPresented(); }, waitMs));
        // Gives a late reopening time to happen. Checking directly after the close could miss it.
        QTest::qWait(50);
        EXPECT_FALSE(controls->isVolumePopoverPresented());

        // And the button opens it again.
        QTest::mouseClick(controls->volumeButton(), Qt::LeftButton);
        EXPECT_TRUE(controls->isVolumePopoverPresented());
        // Closing and reopening the popover has set no volume, and the click that closed it did
        // not reach the play button.
        EXPECT_EQ(volumes.size(), 3);
        EXPECT_EQ(toggles, 0);
    }

    TEST_F(PlayerControls, pointerEnteringAndLeavingTheClusterIsReported)
    {
        // The spies must be connected before the first move, or an early signal would go
        // uncounted.
        QSignalSpy entered(controls, &TorrentPlaybackControls::hoverEntered);
        QSignalSpy left(controls, &TorrentPlaybackControls::hoverLeft);
        // In the host's coordinates the cluster covers x = 20 to 620 and y = 122 to 180. The first
        // point lies outside it, the second inside, so exactly one entry is due.
        moveTo(host.get(), QPoint(5, 5));
        moveTo(host.get(), QPoint(320, 170));
        EXPECT_EQ(entered.size(), 1);
        EXPECT_EQ(left.size(), 0);
        moveTo(bar, QPoint(300, 7)); // onto a part of the cluster: still in it
        EXPECT_EQ(left.size(), 0);
        moveTo(host.get(), QPoint(320, 30));
        EXPECT_EQ(left.size(), 1);
        EXPECT_EQ(entered.size(), 1);
    }

    // Pictures of the cluster over a dark video in both appearances, with the
    // bubble up, for a person to look at.
    TEST_F(PlayerControls, screenshotsInBothAppearances)
    {
        // With the position at 95, the bar shows 0 to 95 as played, 95 to 120 and 200 to 260 as
        // playable, and 120 to 200 and 260 to 400 as approximate. Nothing is drawn beyond 400. The
        // spot checks below pick their points from these stretches.
        controls->setBufferedRanges({ { 0, 120 } });
        controls->setContainerPlayableRanges({ { 200, 260 } });
        controls->setApproximatePlayableRanges({ { 0, 400 } });
        controls->setPosition(95);
        for (const char* mode : { "light", "dark" }) {
            AppearanceManager::apply(QString::fromLatin1(mode));
            // The two modes also differ in state, so that the pictures cover more: light shows the
            // pause glyph with a high volume, dark the play glyph with a low one.
            controls->setPaused(QByteArray(mode) == "dark");
            controls->setVolume(QByteArray(mode) == "dark" ? 0.2 : 0.8);
            moveTo(bar, QPoint(420, 7));
            ASSERT_TRUE(bubbleShown());
            const QImage picture = host->grab().toImage();
            const QString path = QDir::temp().filePath(QStringLiteral("player-controls-%1.png").arg(mode));
            ASSERT_TRUE(picture.save(path)) << path.toStdString();
            // And at twice the pixels, as on a high-density screen.
            QPixmap sharp(host->size() * 2);
            // The pixmap has twice the host's pixels each way. A ratio of 2 keeps the painter in
            // the host's own coordinates, so the picture fills it at double sharpness.
            sharp.setDevicePixelRatio(2);
            sharp.fill(Qt::black);
            host->render(&sharp);
            ASSERT_TRUE(sharp.save(QDir::temp().filePath(QStringLiteral("player-controls-%1@2x.png").arg(mode))));

            // Spot checks: the played part, a playable part ahead and the
            // bubble's black body above the bar.
            const QPoint barOrigin = bar->mapTo(host.get(), QPoint(0, 0));
            // The grabbed picture is in device pixels, which may outnumber the widget's own, so
            // each point is scaled before its colour is read.
            const double ratio = picture.devicePixelRatio();
            const auto pixel = [&](QPoint p) { return picture.pixelColor((QPointF(p) * ratio).toPoint()); };
            // x = 40 lies in the played part and must have the exact colour. x = 230 lies in the
            // container range and has to be light, and x = 580 lies past every range and has to
            // stay dark.
            EXPECT_EQ(pixel(barOrigin + QPoint(40, 7)), assetColor(ColorResource::Primary400)) << mode;
            EXPECT_GT(pixel(barOrigin + QPoint(230, 7)).lightness(), 150) << mode;
            EXPECT_LT(pixel(barOrigin + QPoint(580, 7)).lightness(), 60) << mode;
            const QRectF bubbleRect = bar->shownBubbleRect().translated(barOrigin);
            // 4 px from the left is within the side padding of 6, so the point hits the bubble's
            // body and not its text.
            EXPECT_EQ(pixel(bubbleRect.toRect().topLeft() + QPoint(4, 12)), QColor(Qt::black)) << mode;

            // A failed file: the dimmed buttons; the volume popover over a
            // middle volume, in the appearance's own colours.
            controls->setAllowsPlaybackInteraction(false);
            controls->setVolume(QByteArray(mode) == "dark" ? 0 : 0.5);
            // Moves the pointer off the cluster, so that no hover shows in the picture.
            moveTo(host.get(), QPoint(2, 2));
            const auto sharpPicture = [](QWidget* widget, const QString& name) {
                QPixmap sharp(widget->size() * 2);
                sharp.setDevicePixelRatio(2);
                sharp.fill(Qt::black);
                widget->render(&sharp);
                return sharp.save(QDir::temp().filePath(name));
            };
            EXPECT_TRUE(sharpPicture(host.get(), QStringLiteral("player-controls-failed-%1@2x.png").arg(mode)));
            // The volume button does not open its popover while playback interaction is off, and
            // the next mode needs the bar enabled again for its hover.
            controls->setAllowsPlaybackInteraction(true);
            QTest::mouseClick(controls->volumeButton(), Qt::LeftButton);
            ASSERT_TRUE(controls->isVolumePopoverPresented());
            // The popover is a window of its own and does not appear in a rendering of the host,
            // so it gets a separate picture.
            EXPECT_TRUE(sharpPicture(controls->volumePopover(), QStringLiteral("player-volume-%1@2x.png").arg(mode)));
            // An open popover would receive the pointer in the next round, and the bar would see
            // no hover.
            controls->volumePopover()->close();
        }
        // The appearance is shared by the whole process, so it is set back to light for the tests
        // that run after this one.
        AppearanceManager::apply(QStringLiteral("light"));
    }

} // namespace
} // namespace vx
