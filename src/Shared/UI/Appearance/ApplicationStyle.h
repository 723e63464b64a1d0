#pragma once

#include <QProxyStyle>

namespace vx {

// Fusion with the application's own scroll bars. Fusion draws the handle and
// its track from the palette's button colour, a few percent apart: white on
// white in the light appearance, dark grey on dark grey in the dark one. Here
// the track takes the window colour and the handle is a rounded bar in
// "Gray-40" ("Gray-50" while hovered or dragged), visible in both; the arrows
// and every geometry stay Fusion's.
class ApplicationStyle final : public QProxyStyle {
    Q_OBJECT
public:
    ApplicationStyle(); // over a new Fusion style

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

} // namespace vx
