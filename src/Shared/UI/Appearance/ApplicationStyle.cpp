/*
 * Paints scroll bars in three steps: the track as a plain fill, the remaining parts through
 * Fusion, and the handle as a rounded bar on top. Other controls go to Fusion unchanged. The
 * colours come from the option's palette and not from the application-wide appearance.
 */
#include "Shared/UI/Appearance/ApplicationStyle.h"

#include "Shared/UI/Appearance/ColorResource.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace vx {

ApplicationStyle::ApplicationStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ApplicationStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette& palette = bar->palette;
    // A widget may carry a palette of its own: its window colour decides.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    if (bar->subControls & SC_ScrollBarGroove)
        painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget), palette.color(QPalette::Window));

    QStyleOptionSlider arrows(*bar);
    // With these parts masked out of a copy, Fusion draws only what is left, the arrows, and does
    // not paint its own handle over the track.
    arrows.subControls &= ~(SC_ScrollBarGroove | SC_ScrollBarSlider | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);

    // A disabled bar, or one with nothing to scroll, shows no handle.
    if (!(bar->subControls & SC_ScrollBarSlider) || !(bar->state & State_Enabled) || bar->minimum == bar->maximum)
        return;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    QRectF handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    // A bar narrower than the track, rounded at its ends.
    constexpr qreal across = 3;
    constexpr qreal along = 1;
    // A vertical handle 14 wide and 40 high becomes 8 by 38, and the radius below 4. A very small
    // one can end up empty and is skipped.
    handle.adjust(horizontal ? along : across, horizontal ? across : along, horizontal ? -along : -across,
        horizontal ? -across : -along);
    if (handle.isEmpty())
        return;
    const bool engaged
        = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    // The caller goes on using this painter, so its pen, brush and hints are restored.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colorValue(engaged ? ColorResource::Gray50 : ColorResource::Gray40, dark));
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

} // namespace vx
