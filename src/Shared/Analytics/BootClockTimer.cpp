#include "Shared/Analytics/BootClockTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vx {

BootClockTimer::BootClockTimer(QObject* parent)
    : QObject(parent)
{
    fd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &BootClockTimer::onReadable);
    }
}

BootClockTimer::~BootClockTimer()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void BootClockTimer::start(std::chrono::milliseconds duration)
{
    active_ = true;
    const quint64 generation = ++generation_;
    if (fd_ < 0 || duration.count() <= 0) {
        // Without a timerfd (never on supported kernels) a due timer still fires.
        itimerspec disarm {};
        if (fd_ >= 0)
            ::timerfd_settime(fd_, 0, &disarm, nullptr);
        QTimer::singleShot(duration.count() > 0 ? duration : std::chrono::milliseconds(0), this, [this, generation] {
            if (active_ && generation == generation_) {
                active_ = false;
                Q_EMIT timeout();
            }
        });
        return;
    }
    itimerspec spec {};
    spec.it_value.tv_sec = static_cast<time_t>(duration.count() / 1000);
    spec.it_value.tv_nsec = static_cast<long>((duration.count() % 1000) * 1'000'000);
    ::timerfd_settime(fd_, 0, &spec, nullptr);
}

void BootClockTimer::stop()
{
    active_ = false;
    ++generation_;
    if (fd_ >= 0) {
        itimerspec disarm {};
        ::timerfd_settime(fd_, 0, &disarm, nullptr);
    }
}

void BootClockTimer::onReadable()
{
    std::uint64_t expirations = 0;
    const ssize_t read = ::read(fd_, &expirations, sizeof expirations);
    if (read != static_cast<ssize_t>(sizeof expirations) || expirations == 0 || !active_)
        return;
    active_ = false;
    Q_EMIT timeout();
}

} // namespace vx
