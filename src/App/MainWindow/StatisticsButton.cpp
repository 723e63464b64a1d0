#include "App/MainWindow/StatisticsButton.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace vx {

namespace {
    constexpr int kTrailingPadding = 16;
    constexpr int kBottomPadding = 30;
    constexpr int kHorizontalMargin = 12;
    constexpr int kHeight = 28;
    const QString kDownArrow = QStringLiteral("\u2193 ");
    const QString kUpArrow = QStringLiteral("\u2191 ");

    QString shownSpeed(const QString& speed, bool active)
    {
        if (!active)
            return QStringLiteral("\u2013");
        return speed.isEmpty() ? QStringLiteral("0.0 KB/s") : speed;
    }
} // namespace

StatisticsButton::StatisticsButton(QWidget* parent)
    : QWidget(parent)
    , move_(new QPropertyAnimation(this, "pos", this))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(localizedText(QStringLiteral("Statistics")));
    setAccessibleName(localizedText(QStringLiteral("Statistics")));
    move_->setDuration(340);
    move_->setEasingCurve(QEasingCurve::OutCubic);
    resize(sizeHint());
}

QString StatisticsButton::text() const
{
    return kDownArrow + shownSpeed(downloadSpeed_, isActive_) + QStringLiteral("   ") + kUpArrow
        + shownSpeed(uploadSpeed_, isActive_);
}

void StatisticsButton::setTotals(const TorrentTransferTotals& totals)
{
    const QString download = formatTransferRate(totals.downloadRate).value_or(QString());
    const QString upload = formatTransferRate(totals.uploadRate).value_or(QString());
    const bool active = totals.hasActiveTask;
    if (download == downloadSpeed_ && upload == uploadSpeed_ && active == isActive_)
        return;
    downloadSpeed_ = download;
    uploadSpeed_ = upload;
    isActive_ = active;
    const QRect before = geometry();
    resize(sizeHint());
    // Grow leftwards: the right edge stays in the corner.
    move(before.right() - width() + 1, before.top());
    update();
}

QSize StatisticsButton::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text()) + 2 * kHorizontalMargin, kHeight };
}

void StatisticsButton::placeInArea(const QRect& area, int bottomInset, bool animated)
{
    const QSize size = sizeHint();
    resize(size);
    const QPoint target(area.right() + 1 - kTrailingPadding - size.width(),
        area.bottom() + 1 - kBottomPadding - bottomInset - size.height());
    move_->stop();
    if (!animated || pos() == target) {
        move(target);
        return;
    }
    move_->setStartValue(pos());
    move_->setEndValue(target);
    move_->start();
}

void StatisticsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlpha(230);
    painter.fillPath(capsule, fill);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(capsule);
    painter.setPen(palette().color(isActive_ ? QPalette::WindowText : QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void StatisticsButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace vx
