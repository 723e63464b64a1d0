#pragma once

#include "Shared/UI/Toasts/ToastConfiguration.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// Runs the delayed hide of a toast. The default one uses a single-shot QTimer
// on the main thread; tests hand in a manual one to step time themselves.
class ToastHideScheduling {
public:
    virtual ~ToastHideScheduling() = default;
    // Runs `fire` once after `delay`, unless cancelled first. One pending delay per scheduler.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

// Shows one toast at a time: a new toast replaces the one on screen at once and
// stays for its own full duration, counted from its own show(). Main thread only.
class ToastPresenter : public QObject {
    Q_OBJECT
public:
    explicit ToastPresenter(QObject* parent = nullptr);
    ToastPresenter(std::unique_ptr<ToastHideScheduling> scheduler, QObject* parent = nullptr);
    ~ToastPresenter() override;

    void show(const ToastConfiguration& configuration);
    const std::optional<ToastConfiguration>& currentToast() const { return currentToast_; }
    bool hasPendingHide() const { return hidePending_; }
    // The window that shows the toasts went away: the toast stays as it is, its hide is dropped.
    void cancelPendingHide();
    // Takes the current toast away now, its pending hide with it.
    void dismiss();

    // Seconds to whole milliseconds; negative, infinite or NaN durations hide on the next turn.
    static std::chrono::milliseconds hideDelay(double durationSeconds);

Q_SIGNALS:
    void currentToastChanged();

private:
    std::unique_ptr<ToastHideScheduling> scheduler_;
    std::optional<ToastConfiguration> currentToast_;
    bool hidePending_ = false;
};

} // namespace vx
