/*
 * Turns a task and its paint state into a painted card, an item size, or the tooltip under a
 * point. paint and helpEvent look the task up by row, ask the state provider for the outside facts
 * and place the card with cardRectFor; painting and hit-testing then build a TorrentRowLayout from
 * the same layoutInput, so a tooltip matches what is drawn. Sizes come from the smaller
 * heightInput, which asks for no paint state. Widths are measured here with the fonts that later
 * draw the text, so a change to a measuring function needs the same change in its painting
 * counterpart.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"

#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"
#include "Features/Torrents/Views/TaskList/TorrentRowProgress.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace vx {

namespace M = TorrentRowMetrics;

namespace {
    using ItemKind = TorrentRowStatusItem::Kind;

    constexpr qreal symbolSize = 12; // 11-pixel symbols drawn in a 12 box
    constexpr qreal itemSpacing = 5; // symbol to text in a metric item
    constexpr qreal chipHeight = 22;
    constexpr qreal chipInset = 6;
    constexpr qreal pieSize = 12;

    // Takes the font by value, so the caller's font stays as it was. The size is rounded because
    // setPixelSize accepts whole pixels.
    QFont sized(QFont font, qreal pixels, QFont::Weight weight)
    {
        font.setPixelSize(qRound(pixels));
        font.setWeight(weight);
        return font;
    }

    // The opacity scales whatever alpha the resource already carries instead of replacing it: a
    // colour with alpha 0.5 asked for at 0.12 comes out at 0.06.
    QColor color(ColorResource resource, bool dark, qreal opacity = 1.0)
    {
        QColor value = colorValue(resource, dark);
        value.setAlphaF(float(value.alphaF() * opacity));
        return value;
    }

    QPainterPath rounded(const QRectF& rect, qreal radius)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        return path;
    }

    // "Gray-90" is near-black in both appearances (it is also the text on the
    // yellow disk-space banner), which would hide names and button symbols on
    // a dark card; the dark appearance takes white at 0.9 instead.
    QColor primaryInk(bool dark)
    {
        return dark ? color(ColorResource::White100, true, 0.9) : color(ColorResource::Gray90, false);
    }

    // Gives null for an invalid index and for an index of another model class, a proxy included,
    // so callers have to test the result before asking for a task.
    const TorrentListModel* listModel(const QModelIndex& index)
    {
        return qobject_cast<const TorrentListModel*>(index.model());
    }

} // namespace

// Members are initialised in the order the header declares them: fonts, then the metrics built
// from them, then the line heights read from the metrics. Reordering those declarations would read
// members before they exist. The fonts and the control's text are taken once, so a later change of
// the application font does not reach an existing delegate.
TorrentRowDelegate::TorrentRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , nameFont_(sized(QApplication::font(), 13, QFont::Medium))
    , labelFont_(sized(QApplication::font(), 11, QFont::Medium))
    , metricFont_(sized(QApplication::font(), 11, QFont::Normal))
    , chipFont_(sized(QApplication::font(), 11, QFont::DemiBold))
    , nameMetrics_(nameFont_)
    , labelMetrics_(labelFont_)
    , metricMetrics_(metricFont_)
    , chipMetrics_(chipFont_)
    , nameLineHeight_(nameMetrics_.height())
    , warningLineHeight_(std::max<qreal>(15, labelMetrics_.height()))
    , playNowText_(localizedText(QStringLiteral("Play Now")))
{
}

// Mirrors the offsets in paintPlayControl: 8 + 16 + 6 before the text and 8 after it, 38 in total.
// A text 51.3 wide gives 89.3, rounded up to 90 so that it is not cut off.
qreal TorrentRowDelegate::playControlWidth() const
{
    constexpr qreal padding = 8;
    constexpr qreal iconSize = 16;
    constexpr qreal spacing = 6;
    return std::ceil(padding + iconSize + spacing + nameMetrics_.horizontalAdvance(playNowText_) + padding);
}

// Fills in what decides the height and leaves the other fields, such as the status item widths, at
// their defaults. Sizing a long list therefore measures no status text. Anything new that changes
// a card's height has to be set here as well as in layoutInput, or the item and its contents would
// disagree.
TorrentRowLayoutInput TorrentRowDelegate::heightInput(const TorrentTaskViewState& task) const
{
    TorrentRowLayoutInput input;
    input.hasProgressBar = TorrentRowPresentation::hasProgressBar(task);
    // Every layout asks once per row of the list, so the warning line is known
    // from the task's indicator (a row warns exactly when it has one) without
    // building its localized text.
    input.hasWarningLine = task.statusIndicator().has_value();
    input.nameLineHeight = nameLineHeight_;
    input.warningLineHeight = warningLineHeight_;
    // Shown or a placeholder, the control keeps the title line's height, so
    // selecting several rows or a disk check never changes a row's height.
    if (offersPlayback_ && TorrentRowPlayback::hasPlayableEntry(task.files)) {
        input.playControl = TorrentRowLayoutInput::PlayControl::Placeholder;
        input.playControlWidth = playControlWidth();
    }
    return input;
}

// Without a provider a row gets the default state: not selected, not hovered, light, and with no
// play control.
TorrentRowPaintState TorrentRowDelegate::stateFor(const TorrentTaskViewState& task) const
{
    return stateProvider_ ? stateProvider_(task) : TorrentRowPaintState {};
}

// For callers that hold no item list. paintCard uses the other overload because it needs the same
// list again for drawing, which saves building it twice.
TorrentRowLayoutInput TorrentRowDelegate::layoutInput(
    const TorrentTaskViewState& task, const TorrentRowPaintState& state) const
{
    return layoutInput(task, state, TorrentRowPresentation::statusItems(task, state.facts, state.clock));
}

TorrentRowLayoutInput TorrentRowDelegate::layoutInput(
    const TorrentTaskViewState& task, const TorrentRowPaintState& state, const QList<TorrentRowStatusItem>& items) const
{
    TorrentRowLayoutInput input;
    input.hasProgressBar = TorrentRowPresentation::hasProgressBar(task);
    input.hasWarningLine = TorrentRowPresentation::warning(task).has_value();
    // An available control wins over the placeholder when both are set. Both take the same width,
    // so the title line is laid out alike whether or not the control is visible.
    if (state.playNow || state.playPlaceholder) {
        input.playControl = state.playNow ? TorrentRowLayoutInput::PlayControl::Shown
                                          : TorrentRowLayoutInput::PlayControl::Placeholder;
        input.playControlWidth = playControlWidth();
    }
    input.hasRiskTag = state.facts.riskLevel.has_value();
    // Follows the hover flag and not its fade: while the look fades out after the pointer has
    // left, the buttons are still painted but no longer count as interactive.
    input.buttonsInteractive = state.buttonsShown();
    input.nameLineHeight = nameLineHeight_;
    input.warningLineHeight = warningLineHeight_;
    // One width per item, in the order of the list; paintCard relies on that order when it pairs
    // rectangles with items by index.
    input.statusItemWidths.reserve(items.size());
    for (const TorrentRowStatusItem& item : items)
        input.statusItemWidths.append(statusItemWidth(item));
    return input;
}

// Measures the status items again on each call, so code that needs several answers about one card
// should keep the returned layout.
TorrentRowLayout TorrentRowDelegate::layout(
    const QRectF& card, const TorrentTaskViewState& task, const TorrentRowPaintState& state) const
{
    return TorrentRowLayout(card, layoutInput(task, state));
}

qreal TorrentRowDelegate::itemHeight(const TorrentTaskViewState& task, bool isFirst, bool isLast) const
{
    // Only the things that change the height go in: bar, warning line, title line.
    const qreal card = std::ceil(TorrentRowLayout::cardHeight(heightInput(task)));
    // With a card 80 high, a first row of several takes 12 + 80 + 16 = 108, a middle one 96, the
    // last 80 + 92 = 172, and a sole row 12 + 80 + 92 = 184. Appending a task thus also changes
    // the height of the row that was last before.
    return (isFirst ? topPadding : 0) + card + (isLast ? bottomPadding : rowSpacing);
}

// The height comes from the caller, since the item rect also holds the gap or the list's bottom
// padding. An item 800 wide yields a card 768 wide starting 16 in; below 32 the width stops at
// zero instead of going negative.
QRectF TorrentRowDelegate::cardRect(const QRectF& itemRect, const TorrentTaskViewState&, bool isFirst, qreal cardHeight)
{
    const qreal top = itemRect.top() + (isFirst ? topPadding : 0);
    return QRectF(itemRect.left() + horizontalPadding, top,
        std::max<qreal>(0, itemRect.width() - 2 * horizontalPadding), cardHeight);
}

// Rounds the card height up exactly as itemHeight does, so what remains of the item below the card
// is the row gap or the bottom padding.
QRectF TorrentRowDelegate::cardRectFor(const QRectF& itemRect, const TorrentTaskViewState& task, bool isFirst) const
{
    return cardRect(itemRect, task, isFirst, std::ceil(TorrentRowLayout::cardHeight(heightInput(task))));
}

// Each sum has to match the offsets and the font that paintStatusItem uses for the same kind. A
// metric with a text 40 wide takes 12 + 5 + 40 = 57; a missing-file badge with the same text takes
// 6 + 40 + 6 + 12 + 6 = 70.
qreal TorrentRowDelegate::statusItemWidth(const TorrentRowStatusItem& item) const
{
    switch (item.kind) {
    case ItemKind::StateLabel:
        return labelMetrics_.horizontalAdvance(item.text);
    case ItemKind::Metric:
        return symbolSize + itemSpacing + metricMetrics_.horizontalAdvance(item.text);
    case ItemKind::DiskSpace:
        return symbolSize + itemSpacing + labelMetrics_.horizontalAdvance(item.text);
    case ItemKind::Ratio:
        return pieSize + itemSpacing + metricMetrics_.horizontalAdvance(item.text);
    case ItemKind::ScheduledChip:
        return chipInset + chipMetrics_.horizontalAdvance(item.text) + chipInset;
    case ItemKind::FileMissingBadge:
        return chipInset + labelMetrics_.horizontalAdvance(item.text) + 6 + symbolSize + chipInset;
    }
    // Reached just for a value outside the listed kinds. With no default case in the switch, a
    // compiler can warn when a new kind is left out.
    return 0;
}

// Changes pen, brush and font without restoring them; paintCard wraps the calls in a save and
// restore. The text is not elided here, so an item wider than the line is cut by the clip that
// paintCard sets.
void TorrentRowDelegate::paintStatusItem(
    QPainter& painter, const QRectF& rect, const TorrentRowStatusItem& item, bool dark) const
{
    const QColor tint = color(item.color, dark);
    auto symbolRect
        = [&](qreal left) { return QRectF(left, rect.center().y() - symbolSize / 2, symbolSize, symbolSize); };
    auto text = [&](const QFont& font, const QRectF& area, const QColor& pen) {
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
    };
    switch (item.kind) {
    case ItemKind::StateLabel:
        text(labelFont_, rect, tint);
        return;
    case ItemKind::Metric:
    case ItemKind::DiskSpace: {
        TorrentRowArtwork::drawImage(painter, item.symbol, symbolRect(rect.left()), tint);
        const QRectF area = rect.adjusted(symbolSize + itemSpacing, 0, 0, 0);
        // The font has to follow the kind as it does in statusItemWidth: both kinds share a shape
        // but are measured with different metrics.
        text(item.kind == ItemKind::Metric ? metricFont_ : labelFont_, area, tint);
        return;
    }
    case ItemKind::Ratio: {
        const QRectF pie(rect.left(), rect.center().y() - pieSize / 2, pieSize, pieSize);
        // Disc first, then the sector for the progress, then the thin outline, which has to come
        // last to cover the edges of both.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(ColorResource::Gray20, dark));
        painter.drawEllipse(pie);
        painter.setBrush(color(ColorResource::Gray60, dark));
        painter.drawPath(pieProgressPath(pie, item.ratioProgress));
        // Without clearing the brush, the outline's ellipse would be filled with the sector's
        // colour and hide the pie.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color(ColorResource::Gray40, dark, 0.5), 0.8));
        painter.drawEllipse(pie);
        text(metricFont_, rect.adjusted(pieSize + itemSpacing, 0, 0, 0), tint);
        return;
    }
    case ItemKind::ScheduledChip: {
        // The chip keeps its height of 22 centred on the line, whatever the line's own height; its
        // width already includes both insets from statusItemWidth.
        const QRectF chip(rect.left(), rect.center().y() - chipHeight / 2, rect.width(), chipHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(ColorResource::SystemSchedule, dark, 0.12));
        painter.drawPath(rounded(chip, 8));
        text(chipFont_, chip.adjusted(chipInset, 0, -chipInset, 0), tint);
        return;
    }
    case ItemKind::FileMissingBadge: {
        const QRectF badge(rect.left(), rect.center().y() - chipHeight / 2, rect.width(), chipHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(ColorResource::Gray20, dark));
        painter.drawPath(rounded(badge, 6));
        const QRectF inner = badge.adjusted(chipInset, 0, -chipInset, 0);
        // Holds back 18 on the right, the gap of 6 plus the symbol. For a text 60 wide the badge
        // is 90 and the inner area 78, which leaves the text its 60 and puts the symbol in the
        // last 12.
        text(labelFont_, inner.adjusted(0, 0, -(6 + symbolSize), 0), tint);
        TorrentRowArtwork::drawImage(painter, item.symbol, symbolRect(inner.right() - symbolSize), tint);
        return;
    }
    }
}

// Lays three translucent layers over the finished card: an even wash, a still diagonal sheen and
// the moving band. They cover the card's border too, so paintCard strokes it again afterwards.
void TorrentRowDelegate::paintSweep(QPainter& painter, const QRectF& card, qreal phase, bool dark) const
{
    painter.save();
    // Intersecting keeps the clip already on the painter, and the rounded path stops the
    // rectangular fills from showing in the card's corners.
    painter.setClipPath(rounded(card, M::cornerRadius), Qt::IntersectClip);
    painter.fillRect(card, color(ColorResource::Gray10, dark, dark ? 0.28 : 0.64));

    // Maps 0 to the top left corner and 1 to the bottom right. Values outside that range are
    // allowed and give points off the card, which the band needs at both ends of its run.
    auto unit = [&](qreal u) { return QPointF(card.left() + u * card.width(), card.top() + u * card.height()); };
    QLinearGradient sheen(unit(0), unit(1));
    sheen.setColorAt(0, color(ColorResource::Background, dark, 0.04));
    sheen.setColorAt(0.5, color(ColorResource::Gray20, dark, dark ? 0.06 : 0.12));
    sheen.setColorAt(1, color(ColorResource::Background, dark, 0.04));
    painter.fillRect(card, sheen);

    // The band travels from just beyond the top-leading corner to just beyond
    // the bottom-trailing one along the diagonal.
    constexpr qreal bandSize = 0.95;
    // Phase 0 puts the band at -0.95 to 0, phase 0.5 at 0.025 to 0.975, and phase 1 at 1 to 1.95.
    // At both ends the card lies wholly outside the band, so jumping from 1 back to 0 shows no
    // step.
    const qreal start = -bandSize + std::clamp<qreal>(phase, 0, 1) * (1 + bandSize);
    QLinearGradient band(unit(start), unit(start + bandSize));
    // Padding repeats the end colours beyond the band. As both ends are transparent, the rest of
    // the card stays untouched.
    band.setSpread(QGradient::PadSpread);
    struct Stop {
        qreal at;
        ColorResource colour;
        qreal light;
        qreal dark;
    };
    // Symmetric about the bright middle, with one opacity per appearance. The zero entries at 0.08
    // and 0.92 keep the outer edges invisible, so the visible part is at most 0.84 of the band's
    // length.
    static constexpr Stop stops[] = {
        { 0.08, ColorResource::Gray20, 0, 0 },
        { 0.2, ColorResource::Gray20, 0.2, 0.08 },
        { 0.34, ColorResource::Gray10, 0.32, 0.12 },
        { 0.5, ColorResource::White100, 0.62, 0.18 },
        { 0.66, ColorResource::Gray10, 0.32, 0.12 },
        { 0.8, ColorResource::Gray20, 0.2, 0.08 },
        { 0.92, ColorResource::Gray20, 0, 0 },
    };
    band.setColorAt(0, Qt::transparent);
    for (const Stop& stop : stops)
        band.setColorAt(stop.at, color(stop.colour, dark, dark ? stop.dark : stop.light));
    band.setColorAt(1, Qt::transparent);
    painter.fillRect(card, band);
    painter.restore();
}

// Draws at the painter's current opacity, which paintCard has lowered to the hover fade; nothing
// here checks whether the buttons should be visible.
void TorrentRowDelegate::paintButtons(
    QPainter& painter, const TorrentRowLayout& layout, const TorrentTaskViewState& task, bool dark) const
{
    const TorrentRowPrimaryAction primary = TorrentRowPresentation::primaryAction(task);
    struct Face {
        QRectF rect;
        QString icon;
        qreal size;
    };
    // The share and remove icons are fixed, while the middle one comes from the task's primary
    // action, the same source toolTipAt takes its title from.
    const Face faces[] = {
        { layout.shareButton(), QStringLiteral("symbol_arrow_turn_up_right"), 13 },
        { layout.primaryButton(), primary.icon, primary.iconSize },
        { layout.removeButton(), QStringLiteral("symbol_trash"), 12 },
    };
    const QColor ink = primaryInk(dark);
    for (const Face& face : faces) {
        TorrentRowArtwork::drawShadow(
            painter, face.rect, M::buttonCornerRadius, color(ColorResource::Primary700, dark, 0.08), 20, QPointF(0, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(ColorResource::Card, dark, 0.85));
        painter.drawPath(rounded(face.rect, M::buttonCornerRadius));
        // The icon is centred on the button: one of size 13 reaches 6.5 to each side of the
        // centre, whatever the button's own size.
        const QRectF box(face.rect.center() - QPointF(10, 10), QSizeF(20, 20));
        const QRectF icon(box.center() - QPointF(face.size / 2, face.size / 2), QSizeF(face.size, face.size));
        TorrentRowArtwork::drawImage(painter, face.icon, icon, ink);
    }
}

void TorrentRowDelegate::paintPlayControl(
    QPainter& painter, const QRectF& rect, const TorrentPlayControlFace& face, bool dark) const
{
    // Leaves before the opacity is changed, so the painter is exactly as the caller passed it.
    if (rect.isEmpty())
        return;
    // setOpacity replaces the current value, so the face's opacity is multiplied into the one
    // found here, and that value is put back at the end. Skipping that would dim whatever is
    // painted next.
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * face.opacity);
    TorrentRowArtwork::drawShadow(
        painter, rect, M::playControlCornerRadius, color(ColorResource::Primary700, dark, 0.08), 20, QPointF(0, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(face.fill, dark));
    painter.drawPath(rounded(rect, M::playControlCornerRadius));

    constexpr qreal iconSize = 16;
    constexpr qreal lineWidth = 1.6;
    const QRectF icon(rect.left() + 8, rect.center().y() - iconSize / 2, iconSize, iconSize);
    const qreal inset = lineWidth / 2; // the stroke lies inside the 16-point square
    const QRectF ring = icon.adjusted(inset, inset, -inset, -inset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(face.ring, dark), lineWidth));
    painter.drawEllipse(ring);
    // No arc is drawn at zero, where the round cap could still leave a dot. drawArc counts
    // sixteenths of a degree, so 0.25 becomes a span of -1440, a quarter turn clockwise.
    if (face.arc && *face.arc > 0) {
        QPen arc(color(ColorResource::Primary6, dark), lineWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // From twelve o'clock, clockwise (Qt counts counter-clockwise from three).
        painter.drawArc(ring, 90 * 16, -qRound(std::clamp(*face.arc, 0.0, 1.0) * 360 * 16));
    }
    // The face's image name selects the size: the pause image is 4.8 by 6.4 and centred in the
    // ring, any other is 5 by 5 and sits 0.4 to the right of the centre.
    const bool pause = face.image == QLatin1String("play_now_pause");
    const QSizeF image = pause ? QSizeF(4.8, 6.4) : QSizeF(5, 5);
    const QPointF centre = icon.center() + QPointF(pause ? 0 : 0.4, 0);
    TorrentRowArtwork::drawImage(
        painter, face.image, QRectF(centre - QPointF(image.width() / 2, image.height() / 2), image), std::nullopt);

    painter.setFont(nameFont_);
    painter.setPen(color(ColorResource::White100, dark));
    // In a control 90 wide the icon ends at 24 and the text runs from 30 to 82, the 52 that
    // playControlWidth reserved. In a narrower rect the width stops at zero.
    const QRectF text(icon.right() + 6, rect.top(), std::max<qreal>(0, rect.right() - 8 - icon.right() - 6), rect.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, playNowText_);
    painter.setOpacity(opacity);
}

// Paints back to front, so the order matters: shadows, card, sweep and border, then the contents,
// and the hover buttons last, on top of everything else. The outer save and restore returns the
// view's painter with its hints, clip and opacity unchanged.
void TorrentRowDelegate::paintCard(
    QPainter& painter, const QRectF& card, const TorrentTaskViewState& task, const TorrentRowPaintState& state) const
{
    const bool dark = state.dark;
    // One list serves both the layout and the drawing below, so the measured widths belong to the
    // very texts that are painted.
    const QList<TorrentRowStatusItem> items = TorrentRowPresentation::statusItems(task, state.facts, state.clock);
    const TorrentRowLayout geometry(card, layoutInput(task, state, items));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Shadow, fill, selection, sweep, border.
    // The hover shadow cross-fades with the resting one, so each stays one
    // cached blur whatever the fade's step.
    const qreal look = std::clamp<qreal>(state.hoverLook(), 0, 1);
    const QColor resting = state.selected ? color(ColorResource::Primary400, dark, dark ? 0.12 : 0.08)
                                          : color(ColorResource::Gray50, dark, 0.1);
    // A selected card keeps one shadow colour through the hover, so its fade shows just the
    // difference between the two shadow sizes, 12 and 14.
    const QColor raised = state.selected ? resting : color(ColorResource::Gray50, dark, 0.12);
    // Base for the fades below, so a painter that arrives translucent stays so. At a look of 0.25
    // the resting shadow is drawn at 0.75 of it and the raised one at 0.25; at exactly 0 or 1 one
    // of the two is skipped.
    const qreal opacity = painter.opacity();
    if (look < 1) {
        painter.setOpacity(opacity * (1 - look));
        TorrentRowArtwork::drawShadow(painter, card, M::cornerRadius, resting, 12, QPointF(0, 4));
    }
    if (look > 0) {
        painter.setOpacity(opacity * look);
        TorrentRowArtwork::drawShadow(painter, card, M::cornerRadius, raised, 14, QPointF(0, 4));
    }
    painter.setOpacity(opacity);
    QColor fill = color(ColorResource::Background, dark);
    if (state.selected) {
        // The selection tint laid over the opaque background, as one colour.
        const QColor tint = color(ColorResource::Primary400, dark);
        const qreal alpha = dark ? 0.12 : 0.08;
        // Mixes each channel by hand so that the fill stays opaque and the shadow underneath
        // cannot show through. At alpha 0.08 a background channel of 1.0 and a tint of 0.2 give
        // 0.92 + 0.016 = 0.936.
        fill = QColor::fromRgbF(float(fill.redF() * (1 - alpha) + tint.redF() * alpha),
            float(fill.greenF() * (1 - alpha) + tint.greenF() * alpha),
            float(fill.blueF() * (1 - alpha) + tint.blueF() * alpha));
    }
    const QColor border = state.selected ? color(ColorResource::Primary400, dark, dark ? 0.56 : 0.5)
                                         : color(ColorResource::Gray20, dark, 0.5);
    TorrentRowArtwork::drawRoundedCard(painter, card, M::cornerRadius, fill, border, 1);
    if (task.state == TorrentState::Checking && state.sweepPhase) {
        paintSweep(painter, card, *state.sweepPhase, dark);
        // Restores the border that the sweep has just covered. Moving the path in by half the
        // pen's width keeps the stroke inside the card, and the radius shrinks by the same 0.5 to
        // keep the curves parallel.
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), M::cornerRadius - 0.5));
    }

    // State tile.
    const TorrentRowStateIcon icon = TorrentRowPresentation::stateIcon(task, state.facts.scanInProgress);
    const QRectF tile = geometry.stateTile();
    TorrentRowArtwork::drawShadow(
        painter, tile, 12, color(icon.shadowColor, dark, icon.shadowOpacity), 8, QPointF(0, 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(ColorResource::Gray20, dark));
    painter.drawPath(rounded(tile, 12));
    const QRectF iconRect(tile.center() - QPointF(icon.size.width() / 2, icon.size.height() / 2), icon.size);
    // A tint is passed just for template images; for the others the empty optional tells drawImage
    // that there is none.
    TorrentRowArtwork::drawImage(
        painter, icon.image, iconRect, icon.isTemplate ? std::optional<QColor>(color(icon.tint, dark)) : std::nullopt);

    // Name.
    painter.setFont(nameFont_);
    painter.setPen(primaryInk(dark));
    const QRectF name = geometry.name();
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics_.elidedText(task.name, Qt::ElideRight, name.width()));
    // A placeholder paints nothing: the layout has made room for it, but there is no availability
    // to draw a face from.
    if (state.playNow)
        paintPlayControl(painter, geometry.playControl(), TorrentRowPlayback::face(*state.playNow, state.playback), dark);

    // Status line, clipped to its own width so long items never cross the buttons' column.
    painter.save();
    painter.setClipRect(geometry.statusLine(), Qt::IntersectClip);
    // Pairs items with rectangles by index and stops at the shorter list, so a layout holding
    // fewer rectangles drops the trailing items instead of reading past its end.
    for (qsizetype i = 0; i < items.size() && i < geometry.statusItems().size(); ++i)
        paintStatusItem(painter, geometry.statusItems()[i], items[i], dark);
    if (state.facts.riskLevel) {
        const TorrentSecurityRiskTagStyle tag = riskTagStyle(*state.facts.riskLevel, dark);
        const QRectF rect = geometry.riskTag();
        painter.setPen(Qt::NoPen);
        painter.setBrush(tag.background);
        painter.drawPath(rounded(rect, M::riskTagCornerRadius));
        const QRectF symbol(rect.center() - QPointF(7, 7), QSizeF(14, 14));
        TorrentRowArtwork::drawImage(painter, tag.image, symbol, color(tag.tint, dark));
    }
    // Ends the status line's clip, which would otherwise cut away the warning line, the progress
    // bar and the buttons.
    painter.restore();

    // Warning line.
    if (const auto warning = TorrentRowPresentation::warning(task)) {
        // The symbol is 15 high, which is why the constructor keeps the line height at 15 or more.
        // The text starts 19 in, after the symbol and a gap of 4, and is elided to the width left.
        const QRectF line = geometry.warningLine();
        const QColor red = color(ColorResource::PaletteSystemRed, dark);
        TorrentRowArtwork::drawImage(
            painter, warning->symbol, QRectF(line.left(), line.center().y() - 7.5, 15, 15), red);
        painter.setFont(labelFont_);
        painter.setPen(red);
        const QRectF text = line.adjusted(15 + 4, 0, 0, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            labelMetrics_.elidedText(warning->text, Qt::ElideRight, text.width()));
    }

    // Progress bar.
    if (const auto fill = progressBarFillResource(task))
        paintProgressBar(painter, geometry.progressTrack(), task.progress, progressBarTrackColor(state.selected, dark),
            color(*fill, dark));

    // The buttons fade with the hover; they take clicks only while hovered.
    if (!state.multiSelectMode && look > 0) {
        // Depends on the fade and not on the hover flag, so the buttons can fade out after the
        // pointer has left. Multi-select hides them even in the middle of a fade.
        painter.setOpacity(opacity * look);
        paintButtons(painter, geometry, task, dark);
        painter.setOpacity(opacity);
    }
    painter.restore();
}

// Lays the card out afresh from the same task and state as the painting, then asks which element
// is under the point. The card has to be the rect that was painted, or the answers would be
// shifted.
QString TorrentRowDelegate::toolTipAt(
    const QRectF& card, const TorrentTaskViewState& task, const TorrentRowPaintState& state, const QPointF& point) const
{
    const TorrentRowLayout geometry = layout(card, task, state);
    switch (geometry.hitTest(point)) {
    case TorrentRowElement::ShareButton:
        return QStringLiteral("Share");
    case TorrentRowElement::PrimaryButton:
        return TorrentRowPresentation::primaryAction(task).title;
    case TorrentRowElement::RemoveButton:
        return QStringLiteral("Remove");
    case TorrentRowElement::RiskTag:
        // The empty string covers a hit without a matching fact; helpEvent takes it to mean that
        // there is no tooltip.
        return state.facts.riskLevel ? riskTagStyle(*state.facts.riskLevel, state.dark).title : QString();
    case TorrentRowElement::PlayControl:
        return state.playNow ? TorrentRowPlayback::face(*state.playNow, state.playback).toolTip : QString();
    case TorrentRowElement::Card:
    case TorrentRowElement::None:
        return {};
    }
    return {};
}

void TorrentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TorrentListModel* model = listModel(index);
    // An index from another model, or a row past the current count, paints nothing, which keeps
    // the task lookup below within range.
    if (!model || index.row() >= model->rowCount())
        return;
    const TorrentTaskViewState& task = model->task(index.row());
    paintCard(*painter, cardRectFor(option.rect, task, index.row() == 0), task, stateFor(task));
}

// The width is 0 until setRowWidth has been called, and a foreign model or a row out of range gets
// an invalid size. The height depends on being first or last, so it can change when neighbouring
// rows come or go.
QSize TorrentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TorrentListModel* model = listModel(index);
    if (!model || index.row() >= model->rowCount())
        return {};
    const int row = index.row();
    const qreal height = itemHeight(model->task(row), row == 0, row == model->rowCount() - 1);
    // Items span the viewport: the list hands its width over on every resize.
    Q_UNUSED(option);
    return QSize(rowWidth_, int(std::ceil(height)));
}

bool TorrentRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const TorrentListModel* model = listModel(index);
    // The null tests come before the event's type is read. Anything but a tooltip request for a
    // known row goes to the base class.
    if (!event || !view || !model || event->type() != QEvent::ToolTip || index.row() >= model->rowCount())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TorrentTaskViewState& task = model->task(index.row());
    const QString text
        = toolTipAt(cardRectFor(option.rect, task, index.row() == 0), task, stateFor(task), event->pos());
    // Over a part without a tooltip, the one still showing from a neighbouring element is hidden.
    // Returning true reports the event as handled, so the view does not go on to a default
    // tooltip.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport());
    return true;
}

} // namespace vx
