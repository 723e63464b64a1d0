/*
 * Works out the geometry of a task row card by plain arithmetic and tells which piece lies under a
 * point. The constructor places everything once, from the card's rect and the input, and the other
 * methods only read the stored rects. cardHeight() needs no instance and shares its height helpers
 * with the constructor, so the height a row asks for and the places of its pieces agree as long as
 * both get the same input. A change to the vertical sums must therefore be made on both sides.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowLayout.h"

#include <algorithm>

namespace vx {

namespace M = TorrentRowMetrics;

namespace {

    using PlayControl = TorrentRowLayoutInput::PlayControl;

    // A placeholder counts like a shown control, so swapping one for the other leaves the row's
    // height alone. With a 16 px name line the title line is 16 without a control and 24 with one.
    qreal titleLineHeight(const TorrentRowLayoutInput& input)
    {
        const qreal control = input.playControl == PlayControl::None ? 0 : M::playControlHeight;
        return std::max(input.nameLineHeight, control);
    }

    qreal textColumnHeight(const TorrentRowLayoutInput& input)
    {
        qreal height = titleLineHeight(input) + M::titleSpacing + M::statusLineHeight;
        if (input.hasWarningLine)
            height += M::warningSpacing + input.warningLineHeight;
        return height;
    }

    qreal mainLineHeight(const TorrentRowLayoutInput& input)
    {
        return std::max(M::tileSize, textColumnHeight(input));
    }

    // Inside a rounded rect: outside the corner squares the rect test is the
    // shape test, inside them the distance to the corner's centre decides.
    bool roundedRectContains(const QRectF& rect, qreal radius, const QPointF& point)
    {
        if (!rect.contains(point))
            return false;
        // Capping the radius at half of each side keeps the bounds of the clamps below in order,
        // which std::clamp requires. For a 28 px button with radius 10, the point (3, 3) is 7 and
        // 7 from the corner's centre: 49 + 49 = 98 is within 100, so it hits; (1, 1) gives 162 and
        // misses.
        radius = std::min({ radius, rect.width() / 2, rect.height() / 2 });
        const qreal cx = std::clamp(point.x(), rect.left() + radius, rect.right() - radius);
        const qreal cy = std::clamp(point.y(), rect.top() + radius, rect.bottom() - radius);
        const qreal dx = point.x() - cx;
        const qreal dy = point.y() - cy;
        return dx * dx + dy * dy <= radius * radius;
    }

    QRectF centredVertically(qreal left, qreal width, qreal height, const QRectF& line)
    {
        return QRectF(left, line.center().y() - height / 2, width, height);
    }

} // namespace

// With the default 16 px name line and no control the text column is 16 + 8 + 32 = 56, taller than
// the tile, so the card is 16 + 56 + 16 = 88. A progress bar adds 12 + 2 + 6 = 20, which makes
// 108.
qreal TorrentRowLayout::cardHeight(const TorrentRowLayoutInput& input)
{
    qreal height = M::inset + mainLineHeight(input) + M::inset;
    if (input.hasProgressBar)
        height += M::contentSpacing + M::progressBarExtraTop + M::progressBarHeight;
    return height;
}

TorrentRowLayout::TorrentRowLayout(const QRectF& card, const TorrentRowLayoutInput& input)
    : input_(input)
    , card_(card)
{
    const qreal left = card.left() + M::inset;
    // On a card narrower than both insets this keeps the content width at zero instead of
    // negative.
    const qreal right = std::max(left, card.right() - M::inset);
    const qreal top = card.top() + M::inset;

    tile_ = QRectF(left, top, M::tileSize, M::tileSize);

    const qreal columnLeft = std::min(right, tile_.right() + M::contentSpacing);
    textColumn_ = QRectF(columnLeft, top, right - columnLeft, textColumnHeight(input));

    titleLine_ = QRectF(columnLeft, top, textColumn_.width(), titleLineHeight(input));
    qreal nameWidth = titleLine_.width();
    if (input.playControl != PlayControl::None) {
        // The control gets its width first and the name takes what is left after the gap, down to
        // zero. In a 324 px title line a 50 px control leaves the name 266.
        const qreal controlWidth = std::min(std::max<qreal>(input.playControlWidth, 0), titleLine_.width());
        nameWidth = std::max<qreal>(0, titleLine_.width() - controlWidth - M::titleSpacing);
        playControl_
            = centredVertically(titleLine_.right() - controlWidth, controlWidth, M::playControlHeight, titleLine_);
    }
    name_ = centredVertically(columnLeft, nameWidth, input.nameLineHeight, titleLine_);

    statusLine_ = QRectF(columnLeft, titleLine_.bottom() + M::titleSpacing, textColumn_.width(), M::statusLineHeight);
    qreal x = columnLeft;
    statusItems_.reserve(input.statusItemWidths.size());
    // Items are laid end to end and not cut at the line's end. A negative width counts as zero but
    // still takes its spacing, and x ends where the risk tag goes.
    for (const qreal width : input.statusItemWidths) {
        statusItems_.append(QRectF(x, statusLine_.top(), std::max<qreal>(width, 0), statusLine_.height()));
        x = statusItems_.last().right() + M::statusItemSpacing;
    }
    if (input.hasRiskTag)
        riskTag_ = centredVertically(x, M::riskTagSize, M::riskTagSize, statusLine_);

    if (input.hasWarningLine)
        warningLine_ = QRectF(
            columnLeft, statusLine_.bottom() + M::warningSpacing, textColumn_.width(), input.warningLineHeight);

    const qreal mainLineBottom = top + mainLineHeight(input);
    if (input.hasProgressBar)
        progressTrack_ = QRectF(
            left, mainLineBottom + M::contentSpacing + M::progressBarExtraTop, right - left, M::progressBarHeight);

    const qreal groupWidth = 3 * M::buttonSize + 2 * M::buttonSpacing;
    // The buttons hang from the card's bottom while the bar is placed from the top, so they only
    // line up if the card has the height cardHeight() gives.
    const qreal groupBottom = card.bottom() - (input.hasProgressBar ? M::buttonBottomAboveBar : M::inset);
    buttonGroup_ = QRectF(card.right() - M::inset - groupWidth, groupBottom - M::buttonSize, groupWidth, M::buttonSize);
    share_ = QRectF(buttonGroup_.left(), buttonGroup_.top(), M::buttonSize, M::buttonSize);
    primary_ = share_.translated(M::buttonSize + M::buttonSpacing, 0);
    remove_ = primary_.translated(M::buttonSize + M::buttonSpacing, 0);
}

QRectF TorrentRowLayout::rect(TorrentRowElement element) const
{
    switch (element) {
    case TorrentRowElement::None:
        return {};
    case TorrentRowElement::ShareButton:
        return share_;
    case TorrentRowElement::PrimaryButton:
        return primary_;
    case TorrentRowElement::RemoveButton:
        return remove_;
    case TorrentRowElement::PlayControl:
        return playControl_;
    case TorrentRowElement::RiskTag:
        // Clipped to the status line, as in hitTest(), so a tooltip is not tied to a part that
        // takes no clicks.
        return riskTag_.intersected(statusLine_);
    case TorrentRowElement::Card:
        return card_;
    }
    return {};
}

bool TorrentRowLayout::cardContains(const QPointF& point) const
{
    return roundedRectContains(card_, M::cornerRadius, point);
}

// The order of the tests decides overlaps: the buttons can lie over the status line, so they are
// asked before the risk tag. Without buttonsInteractive they are skipped, although rect() still
// returns their places.
TorrentRowElement TorrentRowLayout::hitTest(const QPointF& point) const
{
    if (!cardContains(point))
        return TorrentRowElement::None;
    if (input_.buttonsInteractive) {
        // Only the faces take clicks; the gaps between them are the card's.
        if (roundedRectContains(share_, M::buttonCornerRadius, point))
            return TorrentRowElement::ShareButton;
        if (roundedRectContains(primary_, M::buttonCornerRadius, point))
            return TorrentRowElement::PrimaryButton;
        if (roundedRectContains(remove_, M::buttonCornerRadius, point))
            return TorrentRowElement::RemoveButton;
    }
    if (input_.playControl == TorrentRowLayoutInput::PlayControl::Shown
        && roundedRectContains(playControl_, M::playControlCornerRadius, point))
        return TorrentRowElement::PlayControl;
    if (input_.hasRiskTag && statusLine_.contains(point)
        && roundedRectContains(riskTag_, M::riskTagCornerRadius, point))
        return TorrentRowElement::RiskTag;
    return TorrentRowElement::Card;
}

} // namespace vx
