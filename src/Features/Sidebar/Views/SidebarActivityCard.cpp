/*
 * Lays out and paints a fixed-height card by hand, with no Qt layout. The constructor makes the
 * child widgets, then retitle() sets button texts and colours, and layoutContent() sets positions
 * and the elided label texts. Later a new locale, palette or style runs retitle() again, while a
 * new size or layout direction runs layoutContent(). paintEvent() draws the background and the
 * primary button's shadow beneath the children, reading the button geometry that layoutContent()
 * left.
 */
#include "Features/Sidebar/Views/SidebarActivityCard.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace vx {

namespace {

    constexpr qreal kCornerRadius = 12.0;
    constexpr int kPaddingVertical = 12;
    constexpr int kPaddingHorizontal = 16;
    constexpr int kSpacing = 10;
    // With a secondary button the vertical sizes fill the card exactly: 12 + 40 + 10 + 30 + 10 +
    // 24 + 10 + 20 + 12 = 168, which is cardHeight. Changing one of them means changing another,
    // or cardHeight.
    constexpr int kTitleHeight = 40;
    constexpr int kSummaryHeight = 30;
    constexpr int kPrimaryHeight = 24;
    constexpr int kSecondaryHeight = 20;
    constexpr int kClose = 18;
    constexpr int kCloseInset = 8;

    QFont systemFont(int pixelSize, QFont::Weight weight)
    {
        QFont font;
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }

    QString css(const QColor& color)
    {
        return color.name(QColor::HexArgb);
    }

} // namespace

SidebarActivityCard::SidebarActivityCard(SidebarActivityConfiguration configuration, AppLocale locale,
    std::function<void()> onPrimaryAction, std::function<void()> onSecondaryAction, std::function<void()> onDismiss,
    QWidget* parent)
    : QWidget(parent)
    , configuration_(std::move(configuration))
    , locale_(std::move(locale))
    , onPrimaryAction_(std::move(onPrimaryAction))
    , onSecondaryAction_(std::move(onSecondaryAction))
    , onDismiss_(std::move(onDismiss))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(cardHeight);

    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("sidebarActivityTitle"));
    // Without this QLabel guesses the format and would render a title that looks like HTML as rich
    // text.
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    titleLabel_->setFont(systemFont(15, QFont::DemiBold));
    // The full title, since the visible text may be cut by elidedLines().
    titleLabel_->setAccessibleName(configuration_.title);

    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("sidebarActivitySummary"));
    summaryLabel_->setTextFormat(Qt::PlainText);
    summaryLabel_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    summaryLabel_->setFont(systemFont(12, QFont::Normal));
    summaryLabel_->setAccessibleName(configuration_.summary);

    primaryButton_ = new QPushButton(this);
    primaryButton_->setObjectName(QStringLiteral("sidebarActivityPrimaryButton"));
    primaryButton_->setFocusPolicy(Qt::NoFocus);
    primaryButton_->setFlat(true);
    primaryButton_->setFont(systemFont(12, QFont::Medium));
    connect(primaryButton_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a missing callback makes the press do
        // nothing.
        if (onPrimaryAction_)
            onPrimaryAction_();
    });

    // Without a secondary action the pointer stays null, and retitle() and layoutContent() test
    // it.
    if (configuration_.secondaryAction) {
        secondaryButton_ = new QPushButton(this);
        secondaryButton_->setObjectName(QStringLiteral("sidebarActivitySecondaryButton"));
        secondaryButton_->setFocusPolicy(Qt::NoFocus);
        secondaryButton_->setFlat(true);
        secondaryButton_->setFont(systemFont(12, QFont::Medium));
        connect(secondaryButton_, &QPushButton::clicked, this, [this] {
            if (onSecondaryAction_)
                onSecondaryAction_();
        });
    }

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("sidebarActivityCloseButton"));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setAutoRaise(true);
    closeButton_->setFixedSize(kClose, kClose);
    closeButton_->setIconSize(QSize(kClose, kClose));
    closeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        if (onDismiss_)
            onDismiss_();
    });

    retitle();
    layoutContent();
}

SidebarActivityCard::~SidebarActivityCard() = default;

void SidebarActivityCard::setLocale(const AppLocale& locale)
{
    if (locale == locale_)
        return;
    locale_ = locale;
    retitle();
}

int SidebarActivityCard::contentWidth(int cardWidth)
{
    // Clamped, since the card may be narrower than its padding: 248 gives 216, 20 gives 0.
    return std::max(0, cardWidth - 2 * kPaddingHorizontal);
}

int SidebarActivityCard::titleWidth(int cardWidth)
{
    // Ends the title where the close button begins: at width 248 it spans 16 to 222, and the
    // button starts at 248 - 8 - 18 = 222.
    return std::max(0, contentWidth(cardWidth) - 10);
}

