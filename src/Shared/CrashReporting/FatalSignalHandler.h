#pragma once

#include "Shared/CrashReporting/CrashEvent.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vx {

// The last words of a crashing process. On SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT the handler writes a small text report to a path fixed at install
// time, then lets the signal kill the process as it would have. It uses only
// async-signal-safe calls (open, write, clock_gettime, close, sigaction, raise)
// plus backtrace()/backtrace_symbols_fd(), whose one allocating step (loading
// the unwinder) is done at install. The crash-reporting client turns such a
// report into an event at the next start.
//
// Report: a header of "key=value" lines (the given header, then "signal",
// "code", "address", "time"), a line "frames:", and one backtrace_symbols_fd()
// line per frame, innermost first.
namespace FatalSignalHandler {

    // Installs the handlers (replacing any earlier install) and an alternate
    // signal stack for the calling thread, so a stack overflow there is
    // reported too. `header` holds complete "key=value\n" lines.
    bool install(const QString& reportPath, const QByteArray& header);
    // Restores the handlers that were there before install().
    void uninstall();
    bool isInstalled();

    // The most frames a report holds: the handler writes at most this many and
    // the reader takes no more than this many frame lines, whatever the file says.
    inline constexpr int maximumFrameCount = 128;
    // The most bytes of a report file worth reading: a full header and
    // maximumFrameCount lines of long symbol names fit many times over.
    inline constexpr qint64 maximumReportBytes = 1024 * 1024;

    // The event of a report: level fatal, message and exception naming the
    // signal (mechanism "signalhandler"), frames outermost first (the first
    // maximumFrameCount frame lines), and the report's time, release,
    // environment and dist. None when it is not a report.
    std::optional<CrashEvent> eventFromReport(const QByteArray& report);

    // "SIGSEGV", ... ; "signal <n>" for others.
    QString signalName(int signal);

} // namespace FatalSignalHandler

} // namespace vx
