#pragma once

#include <QObject>

#include <optional>

namespace vx {

// The task column's width as the toolbar sees it. Layout reports widths many
// times per frame while the window is resized; they are coalesced into at
// most one published change per turn of the event loop, and only whole-pixel
// changes are published, so the toolbar is not laid out again on every pass.
// Main thread only.
class DeferredToolbarWidth final : public QObject {
    Q_OBJECT
public:
    explicit DeferredToolbarWidth(QObject* parent = nullptr);

    // The last published width; 0 until one was measured.
    double value() const { return value_; }
    const std::optional<double>& pendingWidth() const { return pendingWidth_; }
    bool isScheduled() const { return isScheduled_; }

    // Widths that are not finite and positive (0 while hidden, NaN) are ignored.
    void update(double width);

Q_SIGNALS:
    void valueChanged(double value);

private:
    void apply();

    double value_ = 0;
    std::optional<double> pendingWidth_;
    bool isScheduled_ = false;
};

} // namespace vx
