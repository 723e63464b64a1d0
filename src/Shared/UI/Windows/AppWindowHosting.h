#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

class QScreen;
class QWidget;

namespace vx {

// Placing secondary windows: centred on the screen the user works on, at least
// 8 px inside its available area, and hosting a content widget at a fixed size.
// Main thread only. Qt's y axis points down, so a window taller than the
// available area is kept 8 px below its top edge (its title bar stays reachable).
namespace AppWindowHosting {

    inline constexpr qreal placementThreshold = 120;
    inline constexpr qreal screenMargin = 8;

    // The frame size to place: the frame when it is at least 120 x 120; else the
    // content size when that is, else the fallback; the last two grown by the
    // window's frame margins.
    QSizeF placementSize(
        QSizeF frameSize, std::optional<QSizeF> contentSize, QSizeF fallbackContentSize, QMarginsF frameMargins);
    // The frame origin of a window of `windowSize` centred in `visibleFrame`
    // and clamped 8 px inside it on each axis (pinned to the low edge when it does not fit).
    QPointF centeredOrigin(const QRectF& visibleFrame, QSizeF windowSize, qreal margin = screenMargin);

    // A window never sized nor shown counts as 0 x 0 here.
    QSizeF placementSize(const QWidget* window, QSize fallbackContentSize);
    // Screen: `screen`, else that of the active window, else the window's own,
    // else the primary one. Without a usable screen the window manager places it.
    void center(QWidget* window, QScreen* screen, QSize fallbackContentSize);
    // center() once more on the next turn of the event loop (after the first layout).
    void scheduleCentering(QWidget* window, QSize fallbackContentSize);
    // Centres the window, shows it in front as the active one, and centres it
    // again once laid out.
    void presentCentered(QWidget* window, QSize fallbackContentSize);

    // Puts `content` into `window` with no margins and sizes the window to
    // `contentSize`; the content then follows every resize of the window and
    // never resizes the window by itself.
    void hostContent(QWidget* window, QWidget* content, QSize contentSize);

} // namespace AppWindowHosting

} // namespace vx
