#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QVariantAnimation;

namespace vx {

// The spinner shown while something loads ("loading-circle"): a painted arc
// that turns forever in a square of `size` logical pixels.
class VXLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VXLoadingIndicator(int size = 24, QWidget* parent = nullptr);

    // 0...1 through one turn; the animation drives it, tests and screenshots may set it.
    void setPhase(qreal phase);
    qreal phase() const { return phase_; }
    void setAnimated(bool animated);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    qreal phase_ = 0;
    bool animated_ = true;
    QVariantAnimation* animation_;
};

// The bars that mark media being played ("playing-bars"): four rounded bars in
// "Primary-400" rising and falling out of step, in a square of `size`.
class VXPlayingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VXPlayingIndicator(int size = 16, QWidget* parent = nullptr);

    void setPhase(qreal phase);
    qreal phase() const { return phase_; }
    void setAnimated(bool animated);
    // Heights of the four bars as fractions of the square at a phase.
    static std::array<qreal, 4> barHeights(qreal phase);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    qreal phase_ = 0;
    bool animated_ = true;
    QVariantAnimation* animation_;
};

} // namespace vx
