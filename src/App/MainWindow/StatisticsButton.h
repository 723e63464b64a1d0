#pragma once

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

    // Totals in bytes per second; 0 or less shows an empty text.
    void setRates(qint64 downloadBytesPerSecond, qint64 uploadBytesPerSecond);
    const QString& downloadSpeed() const { return downloadSpeed_; }
    const QString& uploadSpeed() const { return uploadSpeed_; }
    // Something is moving in either direction.
    bool isActive() const { return isActive_; }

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
