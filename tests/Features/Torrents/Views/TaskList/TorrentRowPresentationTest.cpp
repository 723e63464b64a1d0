// What a task row shows for each kind of task: status items and their
// branches, the warning line's priority, the state icon and the primary action.

#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

    using Kind = TorrentRowStatusItem::Kind;

    // Builds a task that is a quarter done, 1 MiB of 4 MiB, which the status items show as "1.0 MB
    // / 4.0 MB". Rates, flags, pause reason and schedule keep their defaults, so each test sets
    // just the fields its case is about. Changing these sizes shifts the expected texts and times
    // below.
    TorrentTaskViewState task(TorrentState state)
    {
        TorrentTaskViewState t;
        t.id = QStringLiteral("aa00");
        t.name = QStringLiteral("Task");
        t.state = state;
        t.totalSize = 4 * 1024 * 1024;
        t.totalDownloaded = 1024 * 1024;
        return t;
    }

    QStringList texts(const QList<TorrentRowStatusItem>& items)
    {
        QStringList out;
        for (const auto& item : items)
            out.append(item.text);
        return out;
    }

    QList<Kind> kinds(const QList<TorrentRowStatusItem>& items)
    {
        QList<Kind> out;
        for (const auto& item : items)
            out.append(item.kind);
        return out;
    }

    // A fixed moment and zone, 09:00 UTC on 2 March 2026, stands in for the real time. Scheduled
    // texts therefore don't depend on when or where the tests run.
    TorrentRowClock clock()
    {
        return { QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc() };
    }

    // One row of the status table. The task is built from `state` first and `setUp` then adjusts
    // it, so a case can overrule anything the helper filled in.
    struct StatusCase {
        const char* name;
        std::function<void(TorrentTaskViewState&)> setUp;
        TorrentState state;
        TorrentRowFacts facts;
        QStringList expectedTexts;
        // Left empty, the kinds aren't compared and the case checks its texts alone.
        QList<Kind> expectedKinds;
    };

    TEST(TorrentRowStatusLine, ItemsFollowTheFirstBranchThatApplies)
    {
        // The override's value isn't what the row prints. With 1 MiB uploaded and 1 MiB downloaded
        // the item reads "1.00", the ratio reached so far, and the override of 2.0 merely makes it
        // appear.
        TorrentRowFacts withOverride;
        withOverride.storedStopSeedingRatioOverride = 2.0;
        // The rate and the remaining time have separate conditions. 1023 B/s is printed, rounded
        // to "1.0 KB/s", yet gives no time, while 2048 B/s gives both. A case listing fewer items
        // than its fields would suggest is checking that an earlier branch took over.
        const StatusCase cases[] = {
            { "downloading at 0 B/s shows neither rate nor time", [](auto&) {}, TorrentState::Downloading, {},
                { "Downloading", "1.0 MB / 4.0 MB" }, { Kind::StateLabel, Kind::Metric } },
            { "1023 B/s shows the rate but no time", [](auto& t) { t.downloadRate = 1023; }, TorrentState::Downloading,
                {}, { "Downloading", "1.0 MB / 4.0 MB", "1.0 KB/s" },
                { Kind::StateLabel, Kind::Metric, Kind::Metric } },
            { "one byte left at 2048 B/s is one second",
                [](auto& t) {
                    // One byte at 2048 B/s takes far less than a second, and the row still says
                    // "1s" rather than "0s". The byte is also too small to show in the sizes,
                    // which both round to 4.0 MB.
                    t.downloadRate = 2048;
                    t.totalDownloaded = t.totalSize - 1;
                },
                TorrentState::Downloading, {}, { "Downloading", "4.0 MB / 4.0 MB", "2.0 KB/s", "1s" },
                { Kind::StateLabel, Kind::Metric, Kind::Metric, Kind::Metric } },
            { "downloading keeps its rates when the file is missing",
                [](auto& t) {
                    // The missing-file flag does not divert a downloading task to the badge. The 3
                    // MiB left at 4096 B/s are 3145728 / 4096 = 768 seconds, hence "12m 48s".
                    t.downloadedFileMissing = true;
                    t.downloadRate = 4096;
                },
                TorrentState::Downloading, {}, { "Downloading", "1.0 MB / 4.0 MB", "4.0 KB/s", "12m 48s" }, {} },
            { "completed with a missing file shows the badge", [](auto& t) { t.downloadedFileMissing = true; },
                TorrentState::Completed, {}, { "Completed", "4.0 MB", "File Not Found" },
                { Kind::StateLabel, Kind::Metric, Kind::FileMissingBadge } },
            { "seeding with a missing file shows the badge, not the rate",
                [](auto& t) {
                    // The upload rate is set on purpose: its absence from the expected texts shows
                    // that the badge takes the place of the rate.
                    t.downloadedFileMissing = true;
                    t.uploadRate = 4096;
                },
                TorrentState::Seeding, {}, { "Seeding", "4.0 MB", "File Not Found" }, {} },
            { "seeding without an override has no ratio",
                [](auto& t) {
                    // Uploaded and downloaded bytes would give a ratio of 1.00 here, so its
                    // absence is due to the missing override and not to missing data.
                    t.totalUploaded = 1024 * 1024;
                    t.uploadRate = 2048;
                },
                TorrentState::Seeding, {}, { "Seeding", "4.0 MB", "2.0 KB/s" }, {} },
            { "seeding with an override shows the ratio", [](auto& t) { t.totalUploaded = 1024 * 1024; },
                TorrentState::Seeding, withOverride, { "Seeding", "4.0 MB", "1.00" },
                { Kind::StateLabel, Kind::Metric, Kind::Ratio } },
            { "unscheduled low disk space shows the orange item",
                [](auto& t) { t.pauseReason = TorrentPauseReason::DiskSpaceLow; }, TorrentState::Paused, {},
                { "Paused", "1.0 MB / 4.0 MB", "Insufficient Disk Space" },
                { Kind::StateLabel, Kind::Metric, Kind::DiskSpace } },
            { "checking shows label and size only", [](auto&) {}, TorrentState::Checking, {}, { "Checking", "4.0 MB" },
                {} },
            { "unknown shows downloaded over size", [](auto&) {}, TorrentState::Unknown, {},
                { "Unknown", "1.0 MB / 4.0 MB" }, {} },
        };
        for (const StatusCase& c : cases) {
            TorrentTaskViewState t = task(c.state);
            // Runs after the task is built, because the cases rely on the helper's sizes, as in
            // `totalSize - 1`.
            c.setUp(t);
            const auto items = TorrentRowPresentation::statusItems(t, c.facts, clock());
            EXPECT_EQ(texts(items), c.expectedTexts) << c.name;
            if (!c.expectedKinds.isEmpty()) {
                EXPECT_EQ(kinds(items), c.expectedKinds) << c.name;
            }
        }
    }

    TEST(TorrentRowStatusLine, AScheduledTaskReadsAsScheduledWithItsTotalAndChip)
    {
        // The task is both scheduled and short of disk space, to see which of the two the status
        // line reports. The start at 18:30 lies nine and a half hours after the test clock, on the
        // same day.
        TorrentTaskViewState t = task(TorrentState::Paused);
        t.scheduledStartDate = QDateTime(QDate(2026, 3, 2), QTime(18, 30), QTimeZone::utc());
        t.pauseReason = TorrentPauseReason::DiskSpaceLow;
        const auto items = TorrentRowPresentation::statusItems(t, {}, clock());
        // Asserted rather than expected, since the lines below index the three items.
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0].text, "Scheduled");
        EXPECT_EQ(items[0].color, ColorResource::SystemSchedule);
        // A scheduled task shows its total alone, where the same paused task without a schedule
        // shows "1.0 MB / 4.0 MB".
        EXPECT_EQ(items[1].text, "4.0 MB");
        EXPECT_EQ(items[2].kind, Kind::ScheduledChip);
        // The chip's wording is left open; what counts is that it says something.
        EXPECT_FALSE(items[2].text.isEmpty());
        // The disk-space state moves to the red warning line.
        const auto warning = TorrentRowPresentation::warning(t);
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->text, "Insufficient Disk Space");

        // The second argument tells whether a security scan is running. Without one, the schedule
        // decides image, tint and shadow, although the state is still Paused.
        const TorrentRowStateIcon icon = TorrentRowPresentation::stateIcon(t, false);
        EXPECT_EQ(icon.image, "row_scheduled_icon");
        EXPECT_EQ(icon.tint, ColorResource::SystemSchedule);
        EXPECT_EQ(icon.shadowColor, ColorResource::Primary600);
    }

    // Sets two warnings at once and clears them in order of priority, so each check shows what
    // surfaces when the one before it is gone: the download location first, then the failed file
    // check, then nothing.
    TEST(TorrentRowStatusLine, OnlyTheFirstWarningShows)
    {
        TorrentTaskViewState t = task(TorrentState::Paused);
        t.downloadLocationUnavailable = true;
        t.fileCheckFailed = true;
        EXPECT_EQ(TorrentRowPresentation::warning(t)->text, "Download location unavailable.");
        t.downloadLocationUnavailable = false;
        EXPECT_EQ(TorrentRowPresentation::warning(t)->text, "File check failed. Start the task to retry.");
        t.fileCheckFailed = false;
        t.pauseReason = TorrentPauseReason::DiskSpaceLow; // unscheduled: item, no warning
        EXPECT_FALSE(TorrentRowPresentation::warning(t));
    }

    // A running scan replaces the image of the state icon and its size, 22 × 20 against the 22 ×
    // 22 of the checking icon. The shadow is checked separately, because it goes on following the
    // task's state.
    TEST(TorrentRowStateIcon, TheScanIconKeepsTheStateShadow)
    {
        const TorrentTaskViewState seeding = task(TorrentState::Seeding);
        const auto scanning = TorrentRowPresentation::stateIcon(seeding, true);
        EXPECT_EQ(scanning.image, "row_security_scan_icon");
        EXPECT_FALSE(scanning.isTemplate);
        EXPECT_EQ(scanning.size, QSizeF(22, 20));
        EXPECT_EQ(scanning.shadowColor, ColorResource::Primary700);

        const auto checking = TorrentRowPresentation::stateIcon(task(TorrentState::Checking), false);
        EXPECT_EQ(checking.image, "row_checking_icon");
        EXPECT_EQ(checking.size, QSizeF(22, 22));
        EXPECT_FALSE(checking.isTemplate);
    }

    // Checks title, icon and action together, since two states can share one of them: Seeding and
    // Downloading have the same icon but stop different things, and three different titles lead to
    // Resume.
    TEST(TorrentRowPrimaryAction, FollowsTheState)
    {
        using A = TorrentAction::Kind;
        struct Case {
            TorrentState state;
            bool fileMissing;
            const char* title;
            const char* icon;
            // Empty when the button has nothing to do, as while checking or in the unknown state.
            // Title and icon are expected even then.
            std::optional<A> action;
        };
        // The missing file matters for the two Completed rows: with the payload gone the button
        // offers "Download", otherwise "Start Seeding". Both send Resume.
        const Case cases[] = {
            { TorrentState::Downloading, false, "Pause", "symbol_pause_fill", A::Pause },
            { TorrentState::Checking, false, "Checking", "symbol_checkmark_seal", std::nullopt },
            { TorrentState::Seeding, false, "Stop Seeding", "symbol_pause_fill", A::StopSeeding },
            { TorrentState::Paused, false, "Start", "symbol_play_fill", A::Resume },
            { TorrentState::Completed, true, "Download", "symbol_arrow_down", A::Resume },
            { TorrentState::Completed, false, "Start Seeding", "seeding_icon", A::Resume },
            { TorrentState::Unknown, false, "Unavailable", "symbol_questionmark", std::nullopt },
        };
        for (const Case& c : cases) {
            TorrentTaskViewState t = task(c.state);
            t.downloadedFileMissing = c.fileMissing;
            const auto primary = TorrentRowPresentation::primaryAction(t);
            EXPECT_EQ(primary.title, c.title);
            EXPECT_EQ(primary.icon, c.icon) << c.title;
            EXPECT_EQ(primary.action, c.action) << c.title;
        }
    }

    // The second argument selects the dark scheme. For a medium risk both schemes use a
    // translucent background, at 0.3 in dark and 0.12 in light.
    TEST(TorrentSecurityRiskTagStyle, BackgroundsFollowTheScheme)
    {
        const QColor orange = colorValue(ColorResource::PaletteSystemOrange, true);
        const auto dark = riskTagStyle(TorrentSecurityRiskLevel::MediumRisk, true);
        // `rgb()` leaves the alpha out, so the colour is compared here and the opacity on its own
        // below. The tolerance there absorbs the rounding of QColor's integer alpha.
        EXPECT_EQ(dark.background.rgb(), orange.rgb());
        EXPECT_NEAR(dark.background.alphaF(), 0.3, 0.01);
        EXPECT_NEAR(riskTagStyle(TorrentSecurityRiskLevel::MediumRisk, false).background.alphaF(), 0.12, 0.01);
        EXPECT_EQ(riskTagStyle(TorrentSecurityRiskLevel::ScanFailed, true).background,
            colorValue(ColorResource::Gray30, true));
        // A tag without threats can't be clicked, while even a low risk can.
        EXPECT_FALSE(riskTagStyle(TorrentSecurityRiskLevel::Safe, false).isSelectable);
        EXPECT_EQ(riskTagStyle(TorrentSecurityRiskLevel::Safe, false).title, "No threats found.");
        EXPECT_TRUE(riskTagStyle(TorrentSecurityRiskLevel::LowRisk, false).isSelectable);
    }

} // namespace
} // namespace vx

