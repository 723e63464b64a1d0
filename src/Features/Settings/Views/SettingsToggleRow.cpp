/*
 * Paints a checkable button as a sliding switch and pairs it with a drawn title in one row. A flip
 * by mouse or keyboard leaves the row as userToggled(), while setOn() changes the same checked
 * state silently, so showing a stored value cannot start another change. The visible title and the
 * switch's accessible name both come from title() and are refreshed together.
 */
#include "Features/Settings/Views/SettingsToggleRow.h"

#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vx {

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Tab-only focus lets a mouse click flip the switch without pulling the keyboard focus onto
    // it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return { trackWidth, trackHeight };
}

QSize SettingsSwitch::minimumSizeHint() const
{
    return sizeHint();
}

bool SettingsSwitch::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.55);
    // The half-pixel inset keeps the antialiased edge inside the widget: 32 by 18 gives a track of
    // 31 by 17 with radius 8.5.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    QColor fill = settingsColor(isChecked() ? ColorResource::Primary400 : ColorResource::Gray30);
    if (isDown())
        fill = fill.darker(108);
    painter.fillPath(trackShape, fill);

    // At the standard size the knob is 17 - 4 = 13 across. Its left edge sits at 0.5 + 2 = 2.5
    // when off and at 31.5 - 2 - 13 = 16.5 when on.
    const qreal inset = 2;
    const qreal diameter = track.height() - 2 * inset;
    const qreal x = isChecked() ? track.right() - inset - diameter : track.left() + inset;
    const QRectF knob(x, track.top() + inset, diameter, diameter);
    painter.setPen(Qt::NoPen);
    // The shadow goes down first, half a pixel lower, so the knob drawn over it leaves only a thin
    // lower rim.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(assetColor(ColorResource::White100));
    // A hairline keeps the white knob apart from a light track.
    painter.setPen(QPen(settingsColor(ColorResource::Gray40, 0.35), 0.5));
    painter.drawEllipse(knob);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

SettingsToggleRow::SettingsToggleRow(const QString& titleKey, QWidget* parent)
    : QWidget(parent)
    , titleKey_(titleKey)
    , title_(new SettingsRowTitle({}, this))
    , switch_(new SettingsSwitch(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(title_, 1, Qt::AlignVCenter);
    // The flexible space between title and switch, at least 12 (with the row's spacing on both sides;
    // a layout puts its spacing only once between two widgets).
    layout->addSpacing(spacing + 12);
    layout->addWidget(switch_, 0, Qt::AlignVCenter);
    // The switch speaks for the row; the title is only drawn.
    title_->setAccessibleName(QString());
    // clicked() rather than toggled(): setChecked() also emits toggled(), so setOn() would
    // otherwise report a stored value as a user's flip. Its argument is the checked state after
    // the flip.
    connect(switch_, &QAbstractButton::clicked, this, &SettingsToggleRow::userToggled);
    retranslate();
}

void SettingsToggleRow::setTitleArguments(const QVariantList& arguments)
{
    titleArguments_ = arguments;
    retranslate();
}

QString SettingsToggleRow::title() const
{
    // Without arguments the key is looked up as plain text and never goes through the formatter.
    if (titleArguments_.isEmpty())
        return localizedText(titleKey_);
    return localizedFormat(titleKey_, titleArguments_);
}

bool SettingsToggleRow::isOn() const
{
    return switch_->isChecked();
}

void SettingsToggleRow::setOn(bool on)
{
    switch_->setChecked(on);
}

void SettingsToggleRow::retranslate()
{
    title_->setText(title());
    switch_->setAccessibleName(title());
}

void SettingsToggleRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace vx