QString SidebarActivityCard::elidedLines(const QString& text, const QFont& font, int width, int maximumLines)
{
    if (width <= 0 || maximumLines <= 0 || text.isEmpty())
        return {};
    QString flat = text;
    // A line break kept in the text would reach the label and add a line beyond `maximumLines`.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int index = 0; index < maximumLines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = index == maximumLines - 1;
        const int end = line.textStart() + line.textLength();
        // Text remains past the last allowed line. With two lines and 60 characters, of which the
        // second line holds 20 to 37, elidedText() gets 20 to 59 and shortens that to `width`. A
        // text that ends exactly here is added whole below.
        if (last && end < flat.size()) {
            // The rest of the text goes on the last line and is cut there.
            const QFontMetrics metrics(font);
            lines << metrics.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // Wrapping leaves the space at the break with the line before it; trimmed() drops it.
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QSize SidebarActivityCard::sizeHint() const
{
    return QSize(248, cardHeight);
}

QSize SidebarActivityCard::minimumSizeHint() const
{
    return QSize(0, cardHeight);
}

void SidebarActivityCard::retitle()
{
    primaryButton_->setText(defaultTitle(configuration_.primaryAction, locale_));
    if (secondaryButton_ && configuration_.secondaryAction)
        secondaryButton_->setText(defaultTitle(*configuration_.secondaryAction, locale_));
    // The close button shows only an icon, so this text is also its name for screen readers.
    const QString cancel = localizedText(QStringLiteral("Cancel"), locale_);
    closeButton_->setToolTip(cancel);
    closeButton_->setAccessibleName(cancel);
    closeButton_->setIcon(QIcon(ImageResource::render(
        QStringLiteral("sidebar_activity_close"), QSize(kClose, kClose), std::nullopt, devicePixelRatioF())));

    titleLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(css(assetColor(ColorResource::Gray90))));
    summaryLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(css(assetColor(ColorResource::Gray60))));
    primaryButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 0; }")
            .arg(css(assetColor(ColorResource::Primary400)), css(assetColor(ColorResource::White100))));
    if (secondaryButton_)
        secondaryButton_->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px; "
                           "padding: 0; }")
                .arg(css(assetColor(ColorResource::Primary400))));
}

void SidebarActivityCard::layoutContent()
{
    const int w = width();
    const int content = contentWidth(w);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrors by hand what a Qt layout would mirror itself. At width 248 the 206 px title starts
    // at 16 left to right and at 248 - 16 - 206 = 26 right to left, clear of the close button,
    // which then covers 8 to 26.
    const auto place = [&](QWidget* child, int y, int childWidth, int childHeight) {
        const int x = rtl ? w - kPaddingHorizontal - childWidth : kPaddingHorizontal;
        child->setGeometry(x, y, childWidth, childHeight);
    };
    int y = kPaddingVertical;
    place(titleLabel_, y, titleWidth(w), kTitleHeight);
    // Elided afresh from the configuration, not from the label, whose text may already be cut for
    // a narrower width.
    titleLabel_->setText(elidedLines(configuration_.title, titleLabel_->font(), titleWidth(w), 2));
    y += kTitleHeight + kSpacing;
    place(summaryLabel_, y, content, kSummaryHeight);
    summaryLabel_->setText(elidedLines(configuration_.summary, summaryLabel_->font(), content, 2));
    y += kSummaryHeight + kSpacing;
    // Without a secondary button the primary one drops to the bottom padding: y is 12 + 40 + 10 +
    // 30 + 10 = 102 here and becomes 168 - 12 - 24 = 132.
    if (!secondaryButton_)
        y = std::max(y, cardHeight - kPaddingVertical - kPrimaryHeight); // the spacer
    place(primaryButton_, y, content, kPrimaryHeight);
    y += kPrimaryHeight + kSpacing;
    if (secondaryButton_)
        place(secondaryButton_, y, content, kSecondaryHeight);
    const int closeX = rtl ? kCloseInset : w - kCloseInset - kClose;
    closeButton_->move(closeX, kCloseInset);
    // The shadow follows the primary button, so the card itself must repaint after the button
    // moves.
    update();
}

void SidebarActivityCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(shape);

    // The background fills the card keeping its aspect ratio, cropped.
    QSvgRenderer renderer(ImageResource::resourcePath(QStringLiteral("sidebar_activity_background")));
    if (renderer.isValid()) {
        const QSizeF natural = renderer.viewBoxF().size();
        // The larger ratio covers both sides. A 100 × 100 picture on a 248 × 168 card scales by
        // 2.48 to 248 × 248 and is drawn from y = -40, so 40 px are cut above and below.
        const qreal scale = std::max(width() / natural.width(), height() / natural.height());
        const QSizeF drawn = natural * scale;
        renderer.render(
            &painter, QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn));
    }

    QColor shadow = assetColor(ColorResource::FixedPrimary800);
    shadow.setAlphaF(0.08);
    // Painted by the parent, hence under the button, which hides the middle of it.
    drawSoftShadow(painter, QRectF(primaryButton_->geometry()), 6.0, shadow, 20.0, QPointF(0, 8));
}

void SidebarActivityCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void SidebarActivityCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The named colours follow the appearance.
        if (!restyling_) {
            // retitle() sets style sheets, which can bring change events of their own; the flag
            // stops one that arrives meanwhile from starting it again.
            restyling_ = true;
            retitle();
            restyling_ = false;
        }
        update();
        break;
    case QEvent::LayoutDirectionChange:
        layoutContent();
        break;
    default:
        break;
    }
}

} // namespace vx
