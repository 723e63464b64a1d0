#pragma once

#include "Features/Torrents/Application/UseCases/TorrentAction.h"
#include "Features/Torrents/Model/TorrentSecurityScanValues.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vx {

// What a task row shows, derived from the task alone (plus the few facts the
// store and the scan services hold about it). Pure, so the painter, the hit
// tester and the tests read one answer.

// The image of the state tile. `symbol` names ":/images/<image>.svg".
struct TorrentRowStateIcon {
    QString image;
    bool isTemplate = true; // tinted with `tint`; false: drawn in its own colours
    QSizeF size; // the drawn size in logical pixels
    ColorResource tint = ColorResource::Gray60;
    ColorResource shadowColor = ColorResource::Gray60;
    qreal shadowOpacity = 0.2;

    friend bool operator==(const TorrentRowStateIcon&, const TorrentRowStateIcon&) = default;
};

// One entry of the status line, in display order.
struct TorrentRowStatusItem {
    enum class Kind {
        StateLabel, // "Scheduled" or the state's title
        Metric, // size, rates, time left: symbol and text in Gray-60
        DiskSpace, // "Insufficient Disk Space" in orange
        Ratio, // the seeding pie and the share ratio
        ScheduledChip,
        FileMissingBadge,
    };
    Kind kind = Kind::Metric;
    QString symbol; // image name, empty when the item has none
    QString text;
    ColorResource color = ColorResource::Gray60;
    double ratioProgress = 0; // only for Ratio

    friend bool operator==(const TorrentRowStatusItem&, const TorrentRowStatusItem&) = default;
};

struct TorrentRowWarning {
    QString symbol;
    QString text;

    friend bool operator==(const TorrentRowWarning&, const TorrentRowWarning&) = default;
};

// The middle button of the row and the first entry of its menu.
struct TorrentRowPrimaryAction {
    QString title; // localized; also the tooltip
    QString icon; // image name
    qreal iconSize = 12;
    // None for a checking or unknown task: the button does nothing.
    std::optional<TorrentAction::Kind> action;

    friend bool operator==(const TorrentRowPrimaryAction&, const TorrentRowPrimaryAction&) = default;
};

// Facts about the task that live outside its view state.
struct TorrentRowFacts {
    bool scanInProgress = false;
    // The override on the store's current record of the task; `storedTaskExists`
    // false when the store no longer holds it.
    bool storedTaskExists = true;
    std::optional<double> storedStopSeedingRatioOverride;
    std::optional<TorrentSecurityRiskLevel> riskLevel;
};

// The environment that formats the scheduled chip.
struct TorrentRowClock {
    QDateTime now;
    QTimeZone timeZone;
};

namespace TorrentRowPresentation {
    TorrentRowStateIcon stateIcon(const TorrentTaskViewState& task, bool scanInProgress);
    QList<TorrentRowStatusItem> statusItems(
        const TorrentTaskViewState& task, const TorrentRowFacts& facts, const TorrentRowClock& clock);
    std::optional<TorrentRowWarning> warning(const TorrentTaskViewState& task);
    TorrentRowPrimaryAction primaryAction(const TorrentTaskViewState& task);
    // "Downloading", "Checking", ... never translated (analytics and breadcrumbs).
    QString stateAnalyticsName(TorrentState state);
    // The bar exists while downloading or paused.
    bool hasProgressBar(const TorrentTaskViewState& task);
} // namespace TorrentRowPresentation

// The risk tag of one level: the hover text, image, tint and background.
struct TorrentSecurityRiskTagStyle {
    QString title; // localized hover text
    QString image;
    ColorResource tint;
    QColor background;
    bool isSelectable; // false for `Safe`: the tag is a plain image
};
TorrentSecurityRiskTagStyle riskTagStyle(TorrentSecurityRiskLevel level, bool dark);

} // namespace vx