// Painted cards: the sliced card leaves no seam between its pieces and the
// selection tint reaches the whole inside, at whole and fractional ratios.
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"

#include <QImage>
#include <QPainter>

namespace vx {
namespace {

    // Paints a card into an image and compares pixels along one horizontal and two vertical lines
    // with a reference pixel from inside the card. A seam, a gap or a tint that stops short would
    // differ from it.
    TEST(TorrentRowCardPainting, TheInsideIsOneColourAtEveryPixelRatio)
    {
        TorrentRowDelegate delegate;
        TorrentTaskViewState task;
        task.id = QStringLiteral("aa");
        task.state = TorrentState::Seeding;
        for (const qreal ratio : { 1.0, 1.25, 2.0 })
            for (const bool selected : { false, true }) {
                TorrentRowPaintState state;
                state.selected = selected;
                // The image is scaled up with the ratio, to 500 × 200 device pixels at 1.25. Once
                // the ratio is set on it the painter works in logical units, whereas `pixel()`
                // takes device pixels, so the coordinates read below are multiplied by the ratio.
                QImage image(QSize(400, 160) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                // A new QImage holds undefined pixels. Black also makes a gap between two slices
                // visible as a darker pixel.
                image.fill(Qt::black);
                QPainter painter(&image);
                // The fractional origin puts the card's edges between pixels, where rounding each
                // slice on its own would open seams.
                const QRectF card(20.3, 10.6, 360, 120);
                delegate.paintCard(painter, card, task, state);
                painter.end();
                // Below the contents, inside the bottom inset: nothing but the card.
                const qreal y = card.bottom() - 12;
                // With the card's bottom at 130.6, y is 118.6; at a ratio of 1.25 the reference
                // pixel is (250, 148).
                const QRgb inside = image.pixel(int(200 * ratio), int(y * ratio));
                // Walk across every slice boundary, corners included.
                for (qreal x = card.left() + 8; x < card.right() - 8; x += 0.5) {
                    const QPoint point(int(x * ratio), int(y * ratio));
                    ASSERT_EQ(image.pixel(point), inside) << "ratio " << ratio << " x " << x;
                }
                // Starts and ends 22 units from the top and bottom to stay clear of the rounded
                // corners, and reads 2.5 units in from each side, where a tint that doesn't reach
                // the edge would show.
                for (qreal y = card.top() + 22; y < card.bottom() - 22; y += 0.5) {
                    const QPoint left(int((card.left() + 2.5) * ratio), int(y * ratio));
                    const QPoint right(int((card.right() - 2.5) * ratio), int(y * ratio));
                    ASSERT_EQ(image.pixel(left), inside) << "ratio " << ratio << " y " << y;
                    ASSERT_EQ(image.pixel(right), inside) << "ratio " << ratio << " y " << y;
                }
                // Reads as two rules in one: an unselected card has the red value of the
                // background colour, and a selected one must not. With `selected` false the
                // comparison has to be true, and the other way round.
                EXPECT_NE(qRed(inside) == qRed(colorValue(ColorResource::Background, false).rgb()), selected);
            }
    }

} // namespace
} // namespace vx

#include "Shared/UI/Appearance/ImageResource.h"

namespace vx {
namespace {

