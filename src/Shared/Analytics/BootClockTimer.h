#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

namespace vx {

// A single-shot timer on CLOCK_BOOTTIME, which keeps counting while the
// computer is suspended (QTimer's monotonic clock stops). A day-long wait that
// spans a night of suspend therefore still ends one real day later.
// Lives on the thread that created it and needs its event loop.
class BootClockTimer final : public QObject {
    Q_OBJECT
public:
    explicit BootClockTimer(QObject* parent = nullptr);
    ~BootClockTimer() override;

    // (Re)arms the timer; a duration of zero or less fires on the next loop turn.
    void start(std::chrono::milliseconds duration);
    void stop();
    bool isActive() const { return active_; }

Q_SIGNALS:
    void timeout();

private:
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false;
    quint64 generation_ = 0; // invalidates a pending zero-length shot when re-armed
};

} // namespace vx
