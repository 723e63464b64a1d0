#pragma once

#include "Features/Torrents/Model/TorrentTransferTotals.h"

#include <QWidget>

class QPropertyAnimation;

namespace vx {

// The floating label at the bottom-right corner of the task area with the
// total download and upload rates; a click asks for the statistics menu.
// Plain painted, never takes keyboard focus.
class StatisticsButton final : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsButton(QWidget* parent = nullptr);

    // The engine's totals now. A speed is the formatted rate, empty for 0 or
    // less; while a task runs an empty speed shows "0.0 KB/s", and "–" only
    // while none does, so a rate touching 0 does not flip the text.
    void setTotals(const TorrentTransferTotals& totals);
    const QString& downloadSpeed() const { return downloadSpeed_; }
    const QString& uploadSpeed() const { return uploadSpeed_; }
    // Some task runs (downloading or seeding).
    bool isActive() const { return isActive_; }
    // The text shown: "↓ <download>   ↑ <upload>".
    QString text() const;

    // Keeps the button 16 px from the area's right edge and 30 px above its
    // bottom, plus `bottomInset` (the disk-space banner's height while it shows).
    // A change of the inset glides there in 340 ms; other changes jump.
    void placeInArea(const QRect& area, int bottomInset, bool animated);

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString downloadSpeed_;
    QString uploadSpeed_;
    bool isActive_ = false;
    QPropertyAnimation* move_ = nullptr;
};

} // namespace vx