    // Every image a row can name is compiled in: a misspelt name would draw nothing.
    TEST(TorrentRowImages, EveryNamedImageExists)
    {
        // These names are listed by hand because the calls below don't return them. An image added
        // to the row elsewhere has to be added here too, or its name goes unchecked.
        QStringList names = { "symbol_arrow_turn_up_right", "symbol_trash", "symbol_link", "symbol_info_circle",
            "symbol_folder", "symbol_square_and_pencil", "verify_download_icon", "symbol_arrow_triangle_2_circlepath",
            "symbol_shield_checkered", "symbol_play_rectangle", "symbol_arrow_down_to_line", "symbol_arrow_up_to_line",
            "seeding_menu_icon", "symbol_trash_slash", "symbol_folder_fill" };
        for (const TorrentState state : allTorrentStates()) {
            TorrentTaskViewState t = task(state);
            // Rates and pause reason are set so that the branches showing them are taken and their
            // symbols collected as well.
            t.downloadRate = 4096;
            t.uploadRate = 4096;
            t.pauseReason = TorrentPauseReason::DiskSpaceLow;
            for (const bool missing : { false, true }) {
                t.downloadedFileMissing = missing;
                names.append(TorrentRowPresentation::primaryAction(t).icon);
                for (const auto& item : TorrentRowPresentation::statusItems(t, {}, clock()))
                    if (!item.symbol.isEmpty())
                        names.append(item.symbol);
            }
            names.append(TorrentRowPresentation::stateIcon(t, false).image);
            names.append(TorrentRowPresentation::stateIcon(t, true).image);
            // Set last, after the unscheduled icons were collected: a start date changes which
            // icon a state gives.
            t.scheduledStartDate = clock().now;
            names.append(TorrentRowPresentation::stateIcon(t, false).image);
        }
        TorrentTaskViewState t = task(TorrentState::Paused);
        for (const auto flag :
            { &TorrentTaskViewState::downloadLocationUnavailable, &TorrentTaskViewState::fileCheckFailed }) {
            // A fresh copy for each flag. With both set on one task the first warning would hide
            // the second, and its symbol would go unchecked.
            TorrentTaskViewState warned = t;
            warned.*flag = true;
            names.append(TorrentRowPresentation::warning(warned)->symbol);
        }
        // Low disk space becomes a warning on a scheduled task; without the start date there would
        // be no warning to take a symbol from.
        t.scheduledStartDate = clock().now;
        t.pauseReason = TorrentPauseReason::DiskSpaceLow;
        names.append(TorrentRowPresentation::warning(t)->symbol);
        for (const TorrentSecurityRiskLevel level : allTorrentSecurityRiskLevels())
            names.append(riskTagStyle(level, false).image);
        names.removeDuplicates();
        for (const QString& name : names)
            EXPECT_TRUE(ImageResource::exists(name)) << name.toStdString();
    }

} // namespace
} // namespace vx
