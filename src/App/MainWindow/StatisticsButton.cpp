/*
 * Paints the floating statistics button and keeps its size, place and shadow in step. New totals
 * become two speed texts and an active flag, and a change of the flag runs the slide between 0 and
 * 1. Each slide step sets the progress, from which the size is derived, so the face widens
 * leftwards and repaints. The shadow is a separate sibling widget that the move, resize, show,
 * hide and stacking events keep aligned with the button. Placement in the task area has its own
 * animation on the position.
 */
#include "App/MainWindow/StatisticsButton.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <algorithm>

namespace vx {

namespace {
    constexpr int kTrailingPadding = 16;
    constexpr int kBottomPadding = 30;
    // The face: a row inset 8 px sideways and 4 px above and below, 8 px
    // between the icon and each speed label, at least 40 × 40.
    constexpr int kRowInsetX = 8;
    constexpr int kRowInsetY = 4;
    constexpr int kRowSpacing = 8;
    constexpr int kMinimumSide = 40;
    constexpr int kIconSize = 16;
    constexpr qreal kCornerRadius = 14;
    // A speed label: a 14 px icon, 4 px, the speed in 11 px medium.
    constexpr int kSpeedIconSize = 14;
    constexpr int kSpeedSpacing = 4;
    constexpr int kSlideMilliseconds = 250;
    // The shadow: Primary-700 at 8 %, radius 20, 8 px down.
    constexpr qreal kShadowOpacity = 0.08;
    constexpr qreal kShadowRadius = 20;
    constexpr QPointF kShadowOffset { 0, 8 };
    // The shadow widget's room around the face: the radius on each side, plus the 8 px drop at the
    // bottom, 20 + 8 = 28.
    constexpr QMargins kShadowMargins { 20, 20, 20, 28 };

    const QString kDownArrow = QStringLiteral("\u2193 ");
    const QString kUpArrow = QStringLiteral("\u2191 ");

    QString shownSpeed(const QString& speed, bool active)
    {
        if (!active)
            return QStringLiteral("\u2013");
        return speed.isEmpty() ? QStringLiteral("0.0 KB/s") : speed;
    }

    // Built anew on each call, so measuring and painting both follow the current application font.
    QFont speedFont()
    {
        QFont font = QApplication::font();
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        return font;
    }

    // The icon row needs only 8 + 16 + 8 = 32 px, so the minimum side of 40 decides.
    int collapsedWidth()
    {
        return std::max(kMinimumSide, kRowInsetX + kIconSize + kRowInsetX);
    }

    // 8 + 16 + 2 × (8 + 94) + 8 = 236 px, the width at progress 1.
    int expandedWidth()
    {
        return kRowInsetX + kIconSize + 2 * (kRowSpacing + StatisticsButton::speedLabelWidth) + kRowInsetX;
    }

    // Stays at 40 px until the font is taller than 32 px, then grows with it.
    int faceHeight()
    {
        const int content = std::max({ kIconSize, kSpeedIconSize, QFontMetrics(speedFont()).height() });
        return std::max(kMinimumSide, content + 2 * kRowInsetY);
    }

    // One speed label, centred in its 94 px: the icon and the speed.
    void drawSpeedLabel(QPainter& painter, const QRectF& box, const QString& icon, const QString& speed, qreal ratio)
    {
        const QColor ink = assetColor(ColorResource::Gray90);
        const QFontMetrics metrics(speedFont());
        // The text gets 94 - 14 - 4 = 76 px; a longer speed is elided instead of running into the
        // next label.
        const int room = int(box.width()) - kSpeedIconSize - kSpeedSpacing;
        const QString text = metrics.elidedText(speed, Qt::ElideRight, std::max(room, 0));
        const qreal contentWidth = kSpeedIconSize + kSpeedSpacing + metrics.horizontalAdvance(text);
        // Icon and text are centred as one block: a 50 px text makes 68 px of content, which
        // starts 13 px into the 94 px box.
        qreal x = box.left() + (box.width() - contentWidth) / 2;
        const QPixmap pixmap = ImageResource::render(icon, QSize(kSpeedIconSize, kSpeedIconSize), ink, ratio);
        painter.drawPixmap(QPointF(x, box.center().y() - kSpeedIconSize / 2.0), pixmap);
        x += kSpeedIconSize + kSpeedSpacing;
        painter.setFont(speedFont());
        painter.setPen(ink);
        // drawText takes the baseline, so it is shifted to centre the glyphs: ascent 10 and
        // descent 3 put it 3.5 px below the middle.
        painter.drawText(QPointF(x, box.center().y() + (metrics.ascent() - metrics.descent()) / 2.0), text);
    }

