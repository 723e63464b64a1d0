/*
 * Pins how a progress value becomes a painted bar, a pie wedge and a colour, and how a seeding
 * ratio becomes a progress value. The bar is tested both as pixels, through a helper that paints
 * it and counts filled columns, and as the plain rectangle of the fill. Values outside 0 to 1 are
 * clamped, while the non-finite ones tested give an empty bar. The tests share constants but no
 * changing state, so their order doesn't matter.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowProgress.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vx;

namespace {

// NaN compares false with every number, so an ordinary clamp lets it through; it needs cases of
// its own.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Paints a 200 × 6 bar (red track, blue fill) and counts the columns of its
// middle row where the fill dominates.
int filledColumns(double progress)
{
    QImage image(200, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintProgressBar(painter, QRectF(0, 0, 200, 6), progress, QColor(255, 0, 0), QColor(0, 0, 255));
    }
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, 3);
        // A blended column at the end of the fill counts when blue outweighs red. That is why the
        // partial fills below allow a difference of one column.
        if (pixel.blue() > pixel.red())
            ++count;
    }
    return count;
}

TEST(ProgressBar, paintedFillFollowsTheClampedProgress)
{
    EXPECT_NEAR(filledColumns(0.5), 100, 1);
    EXPECT_NEAR(filledColumns(0.25), 50, 1);
    EXPECT_EQ(filledColumns(1.0), 200);
    EXPECT_EQ(filledColumns(1.3), 200);
    EXPECT_EQ(filledColumns(0.0), 0);
    EXPECT_EQ(filledColumns(-0.4), 0);
}

TEST(ProgressBar, nonFiniteProgressPaintsAnEmptyBar)
{
    EXPECT_EQ(filledColumns(nan), 0);
    // Infinity empties the bar, although a finite 1.3 fills it.
    EXPECT_EQ(filledColumns(inf), 0);
    EXPECT_EQ(filledColumns(-inf), 0);
    // The track is still there.
    QImage image(200, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintProgressBar(painter, QRectF(0, 0, 200, 6), nan, QColor(255, 0, 0), QColor(0, 0, 255));
    }
    EXPECT_EQ(image.pixelColor(100, 3), QColor(255, 0, 0));
}

TEST(ProgressBar, fillRectIsLeadingAligned)
{
    const QRectF track(10, 20, 300, 6);
    // Half of 300 is 150, measured from the left edge at 10.
    EXPECT_EQ(progressFillRect(track, 0.5), QRectF(10, 20, 150, 6));
    EXPECT_EQ(progressFillRect(track, 2.0), track);
    EXPECT_EQ(progressFillRect(track, nan).width(), 0);
}

TEST(ProgressBar, colours)
{
    TorrentTaskViewState task;
    task.state = TorrentState::Downloading;
    EXPECT_EQ(progressBarFillResource(task), ColorResource::PaletteSystemBlue);
    task.state = TorrentState::Paused;
    EXPECT_EQ(progressBarFillResource(task), ColorResource::Gray70);
    task.scheduledStartDate = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(progressBarFillResource(task), ColorResource::Gray10);
    // The start date set above is still there, so these states give no fill colour even with a
    // schedule.
    for (const TorrentState state :
        { TorrentState::Checking, TorrentState::Seeding, TorrentState::Completed, TorrentState::Unknown }) {
        task.state = state;
        EXPECT_EQ(progressBarFillResource(task), std::nullopt) << toString(state).toStdString();
    }

    // An unselected track is the scheduled fill's colour, so that bar reads empty.
    EXPECT_EQ(progressBarTrackColor(false, false), colorValue(ColorResource::Gray10, false));
    EXPECT_EQ(progressBarTrackColor(false, true), colorValue(ColorResource::Gray10, true));
    // The arguments are selected, then dark.
    EXPECT_EQ(progressBarTrackColor(true, true), colorValue(ColorResource::White10, true));
    const QColor lightSelected = progressBarTrackColor(true, false);
    EXPECT_EQ(lightSelected.rgb(), colorValue(ColorResource::Primary400, false).rgb());
    EXPECT_NEAR(lightSelected.alphaF(), 0.08, 0.005);
}

struct PieCase {
    double progress;
    QPointF point; // in a 100 × 100 rect with centre (50, 50)
    bool inside;
};

TEST(PieProgressPath, wedgeRunsClockwiseFromTwelve)
{
    const QRectF rect(0, 0, 100, 100);
    // The angle grows clockwise from the top: 0.75 ends at nine o'clock, so (30, 70) at 225° is
    // inside and (30, 30) at 315° is not. 1.7 counts as a full disc, but (5, 5) lies about 64 from
    // the centre, beyond the radius of 50.
    const PieCase cases[] = {
        { 0.25, { 70, 30 }, true }, // top right
        { 0.25, { 70, 70 }, false }, // bottom right
        { 0.25, { 30, 30 }, false }, // top left
        { 0.5, { 75, 50 }, true }, // right half
        { 0.5, { 70, 80 }, true }, { 0.5, { 25, 50 }, false }, { 0.75, { 30, 70 }, true }, // bottom left
        { 0.75, { 30, 30 }, false }, { 1.0, { 30, 30 }, true }, { 1.7, { 30, 30 }, true },
        { 1.7, { 5, 5 }, false }, // outside the disc
    };
    for (const PieCase& c : cases) {
        EXPECT_EQ(pieProgressPath(rect, c.progress).contains(c.point), c.inside)
            << c.progress << " at " << c.point.x() << "," << c.point.y();
    }
}

TEST(PieProgressPath, nothingForZeroNegativeOrNaN)
{
    for (const double progress : { 0.0, -0.0, -0.3, nan, -inf })
        EXPECT_TRUE(pieProgressPath(QRectF(0, 0, 12, 12), progress).isEmpty()) << progress;
}

TEST(PieProgressPath, diameterIsTheShorterSideCentred)
{
    // In 40 × 20 the disc is 20 wide and starts at (40 - 20) / 2 = 10.
    const QRectF bounds = pieProgressPath(QRectF(0, 0, 40, 20), 1.0).boundingRect();
    EXPECT_NEAR(bounds.left(), 10, 0.01);
    EXPECT_NEAR(bounds.top(), 0, 0.01);
    EXPECT_NEAR(bounds.width(), 20, 0.01);
    EXPECT_NEAR(bounds.height(), 20, 0.01);
}

struct RatioCase {
    const char* name;
    qint64 uploaded;
    qint64 downloaded;
    std::optional<double> storedOverride;
    double expected;
};

TEST(SeedingRatioProgress, table)
{
    constexpr qint64 mib = 1024 * 1024;
    // The result is uploaded / downloaded / target, kept within 0 to 1. Half way is 300 / 200 =
    // 1.5 against 3.0. A target below 0.1, a missing one and NaN all count as 0.1, so 5 / 100
    // gives 0.05 / 0.1 = 0.5. Without downloaded bytes the result is 0, which avoids dividing by
    // zero.
    const RatioCase cases[] = {
        { "nothing downloaded", 500, 0, 2.0, 0.0 },
        { "negative downloaded", 500, -10, 2.0, 0.0 },
        { "half way", 300 * mib, 200 * mib, 3.0, 0.5 },
        { "reached, clamped", 300 * mib, 200 * mib, 1.0, 1.0 },
        { "tiny target floors at 0.1", 5, 100, 0.05, 0.5 },
        { "exactly 0.1", 5, 100, 0.1, 0.5 },
        { "no override", 5, 100, std::nullopt, 0.5 },
        { "task gone or NaN override", 5, 100, nan, 0.5 },
        { "negative uploaded", -5, 100, 1.0, 0.0 },
    };
    for (const RatioCase& c : cases)
        EXPECT_DOUBLE_EQ(seedingRatioProgress(c.uploaded, c.downloaded, c.storedOverride), c.expected) << c.name;
}

} // namespace
