/*
 * Holds the current toast and takes it away after its duration. show() replaces the toast, signals
 * the change and hands a hide callback to the scheduler; dismiss() does the removal early. The
 * flag hidePending_ tells whether that callback may still act, and is cleared before the scheduler
 * is told to cancel.
 */
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace vx {

namespace {
    class TimerHideScheduler : public ToastHideScheduling {
    public:
        TimerHideScheduler()
        {
            timer_.setSingleShot(true);
            QObject::connect(&timer_, &QTimer::timeout, [this] {
                // Moved out before the call, because the callback may schedule again, and that
                // would replace fire_ while it was running.
                auto fire = std::move(fire_);
                fire_ = nullptr;
                if (fire)
                    fire();
            });
        }
        void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override
        {
            fire_ = std::move(fire);
            timer_.start(delay);
        }
        void cancel() override
        {
            timer_.stop();
            fire_ = nullptr;
        }

    private:
        QTimer timer_;
        std::function<void()> fire_;
    };
} // namespace

ToastPresenter::ToastPresenter(QObject* parent)
    : ToastPresenter(std::make_unique<TimerHideScheduler>(), parent)
{
}

ToastPresenter::ToastPresenter(std::unique_ptr<ToastHideScheduling> scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(std::move(scheduler))
{
}

ToastPresenter::~ToastPresenter() = default;

// Rounds to the nearest millisecond, so 1.5 seconds gives 1500.
std::chrono::milliseconds ToastPresenter::hideDelay(double durationSeconds)
{
    if (!std::isfinite(durationSeconds) || durationSeconds <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::llround(durationSeconds * 1000.0));
}

void ToastPresenter::show(const ToastConfiguration& configuration)
{
    cancelPendingHide();
    currentToast_ = configuration;
    Q_EMIT currentToastChanged();

    hidePending_ = true;
    scheduler_->schedule(hideDelay(configuration.duration), [self = QPointer(this)] {
        // Covers a presenter destroyed in the meantime and a cancelled hide that a scheduler
        // delivers anyway.
        if (!self || !self->hidePending_)
            return;
        // Cleared before the signal, so listeners see no pending hide along with the empty toast.
        self->hidePending_ = false;
        self->currentToast_.reset();
        Q_EMIT self->currentToastChanged();
    });
}

void ToastPresenter::dismiss()
{
    cancelPendingHide();
    // Without a toast there is no change to signal.
    if (!currentToast_)
        return;
    currentToast_.reset();
    Q_EMIT currentToastChanged();
}

void ToastPresenter::cancelPendingHide()
{
    if (!hidePending_)
        return;
    hidePending_ = false;
    scheduler_->cancel();
}

} // namespace vx
