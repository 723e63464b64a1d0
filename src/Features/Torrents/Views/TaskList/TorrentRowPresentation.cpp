/*
 * Translates a task's state into what its row shows: icon, status items, warning, main button,
 * progress bar and risk tag. The functions keep no state and do not call each other; each takes
 * the task, or a risk level, and returns plain values with texts already localized. They therefore
 * have to be called again when the task, the language or the theme changes. The state is not
 * always the first thing asked: a schedule, a running scan or a missing file can override it, and
 * the order of those tests decides what the user sees.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/TaskList/ScheduledStartDateText.h"
#include "Features/Torrents/Views/TaskList/TorrentRowProgress.h"
#include "Features/Torrents/Views/TaskList/TorrentStateColor.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

namespace TorrentRowPresentation {

    namespace {
        using Kind = TorrentRowStatusItem::Kind;

        // The trailing 0 is the progress field, which only the ratio item fills with something
        // else.
        TorrentRowStatusItem metric(QString symbol, QString text)
        {
            return { Kind::Metric, std::move(symbol), std::move(text), ColorResource::Gray60, 0 };
        }

        // Tint and tile shadow: a scheduled task reads as scheduled whatever its state.
        void applyTint(TorrentRowStateIcon& icon, const TorrentTaskViewState& task)
        {
            auto set = [&](ColorResource tint, ColorResource shadow, qreal opacity) {
                icon.tint = tint;
                icon.shadowColor = shadow;
                icon.shadowOpacity = opacity;
            };
            // Returns before the state is looked at. A scheduled task that is paused thus gets the
            // schedule colour and not the grey of Paused.
            if (task.isScheduled())
                return set(ColorResource::SystemSchedule, ColorResource::Primary600, 0.2);
            // There is no default branch, so a value outside the enum leaves the icon's initial
            // tint and shadow in place.
            switch (task.state) {
            case TorrentState::Downloading:
                return set(ColorResource::PaletteSystemBlue, ColorResource::PaletteSystemBlue, 0.2);
            case TorrentState::Checking:
                return set(ColorResource::Gray70, ColorResource::Gray70, 0.2);
            case TorrentState::Seeding:
                return set(ColorResource::Primary400, ColorResource::Primary700, 0.2);
            case TorrentState::Paused:
                return set(ColorResource::Gray70, ColorResource::Primary700, 0.2);
            case TorrentState::Completed:
                return set(ColorResource::PaletteSystemGreen, ColorResource::PaletteSystemGreen, 0.2);
            case TorrentState::Unknown:
                return set(ColorResource::Gray60, ColorResource::Gray60, 0.18);
            }
        }
    } // namespace

    // Picks the image in the order scan, schedule, state, while the tint follows schedule and
    // state alone. A downloading task under scan shows the scan image but keeps the blue tint and
    // shadow of Downloading.
    TorrentRowStateIcon stateIcon(const TorrentTaskViewState& task, bool scanInProgress)
    {
        TorrentRowStateIcon icon;
        applyTint(icon, task);
        const QSizeF natural(16, 16);
        if (scanInProgress) {
            icon.image = QStringLiteral("row_security_scan_icon");
            icon.isTemplate = false;
            icon.size = QSizeF(22, 20);
        } else if (task.isScheduled()) {
            icon.image = QStringLiteral("row_scheduled_icon");
            icon.size = QSizeF(20, 20);
        } else {
            switch (task.state) {
            case TorrentState::Checking:
                icon.image = QStringLiteral("row_checking_icon");
                icon.isTemplate = false;
                icon.size = QSizeF(22, 22);
                break;
            case TorrentState::Unknown:
                icon.image = QStringLiteral("symbol_questionmark_circle");
                icon.size = natural;
                break;
            case TorrentState::Downloading:
                icon.image = QStringLiteral("row_downloading_icon");
                icon.size = natural;
                break;
            case TorrentState::Seeding:
                icon.image = QStringLiteral("row_seeding_icon");
                icon.size = natural;
                break;
            case TorrentState::Paused:
                icon.image = QStringLiteral("row_paused_icon");
                icon.size = natural;
                break;
            case TorrentState::Completed:
                icon.image = QStringLiteral("row_completed_icon");
                icon.size = natural;
                break;
            }
        }
        return icon;
    }

    // The order of appending is the order on the status line: label, size, then what the state
    // adds. The first two are there for any task, so the list has at least two entries. The layout
    // expects one measured width per entry in this same order.
    QList<TorrentRowStatusItem> statusItems(
        const TorrentTaskViewState& task, const TorrentRowFacts& facts, const TorrentRowClock& clock)
    {
        QList<TorrentRowStatusItem> items;
        const bool scheduled = task.isScheduled();

        if (scheduled)
            items.append(
                { Kind::StateLabel, {}, localizedText(QStringLiteral("Scheduled")), ColorResource::SystemSchedule, 0 });
        else
            items.append({ Kind::StateLabel, {}, localizedTitle(task.state), statusColorResource(task.state), 0 });

        // Only states in which the data may be partial show "downloaded / total". Seeding,
        // Checking, Completed and scheduled tasks show the total alone.
        const bool showsDownloaded = !scheduled
            && (task.state == TorrentState::Downloading || task.state == TorrentState::Paused
                || task.state == TorrentState::Unknown);
        const QString size = showsDownloaded
            ? formatByteCount(task.totalDownloaded) + QStringLiteral(" / ") + formatByteCount(task.totalSize)
            : formatByteCount(task.totalSize);
        items.append(metric(QStringLiteral("symbol_folder"), size));

        // The badge takes the place of everything the state would add, so a seeding task with a
        // missing file shows neither rate nor ratio. Downloading and scheduled tasks ignore the
        // flag and go on to the switch.
        if (task.downloadedFileMissing && task.state != TorrentState::Downloading && !scheduled) {
            items.append({ Kind::FileMissingBadge, QStringLiteral("symbol_info_circle"),
                localizedText(QStringLiteral("File Not Found")), ColorResource::Gray60, 0 });
            return items;
        }
        switch (task.state) {
        case TorrentState::Downloading:
            // The formatter may give no value, and then the item is left out instead of shown
            // blank. The remaining time is decided separately, so either can appear without the
            // other.
            if (const auto rate = formatTransferRate(task.downloadRate))
                items.append(metric(QStringLiteral("symbol_arrow_down"), *rate));
            if (const auto remaining = task.remainingTimeText())
                items.append(metric(QStringLiteral("symbol_clock"), *remaining));
            break;
        case TorrentState::Seeding:
            if (const auto rate = formatTransferRate(task.uploadRate))
                items.append(metric(QStringLiteral("symbol_arrow_up"), *rate));
            // The ratio needs three things: a stored task, a ratio limit set on that task and a
            // ratio text. Its progress is measured against that same limit, so without one there
            // is nothing to fill towards.
            if (facts.storedTaskExists && facts.storedStopSeedingRatioOverride)
                if (const auto ratio = task.shareRatioText())
                    items.append({ Kind::Ratio, {}, *ratio, ColorResource::Gray60,
                        seedingRatioProgress(
                            task.totalUploaded, task.totalDownloaded, facts.storedStopSeedingRatioOverride) });
            break;
        case TorrentState::Paused:
            // The schedule goes before the pause reason: a scheduled task that is also low on disk
            // space shows its start date here. Reading the date without a test relies on
            // isScheduled() being true only when a date is set. The current time and zone come
            // from `clock`, so the caller decides what the date is relative to.
            if (scheduled)
                items.append({ Kind::ScheduledChip, {},
                    formatScheduledStartDate(
                        *task.scheduledStartDate, clock.now, AppLanguagePreference::current().locale(), clock.timeZone),
                    ColorResource::SystemSchedule, 0 });
            else if (task.pauseReason == TorrentPauseReason::DiskSpaceLow)
                items.append({ Kind::DiskSpace, QStringLiteral("symbol_externaldrive_badge_exclamationmark"),
                    localizedText(QStringLiteral("Insufficient Disk Space")), ColorResource::PaletteSystemOrange, 0 });
            break;
        case TorrentState::Checking:
        case TorrentState::Completed:
        case TorrentState::Unknown:
            break;
        }
        return items;
    }

    // The result decides whether the row has a warning line, which adds 4 + 18 = 22 px to the card
    // at the default line height. The texts here are full messages, apart from the disk space one,
    // which matches the status item for a paused task.
    std::optional<TorrentRowWarning> warning(const TorrentTaskViewState& task)
    {
        const auto indicator = task.statusIndicator();
        if (!indicator)
            return std::nullopt;
        switch (*indicator) {
        case TorrentTaskStatusIndicator::DownloadLocationUnavailable:
            return TorrentRowWarning { QStringLiteral("symbol_exclamationmark_circle"),
                localizedText(QStringLiteral("Download location unavailable.")) };
        case TorrentTaskStatusIndicator::FileCheckFailed:
            return TorrentRowWarning { QStringLiteral("symbol_exclamationmark_triangle"),
                localizedText(QStringLiteral("File check failed. Start the task to retry.")) };
        case TorrentTaskStatusIndicator::InsufficientDiskSpace:
            return TorrentRowWarning { QStringLiteral("symbol_externaldrive_badge_exclamationmark"),
                localizedText(QStringLiteral("Insufficient Disk Space")) };
        }
        return std::nullopt;
    }

    // An empty action marks a button that has a title and icon but nothing to carry out, as for
    // Checking and Unknown. The schedule is not consulted, so a scheduled task in the Paused state
    // offers Start and can be resumed ahead of its date.
    TorrentRowPrimaryAction primaryAction(const TorrentTaskViewState& task)
    {
        using A = TorrentAction::Kind;
        // The title doubles as the localization key. Both strings are read as Latin-1, so the
        // literals passed in should stay plain ASCII; a UTF-8 character would come out garbled.
        auto make = [](const char* title, const char* icon, qreal size, std::optional<A> action) {
            return TorrentRowPrimaryAction { localizedText(QString::fromLatin1(title)), QString::fromLatin1(icon), size,
                action };
        };
        switch (task.state) {
        case TorrentState::Downloading:
            return make("Pause", "symbol_pause_fill", 12, A::Pause);
        case TorrentState::Checking:
            return make("Checking", "symbol_checkmark_seal", 12, std::nullopt);
        case TorrentState::Seeding:
            return make("Stop Seeding", "symbol_pause_fill", 12, A::StopSeeding);
        case TorrentState::Paused:
            return make("Start", "symbol_play_fill", 12, A::Resume);
        case TorrentState::Completed:
            // Both answers for a completed task send the same Resume action. Only the title, icon
            // and icon size tell the user whether it will fetch the data again or seed it.
            if (task.downloadedFileMissing)
                return make("Download", "symbol_arrow_down", 13, A::Resume);
            return make("Start Seeding", "seeding_icon", 19, A::Resume);
        case TorrentState::Unknown:
            return make("Unavailable", "symbol_questionmark", 12, std::nullopt);
        }
        // Reached only by a value outside the enum, which is treated like Unknown.
        return make("Unavailable", "symbol_questionmark", 12, std::nullopt);
    }

    QString stateAnalyticsName(TorrentState state)
    {
        // The raw value is the English name and never translated.
        return toString(state);
    }

    // Scheduled tasks in the Paused state have a bar too. The answer changes the card's height by
    // 20 px and moves the buttons up, so a state change that flips it needs a new layout and size
    // hint.
    bool hasProgressBar(const TorrentTaskViewState& task)
    {
        return task.state == TorrentState::Downloading || task.state == TorrentState::Paused;
    }

} // namespace TorrentRowPresentation

// The background is a finished colour for the given theme, while the icon's tint stays a
// ColorResource. A style must not be kept across a switch between light and dark, or its
// background would belong to the old theme.
TorrentSecurityRiskTagStyle riskTagStyle(TorrentSecurityRiskLevel level, bool dark)
{
    // The same colour serves as icon tint and, made translucent, as background. The dark theme
    // uses more of it, 0.3 against 0.12.
    auto tinted = [dark](ColorResource tint) {
        QColor color = colorValue(tint, dark);
        color.setAlphaF(dark ? 0.3f : 0.12f);
        return color;
    };
    // Used where there is no verdict, that is for Unknown and ScanFailed. It keeps its own alpha,
    // unlike the tinted backgrounds.
    const QColor neutral = colorValue(dark ? ColorResource::Gray30 : ColorResource::Gray20, dark);
    switch (level) {
    case TorrentSecurityRiskLevel::Safe:
        return { localizedText(QStringLiteral("No threats found.")), QStringLiteral("risk_safe_icon"),
            ColorResource::PaletteSystemGreen, tinted(ColorResource::PaletteSystemGreen), false };
    case TorrentSecurityRiskLevel::LowRisk:
        return { localizedText(QStringLiteral("Low Risk.")), QStringLiteral("risk_alert_icon"),
            ColorResource::PaletteSystemBlue, tinted(ColorResource::PaletteSystemBlue), true };
    case TorrentSecurityRiskLevel::MediumRisk:
        return { localizedText(QStringLiteral("Medium Risk.")), QStringLiteral("risk_alert_icon"),
            ColorResource::PaletteSystemOrange, tinted(ColorResource::PaletteSystemOrange), true };
    case TorrentSecurityRiskLevel::HighRisk:
        return { localizedText(QStringLiteral("High Risk.")), QStringLiteral("risk_alert_icon"),
            ColorResource::PaletteSystemRed, tinted(ColorResource::PaletteSystemRed), true };
    case TorrentSecurityRiskLevel::Unknown:
        return { localizedText(QStringLiteral("Not verified yet.")), QStringLiteral("risk_unknown_icon"),
            ColorResource::Gray70, neutral, true };
    case TorrentSecurityRiskLevel::ScanFailed:
        return { localizedText(QStringLiteral("Scan failed.")), QStringLiteral("risk_failed_icon"),
            ColorResource::Gray70, neutral, true };
    }
    // A level outside the enum gets an empty text and icon on the neutral background.
    return { {}, {}, ColorResource::Gray70, neutral, false };
}

} // namespace vx