    // Where the button's shadow falls: a sibling stacked just below it, so the
    // shadow lies over the task list without widening the button itself.
    class StatisticsButtonShadow final : public QWidget {
    public:
        StatisticsButtonShadow(QWidget* parent, const StatisticsButton* button)
            : QWidget(parent)
            , button_(button)
        {
            // The shadow reaches past the button, and clicks there must still arrive at the
            // widgets underneath.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setFocusPolicy(Qt::NoFocus);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // The parent owns this widget and it is deleted later than the button, so a paint can
            // still come after the button is gone.
            if (!button_)
                return;
            QPainter painter(this);
            QColor color = assetColor(ColorResource::Primary700);
            color.setAlphaF(float(kShadowOpacity));
            // The face sits inside by the same margins that followWithShadow() adds around the
            // button; the two must match or the shadow shifts.
            const QRectF face(QPointF(kShadowMargins.left(), kShadowMargins.top()), QSizeF(button_->size()));
            drawSoftShadow(painter, face, kCornerRadius, color, kShadowRadius, kShadowOffset);
        }

    private:
        QPointer<const StatisticsButton> button_;
    };
} // namespace

StatisticsButton::StatisticsButton(QWidget* parent)
    : QWidget(parent)
    , move_(new QPropertyAnimation(this, "pos", this))
    , slide_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(localizedText(QStringLiteral("Statistics")));
    setAccessibleName(localizedText(QStringLiteral("Statistics")));
    setAccessibleDescription(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    move_->setDuration(340);
    move_->setEasingCurve(QEasingCurve::OutCubic);
    slide_->setDuration(kSlideMilliseconds);
    slide_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(slide_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setLabelsProgress(value.toReal()); });
    // The shadow has to be a sibling, so a button created without a parent has none, and each use
    // of shadow_ checks for null.
    if (parent) {
        shadow_ = new StatisticsButtonShadow(parent, this);
        shadow_->hide();
        connect(this, &QObject::destroyed, shadow_, &QObject::deleteLater);
    }
    resize(sizeHint());
}

QString StatisticsButton::text() const
{
    return kDownArrow + shownSpeed(downloadSpeed_, isActive_) + QStringLiteral("   ") + kUpArrow
        + shownSpeed(uploadSpeed_, isActive_);
}

// Stopping a slide leaves the labels halfway, so the end state is set by hand. The position glide
// is not affected; placeInArea() is told separately whether to animate.
void StatisticsButton::setReduceMotion(bool reduceMotion)
{
    reduceMotion_ = reduceMotion;
    if (reduceMotion_ && slide_->state() == QAbstractAnimation::Running) {
        slide_->stop();
        setLabelsProgress(isActive_ ? 1 : 0);
    }
}

void StatisticsButton::setTotals(const TorrentTransferTotals& totals)
{
    const QString download = formatTransferRate(totals.downloadRate).value_or(QString());
    const QString upload = formatTransferRate(totals.uploadRate).value_or(QString());
    const bool active = totals.downloadRate > 0 || totals.uploadRate > 0;
    // Compares the formatted texts, not the rates, so a change too small to show causes no
    // repaint. The flag is compared as well because it comes from the raw rates.
    if (download == downloadSpeed_ && upload == uploadSpeed_ && active == isActive_)
        return;
    const bool activeChanged = active != isActive_;
    downloadSpeed_ = download;
    uploadSpeed_ = upload;
    isActive_ = active;
    // text() reads the three fields, so they must be stored before this.
    setAccessibleDescription(text());
    if (activeChanged) {
        const qreal target = isActive_ ? 1 : 0;
        slide_->stop();
        // Without a window to watch there is nothing to slide.
        if (reduceMotion_ || !isVisible()) {
            setLabelsProgress(target);
        } else {
            // Starts where the labels are now: if transfers stop when the slide has reached 0.4,
            // it runs from 0.4 back to 0 without a jump.
            slide_->setStartValue(labelsProgress_);
            slide_->setEndValue(target);
            slide_->start();
        }
    }
    update();
}

// The repaint is asked for even when the rounded width stays the same, because the labels' opacity
// and position follow the progress too.
void StatisticsButton::setLabelsProgress(qreal progress)
{
    labelsProgress_ = progress;
    resizeKeepingRightEdge();
    update();
}

void StatisticsButton::resizeKeepingRightEdge()
{
    // QRect::right() is left + width - 1, hence the + 1 in the move: a 40 px button at x 500 has
    // right 539, and at 236 px it moves to 304, so both end at 540.
    const QRect before = geometry();
    const QSize size = sizeHint();
    if (size == before.size())
        return;
    resize(size);
    // Grow leftwards: the right edge stays in the corner.
    move(before.right() - width() + 1, before.top());
}

