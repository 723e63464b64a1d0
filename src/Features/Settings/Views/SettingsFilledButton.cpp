/*
 * Paints a filled, rounded push button whose size follows from its label. The style value holds
 * the two colours and does the measuring and painting, while the widget adds the label, the
 * pressed state, focus and cursor. Both measuring and painting take the font from labelFont(), so
 * the label fits the width computed for it. The shadow comes from a helper object that paints on
 * the button's parent.
 */
#include "Features/Settings/Views/SettingsFilledButton.h"

#include "Features/Settings/Views/SettingsKitPainting.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace vx {

QFont SettingsFilledButtonStyle::labelFont()
{
    return settingsFont(13, QFont::Medium);
}

QSize SettingsFilledButtonStyle::sizeFor(const QString& text)
{
    // Rounded up so that a fraction of a pixel is not lost: a label 40.2 wide gives 41 + 24 = 65.
    const QFontMetricsF metrics(labelFont());
    return { int(std::ceil(metrics.horizontalAdvance(text))) + 2 * horizontalPadding, buttonHeight };
}

void SettingsFilledButtonStyle::paint(QPainter& painter, const QRectF& rect, const QString& text, bool pressed) const
{
    // The painter belongs to the caller, who gets its font, pen and render hints back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, settingsColor(fillColor, pressed ? pressedFillOpacity : 1.0));
    painter.setFont(labelFont());
    painter.setPen(settingsColor(textColor, pressed ? pressedTextOpacity : 1.0));
    // Never elided: the button takes the width of its label (sizeFor).
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    painter.restore();
}

SettingsFilledButton::SettingsFilledButton(const QString& text, SettingsFilledButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button owns this object as its QObject parent, so no pointer is kept. It filters the
    // events of the button and of the button's parent, and picks up a parent that is set later.
    new SoftShadowUnderlay(this,
        { .cornerRadius = SettingsFilledButtonStyle::cornerRadius,
            .color = ColorResource::Primary700,
            .opacity = 0.08,
            .blurRadius = 20,
            .offset = QPointF(0, 8) });
}

void SettingsFilledButton::setButtonStyle(SettingsFilledButtonStyle style)
{
    // Equal means the same two colours. The size does not depend on them, so a change needs a
    // repaint but no new layout.
    if (style == style_)
        return;
    style_ = style;
    update();
}

QSize SettingsFilledButton::sizeHint() const
{
    return SettingsFilledButtonStyle::sizeFor(text());
}

QSize SettingsFilledButton::minimumSizeHint() const
{
    // The same as the preferred size, so a layout does not squeeze the label, which is painted
    // without clipping or shortening.
    return sizeHint();
}

bool SettingsFilledButton::event(QEvent* event)
{
    // Only the cursor follows the enabled state here; the event still goes to the base class for
    // its own handling.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return QAbstractButton::event(event);
}

void SettingsFilledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style_.paint(painter, QRectF(rect()), text(), isDown());
    // Drawn last, so that the focus frame lies on top of the fill.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace vx
