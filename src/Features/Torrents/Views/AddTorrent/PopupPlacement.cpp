#include "Features/Torrents/Views/AddTorrent/PopupPlacement.h"

#include <algorithm>

namespace vx {

QRect addTorrentPopupFrame(const QRect& anchor, int height, int gap, const QRect& visible)
{
    using namespace AddTorrentPopupMetrics;
    // Edges as coordinates past the last pixel: QRect::right()/bottom() are
    // one short of that.
    const int anchorBottom = anchor.y() + anchor.height();
    const int visibleRight = visible.x() + visible.width();
    const int visibleBottom = visible.y() + visible.height();

    const int width = anchor.width() + 2 * margin;
    int x = anchor.x() - margin;
    int y = anchorBottom + gap - margin;

    // Only the overflow to the right is corrected; fields start well inside
    // the panel on the left.
    if (x + width > visibleRight)
        x = std::max(visible.x() + edgeDistance, visibleRight - width - edgeDistance);
    if (y + height > visibleBottom - edgeDistance)
        y = std::max(anchor.y() - gap + margin - height, visible.y() + edgeDistance);
    return QRect(x, y, width, height);
}

} // namespace vx
