/*
 * Paints a text strip and a drop badge, both taking their colours from assetColor() at every
 * repaint, so a repaint is enough to pick up a new appearance. The strip caches its translated
 * text in text_, refreshed by retranslate(); the badge derives its corner and glow from side_
 * alone.
 */
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

InsufficientDiskSpaceBanner::InsufficientDiskSpaceBanner(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(28);
    retranslate();
}

// Runs from the constructor and on every language change, keeping the painted text and the
// accessible name the same.
void InsufficientDiskSpaceBanner::retranslate()
{
    text_ = localizedText(QStringLiteral("Insufficient Disk Space"));
    setAccessibleName(text_);
    update();
}

void InsufficientDiskSpaceBanner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QSize InsufficientDiskSpaceBanner::sizeHint() const
{
    QFont font = QApplication::font();
    font.setPixelSize(13);
    // Adds 24 pixels to the measured text, 12 on either side once it is centred.
    return QSize(QFontMetrics(font).horizontalAdvance(text_) + 24, 28);
}

QSize InsufficientDiskSpaceBanner::minimumSizeHint() const
{
    // A zero width lets a layout squeeze the strip below its text instead of forcing the window
    // wider.
    return QSize(0, 28);
}

void InsufficientDiskSpaceBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, assetColor(ColorResource::PaletteSystemYellow));
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(assetColor(ColorResource::Gray90));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

TorrentDropBadge::TorrentDropBadge(int side, QWidget* parent)
    : QWidget(parent)
    , side_(side)
{
    // The glow reaches beyond the square; the widget leaves room for it.
    const int glow = int(std::ceil(glowRadius() * 1.5));
    // With a side of 40 the glow radius is 8, the margin ceil(8 x 1.5) = 12 and the widget 64
    // square. Layouts therefore see the margin too, not just the visible badge.
    setFixedSize(side + 2 * glow, side + 2 * glow);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize TorrentDropBadge::sizeHint() const
{
    return size();
}

void TorrentDropBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(QPointF((width() - side_) / 2.0, (height() - side_) / 2.0), QSizeF(side_, side_));
    QColor glow = assetColor(ColorResource::Primary100);
    glow.setAlphaF(0.55);
    // The glow goes down first so that the opaque square covers its middle and only the rim shows.
    drawSoftShadow(painter, square, cornerRadius(), glow, glowRadius(), QPointF(0, 0));

    QPainterPath path;
    path.addRoundedRect(square, cornerRadius(), cornerRadius());
    painter.fillPath(path, assetColor(ColorResource::Primary400));
    // Rendered at the widget's own pixel ratio, so the pixmap measures side_ logical pixels and
    // fits the square from its top left corner.
    const QPixmap cursor = ImageResource::render(
        QStringLiteral("drag_cursor"), QSize(side_, side_), assetColor(ColorResource::White100), devicePixelRatioF());
    painter.drawPixmap(square.topLeft(), cursor);
}

} // namespace vx
