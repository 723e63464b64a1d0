/*
 * Draws the settings cards by hand: a rounded background behind a column of rows, a hairline
 * strip, and a title over such a strip. The header does not contain a separator widget; it calls
 * the separator's static paintLine(), so both draw the same line. Titles are held as keys and
 * looked up whenever they are measured or painted, so a language change needs only a new
 * accessible name, a new layout and a repaint.
 */
#include "Features/Settings/Views/SettingsCard.h"

#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vx {

namespace {
    constexpr int kHeaderSpacing = 8;

    QFont headerFont()
    {
        return settingsFont(13, QFont::DemiBold);
    }
} // namespace

SettingsCard::SettingsCard(QWidget* parent)
    : QWidget(parent)
    , content_(new QVBoxLayout(this))
{
    content_->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    content_->setSpacing(rowSpacing);
    // The vertical policy is Fixed, so spare height in a page is not spread into the card; its
    // height follows the size hint of the rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new SoftShadowUnderlay(this,
        { .cornerRadius = cornerRadius,
            .color = ColorResource::FixedPrimary800,
            .opacity = 0.08,
            .blurRadius = 12,
            .offset = QPointF(0, 4) });
}

void SettingsCard::addRow(QWidget* row)
{
    content_->addWidget(row);
}

void SettingsCard::addRowLayout(QLayout* layout)
{
    content_->addLayout(layout);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, assetColor(ColorResource::Background));
}

SettingsCardSeparator::SettingsCardSeparator(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsCardSeparator::paintLine(QPainter& painter, const QRectF& strip)
{
    painter.fillRect(QRectF(strip.left(), strip.top() + (strip.height() - 1) / 2, strip.width(), 1),
        assetColor(ColorResource::Gray20));
}

void SettingsCardSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLine(painter, QRectF(rect()));
}

SettingsCardHeader::SettingsCardHeader(const QString& titleKey, QWidget* parent)
    : QWidget(parent)
    , titleKey_(titleKey)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title());
}

void SettingsCardHeader::setTitleKey(const QString& titleKey)
{
    if (titleKey == titleKey_)
        return;
    titleKey_ = titleKey;
    setAccessibleName(title());
    update();
}

QString SettingsCardHeader::title() const
{
    return localizedText(titleKey_);
}

QSize SettingsCardHeader::sizeHint() const
{
    const QFontMetrics metrics(headerFont());
    return { metrics.horizontalAdvance(title()),
        metrics.height() + kHeaderSpacing + SettingsCardSeparator::stripHeight };
}

QSize SettingsCardHeader::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the header narrower than its title; paintEvent()
    // then elides the text.
    return { 0, sizeHint().height() };
}

void SettingsCardHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = headerFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(settingsTextColor());
    const QRect titleRect(0, 0, width(), metrics.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(title(), Qt::ElideRight, width()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a font height of 16
    // the strip starts at 15 + 1 + 8 = 24 and ends at 35, the height sizeHint() asks for.
    SettingsCardSeparator::paintLine(
        painter, QRectF(0, titleRect.bottom() + 1 + kHeaderSpacing, width(), SettingsCardSeparator::stripHeight));
}

void SettingsCardHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The accessible name is a stored string, so unlike the painted title it has to be set
        // again.
        setAccessibleName(title());
        updateGeometry();
        update();
    }
}

} // namespace vx
