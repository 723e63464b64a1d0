#pragma once

#include <QRect>

namespace vx {

// Measures of the confirmation panel's popups (start mode, tags): each is an
// overlay raised inside its panel, a card with a transparent margin around it.
namespace AddTorrentPopupMetrics {
    inline constexpr int margin = 12; // transparent border around the card
    inline constexpr int edgeDistance = 8; // kept from the edges of the visible area
    inline constexpr int startModeGap = 6; // between the field and the card
    inline constexpr int groupGap = 18;
    inline constexpr int startModeHeight = 140; // outer frame with three rows
    inline constexpr int groupHeight = 246;
    inline constexpr int initialCardWidth = 360;
} // namespace AddTorrentPopupMetrics

// The outer frame of a popup opened by the field `anchor`, in the top-left
// coordinates of `visible` (the panel's content rect): as wide as the field plus
// both margins, the card's top `gap` below the field. A popup that would pass
// the right edge is pulled left, at least 8 inside the left edge; one whose
// bottom would come closer than 8 to the visible bottom goes above the field
// instead (the card's bottom `gap` above it), kept 8 below the visible top.
QRect addTorrentPopupFrame(const QRect& anchor, int height, int gap, const QRect& visible);

} // namespace vx
