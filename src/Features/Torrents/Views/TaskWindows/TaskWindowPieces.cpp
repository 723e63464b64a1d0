/*
 * Small self-painted parts for the task windows: a card, a divider line and a filled button. They
 * hold no state beyond the card's radius and what Qt keeps for a widget or button.
 */
#include "Features/Torrents/Views/TaskWindows/TaskWindowPieces.h"

#include <QPainter>
#include <QPainterPath>

namespace vx {

TaskWindowCard::TaskWindowCard(qreal radius, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
{
}

void TaskWindowCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a 1 px outline on whole pixels: a 100 by 50 widget is drawn
    // from 0.5, 0.5 at 99 by 49.
    AddTorrentSheetParts::paintShell(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_);
}

TaskWindowDivider::TaskWindowDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TaskWindowDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), assetColor(ColorResource::Gray20));
}

TaskWindowFilledButton::TaskWindowFilledButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize TaskWindowFilledButton::sizeHint() const
{
    // Must be the font paintEvent() uses, or the text would not fit the measured width.
    const QFontMetrics metrics(AddTorrentSheetParts::font(13, QFont::Medium));
    // Leaves 12 px on each side: text 50 px wide gives a 74 by 24 button.
    return { metrics.horizontalAdvance(text()) + 24, 24 };
}

void TaskWindowFilledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, assetColor(isEnabled() ? ColorResource::Primary400 : ColorResource::Gray20));
    // The pressed look is a translucent black layer over the fill, so it works on either fill
    // colour.
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 40));
    painter.setFont(AddTorrentSheetParts::font(13, QFont::Medium));
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace vx
