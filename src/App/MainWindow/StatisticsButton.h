#pragma once

#include "Features/Torrents/Model/TorrentTransferTotals.h"

#include <QWidget>

class QPropertyAnimation;
class QVariantAnimation;

namespace vx {

// The floating button at the bottom-right corner of the task area: the
// statistics icon and, while anything is transferred, the total download and
// upload rates (two speed labels of 94 px that slide in and out over 0.25 s),
// on a rounded Gray-30 face with a soft shadow. A click asks for the statistics menu.
// Painted, never takes keyboard focus.
class StatisticsButton final : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsButton(QWidget* parent = nullptr);

    // The engine's totals now. A speed is the formatted rate, empty for 0 or
    // less; while something moves an empty speed shows "0.0 KB/s", and "–"
    // while nothing does.
    void setTotals(const TorrentTransferTotals& totals);
    const QString& downloadSpeed() const { return downloadSpeed_; }
    const QString& uploadSpeed() const { return uploadSpeed_; }
    // Either total rate is above 0. A task that runs without moving a byte (a
    // download with no peers, an idle seed) leaves the icon alone.
    bool isActive() const { return isActive_; }
    // The rates as one text, also the accessible description:
    // "↓ <download>   ↑ <upload>".
    QString text() const;

    // With reduced motion the speed labels appear and go at once.
    void setReduceMotion(bool reduceMotion);
    // How far the speed labels are in: 0 (icon only) to 1.
    qreal labelsProgress() const { return labelsProgress_; }
    static constexpr int speedLabelWidth = 94;

    // Keeps the button 16 px from the area's right edge and 30 px above its
    // bottom, plus `bottomInset` (the disk-space banner's height while it shows).
    // A change of the inset glides there in 340 ms; other changes jump.
    void placeInArea(const QRect& area, int bottomInset, bool animated);

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString downloadSpeed_;
    QString uploadSpeed_;
    bool isActive_ = false;
    void setLabelsProgress(qreal progress);
    void resizeKeepingRightEdge();
    void followWithShadow();

    QPropertyAnimation* move_ = nullptr;
    QVariantAnimation* slide_ = nullptr;
    qreal labelsProgress_ = 0;
    bool reduceMotion_ = false;
    QWidget* shadow_ = nullptr; // a sibling just below, where the shadow falls
};

} // namespace vx
