/*
 * Shows whether the application is the default torrent client, as a painted badge or a button in
 * the same place at the end of a row. The row keeps one flag, and setDefault() derives the
 * visibility of both widgets from it. A click is only passed on as a signal, so the row changes
 * when its owner calls setDefault(). The badge paints itself from the same constants that its size
 * hint adds up, so the two must be changed together.
 */
#include "Features/Settings/Views/SettingsDefaultTorrentClientRow.h"

#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace vx {

namespace {
    constexpr int kBadgePadding = 10;
    constexpr int kBadgeSpacing = 5;
    constexpr int kSymbolSize = 11;
    constexpr int kBadgeRadius = 8;

    QFont badgeFont()
    {
        return settingsFont(13, QFont::Medium);
    }

    // A filled circle with a check mark cut out of it.
    QPainterPath checkmarkCircle(const QRectF& box)
    {
        // The check mark's points are fractions of the box width, so it scales with the box. At 11
        // wide it runs from (3.08, 5.72) through (4.84, 7.48) to (7.92, 3.96), relative to the
        // box, with a stroke 1.43 wide.
        QPainterPath circle;
        circle.addEllipse(box);
        QPainterPath check;
        const qreal s = box.width();
        check.moveTo(box.left() + 0.28 * s, box.top() + 0.52 * s);
        check.lineTo(box.left() + 0.44 * s, box.top() + 0.68 * s);
        check.lineTo(box.left() + 0.72 * s, box.top() + 0.36 * s);
        QPainterPathStroker stroker;
        stroker.setWidth(0.13 * s);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // createStroke() turns the open line into an area, which can be subtracted; the badge's
        // background then shows through the hole.
        return circle.subtracted(stroker.createStroke(check));
    }
} // namespace

SettingsDefaultClientBadge::SettingsDefaultClientBadge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(localizedText(QStringLiteral("Default torrent client")));
}

QString SettingsDefaultClientBadge::text() const
{
    return localizedText(QStringLiteral("Default"));
}

QSize SettingsDefaultClientBadge::sizeHint() const
{
    // Rounded up so that a fraction of a pixel is not lost: a label 45.2 wide counts as 46, giving
    // 10 + 11 + 5 + 46 + 10 = 82.
    const int label = int(std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(text())));
    return { kBadgePadding + kSymbolSize + kBadgeSpacing + label + kBadgePadding, badgeHeight };
}

QSize SettingsDefaultClientBadge::minimumSizeHint() const
{
    return sizeHint();
}

void SettingsDefaultClientBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole outline inside
    // the widget and on full pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, kBadgeRadius, kBadgeRadius);
    painter.fillPath(shape, assetColor(ColorResource::Primary50));
    painter.setPen(QPen(settingsColor(ColorResource::Primary400, 0.18), 1));
    painter.drawPath(shape);

    const QColor ink = assetColor(ColorResource::Primary400);
    const QRectF symbol(kBadgePadding, (badgeHeight - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize);
    painter.fillPath(checkmarkCircle(symbol), ink);
    painter.setFont(badgeFont());
    painter.setPen(ink);
    // The symbol ends at 10 + 11 = 21, so the label starts at 26. In a badge 82 wide it gets 82 -
    // 26 - 10 + 1 = 47, one pixel more than its rounded-up width.
    const qreal labelLeft = symbol.right() + kBadgeSpacing;
    painter.drawText(QRectF(labelLeft, 0, width() - labelLeft - kBadgePadding + 1, badgeHeight),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void SettingsDefaultClientBadge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(localizedText(QStringLiteral("Default torrent client")));
        updateGeometry();
        update();
    }
}

SettingsDefaultTorrentClientRow::SettingsDefaultTorrentClientRow(const QString& title, QWidget* parent)
    : QWidget(parent)
    , title_(new SettingsRowTitle(title, this))
    , badge_(new SettingsDefaultClientBadge(this))
    , button_(new SettingsFilledButton(
          localizedText(QStringLiteral("Make default")), { ColorResource::Primary400, ColorResource::White100 }, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The title has the only stretch, so it takes the spare width and pushes the badge or button
    // to the end.
    layout->addWidget(title_, 1, Qt::AlignVCenter);
    // The flexible space before the badge or button, at least 12 (with the row's spacing on both sides;
    // a layout puts its spacing only once between two widgets).
    layout->addSpacing(spacing + 12);
    layout->addWidget(badge_, 0, Qt::AlignVCenter);
    layout->addWidget(button_, 0, Qt::AlignVCenter);
    setMinimumHeight(minimumRowHeight);
    // Matches the initial isDefault_ of false: the button shows until setDefault(true).
    badge_->hide();
    connect(button_, &QAbstractButton::clicked, this, &SettingsDefaultTorrentClientRow::makeDefaultRequested);
}

QString SettingsDefaultTorrentClientRow::title() const
{
    return title_->text();
}

void SettingsDefaultTorrentClientRow::setTitle(const QString& title)
{
    title_->setText(title);
}

void SettingsDefaultTorrentClientRow::setDefault(bool isDefault)
{
    // Both widgets are set from the one value on each call, so they are never shown together and
    // repeating a value is harmless.
    isDefault_ = isDefault;
    badge_->setVisible(isDefault);
    button_->setVisible(!isDefault);
}

void SettingsDefaultTorrentClientRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the button's text is renewed here: the badge handles the event itself, and the title
    // arrives already localized, so the caller renews it through setTitle().
    if (event->type() == QEvent::LanguageChange)
        button_->setText(localizedText(QStringLiteral("Make default")));
}

} // namespace vx
