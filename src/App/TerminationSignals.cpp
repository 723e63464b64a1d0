/*
 * Turns termination signals into calls of a hook from the Qt event loop. The signal handler writes
 * the signal's number into a socket pair, a notifier watches the other end, and drain reads the
 * numbers and calls the hook. A signal handler receives no object, so the descriptors are
 * file-level state and one object at a time can own them.
 */
#include "App/TerminationSignals.h"

#include "Shared/Logging/LogManager.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {

namespace {

    constexpr std::array<int, 3> kSignals { SIGTERM, SIGINT, SIGHUP };

    // Written by the handlers, which may run on any thread at any moment.
    int writeEnd = -1;
    int readEnd = -1;
    std::array<struct sigaction, kSignals.size()> previousActions {};

    extern "C" void forwardSignal(int signal)
    {
        // write() may change errno, which the interrupted code might be about to read. Only
        // async-signal-safe calls are allowed here, which rules out logging and Qt.
        const int savedErrno = errno;
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pair drops the byte: a termination is pending anyway.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
        errno = savedErrno;
    }

    QString signalName(int signal)
    {
        switch (signal) {
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGINT:
            return QStringLiteral("SIGINT");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
        default:
            return QString::number(signal);
        }
    }

} // namespace

TerminationSignals::TerminationSignals(Hook requestTermination, QObject* parent)
    : QObject(parent)
    , requestTermination_(std::move(requestTermination))
{
    if (writeEnd >= 0) {
        LogManager::error(QStringLiteral("[App] Termination signals are already handled"), LogCategory::App);
        return;
    }
    int pair[2];
    // Non-blocking, so that a full pair never hangs the handler and an empty one ends the loop in
    // drain.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
        LogManager::error(
            QStringLiteral("[App] Termination signals not handled: ") + QString::fromLocal8Bit(std::strerror(errno)),
            LogCategory::App);
        return;
    }
    writeEnd = pair[0];
    readEnd = pair[1];
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action { };
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls that support it resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // A failure does not stop the loop; installed_ stays true only if all signals were taken.
        if (::sigaction(kSignals[i], &action, &previousActions[i]) != 0) {
            installed_ = false;
            LogManager::error(QStringLiteral("[App] Termination signal not handled signal=") + signalName(kSignals[i]),
                LogCategory::App);
        }
    }
}

TerminationSignals::~TerminationSignals()
{
    if (writeEnd < 0 || !notifier_)
        return;
    // Restored before the descriptors close, so that no new signal writes to a closed or reused
    // one.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previousActions[i], nullptr);
    delete notifier_;
    ::close(writeEnd);
    ::close(readEnd);
    writeEnd = -1;
    readEnd = -1;
}

void TerminationSignals::drain()
{
    unsigned char received[16];
    ssize_t count = 0;
    // With 20 bytes waiting, the reads give 16, then 4, then an error that ends the loop.
    while ((count = ::read(readEnd, received, sizeof received)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            LogManager::info(
                QStringLiteral("[App] Termination requested by signal=") + signalName(received[i]), LogCategory::App);
            // Called once per signal, so the hook must cope with repeated requests.
            if (requestTermination_)
                requestTermination_();
        }
    }
}

} // namespace vx