QSize StatisticsButton::sizeHint() const
{
    // Interpolates between 40 and 236 px: progress 0.5 gives 40 + 98 = 138. Resizing and placing
    // both take the size from here.
    const int width = collapsedWidth() + qRound((expandedWidth() - collapsedWidth()) * labelsProgress_);
    return { width, faceHeight() };
}

void StatisticsButton::placeInArea(const QRect& area, int bottomInset, bool animated)
{
    const QSize size = sizeHint();
    resize(size);
    // The target depends on the current width, so the right edge lands in the same place at any
    // progress. In a 1000 × 800 area at the origin with no inset, a 40 × 40 button goes to (944,
    // 730).
    const QPoint target(area.right() + 1 - kTrailingPadding - size.width(),
        area.bottom() + 1 - kBottomPadding - bottomInset - size.height());
    // An earlier glide would otherwise go on pulling the button towards its old target.
    move_->stop();
    if (!animated || pos() == target) {
        move(target);
        return;
    }
    move_->setStartValue(pos());
    move_->setEndValue(target);
    move_->start();
}

void StatisticsButton::followWithShadow()
{
    if (!shadow_)
        return;
    // Both widgets share a parent, so the button's geometry can be used as it is.
    shadow_->setGeometry(geometry().marginsAdded(kShadowMargins));
    shadow_->stackUnder(this);
    shadow_->update();
}

bool StatisticsButton::event(QEvent* event)
{
    // Raising the button alone would leave other siblings between it and its shadow.
    if (event->type() == QEvent::ZOrderChange && shadow_)
        shadow_->stackUnder(this);
    // stackUnder() works only between siblings, so the shadow moves to the new parent too.
    // setParent() hides it; showEvent() brings it back.
    if (event->type() == QEvent::ParentChange && shadow_)
        shadow_->setParent(parentWidget());
    if (event->type() == QEvent::LanguageChange) {
        setToolTip(localizedText(QStringLiteral("Statistics")));
        setAccessibleName(localizedText(QStringLiteral("Statistics")));
    }
    // The base class dispatches to moveEvent(), paintEvent() and the other handlers, so each event
    // must still reach it.
    return QWidget::event(event);
}

void StatisticsButton::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    followWithShadow();
}

void StatisticsButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followWithShadow();
}

void StatisticsButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shadow_) {
        // Aligned before it is shown, so the shadow does not appear at an old place.
        followWithShadow();
        shadow_->show();
    }
}

// Hiding a widget does not hide its siblings, so the shadow has to be hidden here.
void StatisticsButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (shadow_)
        shadow_->hide();
}

void StatisticsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(face, kCornerRadius, kCornerRadius);
    // Gray-30, under White-50 at half opacity.
    painter.fillPath(shape, assetColor(ColorResource::Gray30));
    QColor veil = assetColor(ColorResource::White50);
    veil.setAlphaF(veil.alphaF() * 0.5f);
    painter.fillPath(shape, veil);

    const qreal ratio = devicePixelRatioF();
    const QColor ink = assetColor(ColorResource::Gray90);
    // The row stays centred as it widens; the labels come in from behind the
    // right edge and are cut by the face while they slide.
    const qreal contentWidth = kIconSize + labelsProgress_ * 2 * (kRowSpacing + speedLabelWidth);
    // The icon drifts from 12 px to 8 px as the face opens: at progress 0 it is 20 - 16 / 2 = 12,
    // at 0.5 it is 69 - 118 / 2 = 10, at 1 it is 118 - 220 / 2 = 8.
    const qreal left = face.center().x() - contentWidth / 2;
    const QPixmap icon
        = ImageResource::render(QStringLiteral("statistics_icon"), QSize(kIconSize, kIconSize), ink, ratio);
    painter.drawPixmap(QPointF(left, face.center().y() - kIconSize / 2.0), icon);
    if (labelsProgress_ <= 0)
        return;
    // Set after the icon is drawn, so the clip and the fading apply to the labels alone.
    painter.setClipPath(shape);
    painter.setOpacity(labelsProgress_);
    const qreal labelTop = face.top() + kRowInsetY;
    const qreal labelHeight = face.height() - 2 * kRowInsetY;
    QRectF download(left + kIconSize + kRowSpacing, labelTop, speedLabelWidth, labelHeight);
    QRectF upload = download.translated(speedLabelWidth + kRowSpacing, 0);
    // Passes true even when nothing is active, so labels on their way out read "0.0 KB/s" and do
    // not flip to a dash.
    drawSpeedLabel(painter, download, QStringLiteral("download_icon"), shownSpeed(downloadSpeed_, true), ratio);
    drawSpeedLabel(painter, upload, QStringLiteral("upload_icon"), shownSpeed(uploadSpeed_, true), ratio);
}

// Counts as a click only if the left button is released inside the rectangle; dragging off the
// button cancels it.
void StatisticsButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace vx
