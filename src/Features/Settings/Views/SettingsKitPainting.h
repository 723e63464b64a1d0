#pragma once

#include "Shared/UI/Appearance/ColorResource.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace vx {

// What the settings window's cards and rows share: the system font at a pixel
// size and weight, and the colour of their text.
QFont settingsFont(int pixelSize, QFont::Weight weight);

// The text colour of titles and fields: "Gray-90". That colour stays a
// near-black in the dark appearance too, so there a white at 0.9 takes its
// place, as on the task rows.
QColor settingsTextColor();

// The named colour in the appearance in force, at `opacity` (multiplied with
// its own alpha).
QColor settingsColor(ColorResource color, qreal opacity = 1.0);

// A soft shadow under a widget, painted onto the widget's parent: a child
// cannot draw outside its own rectangle, and the shadow reaches past it. The
// parent paints itself first, then the shadow, then its children, so the
// shadow falls on the parent's background and never on a sibling. Follows the
// widget when it is moved to another parent; the blurred picture is kept until
// the widget's size or the shadow's colour changes. Owned by the widget.
class SoftShadowUnderlay final : public QObject {
    Q_OBJECT
public:
    struct Shadow {
        qreal cornerRadius = 0;
        ColorResource color = ColorResource::FixedPrimary800;
        qreal opacity = 0; // of `color`
        qreal blurRadius = 0;
        QPointF offset;
    };

    SoftShadowUnderlay(QWidget* widget, Shadow shadow);

    // The part of the parent the shadow covers, in the parent's coordinates.
    QRect coveredRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchParent(QWidget* parent);
    void paintOnParent(QWidget* parent);
    void updateParent(const QRect& widgetGeometry);
    QRect coveredRect(const QRect& widgetGeometry) const;

    QWidget* widget_;
    Shadow shadow_;
    QPointer<QWidget> parent_;
    QRect lastGeometry_;
    bool painting_ = false;
    QImage cache_;
    QSize cacheSize_;
    QRgb cacheColor_ = 0;
    qreal cacheRatio_ = 0;
};

} // namespace vx
