#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vx {

// Turns SIGTERM, SIGINT and SIGHUP into one call of the termination hook on the
// main thread. The signal handlers only write the signal's number into a socket
// pair (all a handler may safely do); the reading end wakes a QSocketNotifier,
// which logs the signal and calls the hook once per signal received: the hook
// itself makes sure the termination runs once.
//
// One instance per process; it restores the previous handlers when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    using Hook = std::function<void()>;

    explicit TerminationSignals(Hook requestTermination, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or a handler could not be set up (logged).
    bool isInstalled() const { return installed_; }

private:
    void drain();

    Hook requestTermination_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace vx
