#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace vx {

// Fixed measures of a task row card, in logical pixels.
namespace TorrentRowMetrics {
    inline constexpr qreal inset = 16; // card edge to content, all four sides
    inline constexpr qreal cornerRadius = 20;
    inline constexpr qreal contentSpacing = 12; // main line to progress bar, tile to text column
    inline constexpr qreal tileSize = 32;
    inline constexpr qreal titleSpacing = 8; // title line to status line; name to play control
    inline constexpr qreal statusLineHeight = 32;
    inline constexpr qreal statusItemSpacing = 8;
    inline constexpr qreal warningSpacing = 4;
    inline constexpr qreal playControlHeight = 24;
    inline constexpr qreal playControlCornerRadius = 8;
    inline constexpr qreal riskTagSize = 18;
    inline constexpr qreal riskTagCornerRadius = 6;
    inline constexpr qreal progressBarHeight = 6;
    inline constexpr qreal progressBarExtraTop = 2;
    inline constexpr qreal buttonSize = 28;
    inline constexpr qreal buttonSpacing = 12;
    inline constexpr qreal buttonCornerRadius = 10;
    inline constexpr qreal buttonBottomAboveBar = 32; // card bottom to buttons while a bar shows
} // namespace TorrentRowMetrics

// The parts of a card that take the pointer, front to back.
enum class TorrentRowElement {
    None, // outside the card's rounded shape
    ShareButton,
    PrimaryButton,
    RemoveButton,
    PlayControl,
    RiskTag,
    Card, // anywhere else on the card, gaps included
};

// What a row shows, as far as its geometry goes. Widths of texts are measured
// by the painter (font metrics) and handed in, so the layout stays arithmetic.
struct TorrentRowLayoutInput {
    enum class PlayControl {
        None,
        Shown,
        Placeholder, // invisible copy keeping the name's width; takes no clicks
    };

    bool hasProgressBar = false; // downloading or paused
    bool hasWarningLine = false;
    PlayControl playControl = PlayControl::None;
    qreal playControlWidth = 0; // natural width of the control's face
    // Label, size and state items of the status line, in order; the risk tag
    // follows them when `hasRiskTag`.
    QList<qreal> statusItemWidths;
    bool hasRiskTag = false;
    // Hovered and not in multi-selection: only then do the trailing buttons
    // show and take clicks; otherwise a click at their place reaches what lies
    // beneath.
    bool buttonsInteractive = false;
    qreal nameLineHeight = 16; // line height of the 13 px medium name font
    qreal warningLineHeight = 18; // taller of the 15 px symbol and the 11 px text
};

// The geometry of one task row card laid into `card` (the card's own rect,
// without the list's spacing or the shadow's bleed): where to paint each piece,
// which piece a point hits, and the rect a tooltip belongs to.
class TorrentRowLayout {
public:
    TorrentRowLayout(const QRectF& card, const TorrentRowLayoutInput& input);

    // The card's height for `input`, whatever its width: sizeHint arithmetic.
    static qreal cardHeight(const TorrentRowLayoutInput& input);

    const QRectF& card() const { return card_; }
    const QRectF& stateTile() const { return tile_; }
    const QRectF& textColumn() const { return textColumn_; }
    const QRectF& titleLine() const { return titleLine_; }
    const QRectF& name() const { return name_; }
    // Empty when the row has no control (a placeholder still has its rect).
    const QRectF& playControl() const { return playControl_; }
    const QRectF& statusLine() const { return statusLine_; }
    // One rect per entry of `statusItemWidths`, the status line's full height.
    const QList<QRectF>& statusItems() const { return statusItems_; }
    // Empty without a tag.
    const QRectF& riskTag() const { return riskTag_; }
    // Empty without a warning.
    const QRectF& warningLine() const { return warningLine_; }
    // Empty without a bar.
    const QRectF& progressTrack() const { return progressTrack_; }
    const QRectF& buttonGroup() const { return buttonGroup_; }
    const QRectF& shareButton() const { return share_; }
    const QRectF& primaryButton() const { return primary_; }
    const QRectF& removeButton() const { return remove_; }

    // The rect of an element (for tooltips and repaints); empty for None.
    QRectF rect(TorrentRowElement element) const;

    // The frontmost element under `point`, by the rounded shapes the user sees
    // (card 20, buttons 10, play control 8, tag 6). A risk tag pushed past the
    // status line's end is clipped and takes no clicks there.
    TorrentRowElement hitTest(const QPointF& point) const;

    // Inside the card's rounded shape (corner radius 20).
    bool cardContains(const QPointF& point) const;

private:
    TorrentRowLayoutInput input_;
    QRectF card_;
    QRectF tile_;
    QRectF textColumn_;
    QRectF titleLine_;
    QRectF name_;
    QRectF playControl_;
    QRectF statusLine_;
    QList<QRectF> statusItems_;
    QRectF riskTag_;
    QRectF warningLine_;
    QRectF progressTrack_;
    QRectF buttonGroup_;
    QRectF share_;
    QRectF primary_;
    QRectF remove_;
};

} // namespace vx
