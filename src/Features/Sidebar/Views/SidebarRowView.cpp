/*
 * Paints one selectable sidebar row with an icon, a title and a count badge, and reports the sizes
 * a layout needs for it. The item is fixed at construction, while the count and the selection
 * change through setters that repaint only on a real change. Painting and size hints share the
 * same padding constants and titleFont(), so a change to either must keep both in step. The title
 * is looked up anew at each use, and changeEvent refreshes what was derived from it when the
 * language changes.
 */
#include "Features/Sidebar/Views/SidebarRowView.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

    constexpr int iconSide = 24;
    constexpr int spacing = 10;
    constexpr int horizontalPadding = 12;
    constexpr int verticalPadding = 10;
    constexpr int badgeRadius = 6;

    // Used for both the selected background and the hit test, so the clickable area matches the
    // painted shape.
    QPainterPath outline(const QRectF& rect)
    {
        QPainterPath path;
        path.addRoundedRect(rect, SidebarRowView::cornerRadius, SidebarRowView::cornerRadius);
        return path;
    }

} // namespace

SidebarRowView::SidebarRowView(SidebarItem item, qint64 count, bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
    , item_(item)
    , count_(count)
    , isSelected_(isSelected)
{
    // Built from the icon name rather than from title(), which is translated.
    setObjectName(QStringLiteral("sidebarRow_") + iconName(item));
    // The row never takes keyboard focus, so a click on it leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title());
}

QString SidebarRowView::title() const
{
    // The raw value is the key of the translation table, in the in-app language.
    return localizedText(toString(item_));
}

QString SidebarRowView::countText(qint64 count)
{
    return QString::number(count);
}

void SidebarRowView::setCount(qint64 count)
{
    if (count == count_)
        return;
    count_ = count;
    update();
}

void SidebarRowView::setSelected(bool isSelected)
{
    if (isSelected == isSelected_)
        return;
    isSelected_ = isSelected;
    update();
}

QFont SidebarRowView::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize SidebarRowView::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // The tallest of icon, badge and one line of title sets the height, before 10 px of padding
    // above and below.
    const int content = std::max({ iconSide, badgeSide, metrics.height() });
    const int width = horizontalPadding * 2 + iconSide + spacing + metrics.horizontalAdvance(title()) + spacing
        + badgeSide;
    return { width, content + verticalPadding * 2 };
}

QSize SidebarRowView::minimumSizeHint() const
{
    // Leaves out the title's width, so a layout may squeeze the title but not the icon, the badge
    // or the gaps.
    return { horizontalPadding * 2 + iconSide + spacing * 2 + badgeSide, sizeHint().height() };
}

bool SidebarRowView::hitButton(const QPoint& pos) const
{
    // Clicks in the corners outside the rounding miss the row.
    return outline(QRectF(rect())).contains(QPointF(pos));
}

void SidebarRowView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The accessible name is a stored copy and must be set again; the new title width also
        // calls for a new layout.
        setAccessibleName(title());
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void SidebarRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    if (isSelected_)
        painter.fillPath(outline(whole), assetColor(ColorResource::Primary6));

    const QColor foreground = isSelected_ ? assetColor(ColorResource::Primary400) : windowInkColor();
    const QRect content = rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // QRect's bottom is top + height - 1, so the centre of an even height is rounded up towards
    // the top. For top 10 and height 24 it is 21, and 21 - 12 + 1 puts the icon back at 10; hence
    // the + 1 below.
    const int centreY = content.center().y();

    // Image at the leading edge, badge at the trailing one, the title between.
    QRect icon(0, centreY - iconSide / 2 + 1, iconSide, iconSide);
    QRect badge(0, centreY - badgeSide / 2 + 1, badgeSide, badgeSide);
    // right() is the last pixel inside the rectangle, so the + 1 makes the icon end exactly there.
    icon.moveLeft(rightToLeft ? content.right() - iconSide + 1 : content.left());
    badge.moveLeft(rightToLeft ? content.left() : content.right() - badgeSide + 1);
    const QPixmap image = ImageResource::render(iconName(item_), icon.size(), foreground, devicePixelRatioF());
    painter.drawPixmap(icon, image);

    // The title gets what is left between icon and badge, less a 10 px gap on each side; the two
    // cases mirror each other.
    const QRect titleRect = rightToLeft
        ? QRect(badge.right() + 1 + spacing, content.top(), icon.left() - spacing - badge.right() - 1 - spacing,
              content.height())
        : QRect(icon.right() + 1 + spacing, content.top(), badge.left() - spacing - icon.right() - 1 - spacing,
              content.height());
    painter.setFont(titleFont());
    painter.setPen(foreground);
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, title());

    QPainterPath badgePath;
    badgePath.addRoundedRect(QRectF(badge), badgeRadius, badgeRadius);
    painter.fillPath(badgePath, assetColor(isSelected_ ? ColorResource::Primary50 : ColorResource::Gray10));
    // Starts from the widget's own font, not titleFont(), so the title's weight doesn't carry
    // over.
    QFont countFont = font();
    countFont.setPixelSize(13);
    countFont.setWeight(QFont::Medium);
    QColor countColor = assetColor(ColorResource::Primary700);
    countColor.setAlphaF(0.6f);
    painter.setFont(countFont);
    painter.setPen(countColor);
    painter.drawText(badge, Qt::AlignCenter, countText(count_));
}

} // namespace vx
