#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace vx {

// The filled share of a progress value: clamped to 0…1. A value that is not a
// finite number (NaN, ±infinity) counts as nothing done, so a broken progress
// never paints a full bar.
double progressFillFraction(double progress);

// The fill capsule of a progress bar over `track`: leading-aligned, the track's
// height, `progressFillFraction(progress)` of its width (empty at 0).
QRectF progressFillRect(const QRectF& track, double progress);

// The bar only exists while the task downloads or is paused (scheduled tasks
// wait paused, so they have one). Its fill is "Gray-10" for a scheduled task
// (on an unselected row the track's own colour, so it reads as empty), else
// "Palette-System-Blue" while downloading and "Gray-70" while paused; none
// when the task shows no bar.
std::optional<ColorResource> progressBarFillResource(const TorrentTaskViewState& task);
// "Gray-10" unless selected; selected: "White-10" when dark, "Primary-400" at
// 0.08 when light.
QColor progressBarTrackColor(bool selected, bool dark);

// Both capsules, antialiased; nothing of the fill when it is empty.
void paintProgressBar(
    QPainter& painter, const QRectF& track, double progress, const QColor& trackColor, const QColor& fillColor);

// The seeding-ratio pie's wedge in `rect`: a disc of the shorter side's
// diameter, centred, filled clockwise from twelve o'clock over `progress` of the
// turn. Above 1 the full disc; 0, negative or NaN the empty path.
QPainterPath pieProgressPath(const QRectF& rect, double progress);

// How far a seeding task is towards its stop ratio, 0…1: uploaded ÷ downloaded
// over the target, where the target is the task's stored override when it is
// above 0.1 and 0.1 otherwise (no stored task, no override, tiny or NaN
// override). Nothing downloaded gives 0. `storedOverride` is the override of
// the store's current record of the task, none when the task is gone.
double seedingRatioProgress(qint64 totalUploaded, qint64 totalDownloaded, std::optional<double> storedOverride);

} // namespace vx
