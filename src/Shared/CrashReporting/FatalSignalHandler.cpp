/*
 * Records a fatal signal as a text file and turns such a file back into an event. install() copies
 * the path and header into static buffers and registers one handler for five signals; when a
 * signal arrives, the handler reads these buffers, writes the report with plain system calls and
 * raises the signal again under the default action. eventFromReport() shares no state with the
 * handler, just the text format and the frame limit, so a change to what the handler writes has to
 * be matched in the parser.
 */
#include "Shared/CrashReporting/FatalSignalHandler.h"

#include "Shared/CrashReporting/StackSymbolization.h"
#include "Shared/Persistence/StoredSeconds.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace vx::FatalSignalHandler {

namespace {

    constexpr std::array<int, 5> kSignals { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
    constexpr int kMaxFrames = maximumFrameCount;
    constexpr std::size_t kAlternateStackSize = 64 * 1024;

    // Everything the handler touches is prepared before it can run.
    char reportPath[4096];
    char header[4096];
    std::size_t headerLength = 0;
    std::atomic<bool> installed { false };
    std::atomic_flag handling = ATOMIC_FLAG_INIT;
    struct sigaction previous[kSignals.size()];
    char* alternateStack = nullptr;

    void writeAll(int fd, const char* data, std::size_t length)
    {
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // error or a zero result ends it and leaves the report short.
        while (length > 0) {
            const ssize_t written = ::write(fd, data, length);
            if (written <= 0)
                return;
            data += written;
            length -= static_cast<std::size_t>(written);
        }
    }

    void writeText(int fd, const char* text)
    {
        writeAll(fd, text, std::strlen(text));
    }

    // Formats without allocation or locale.
    void writeNumber(int fd, unsigned long long value, unsigned base)
    {
        // Digits come out lowest first and are reversed below. 32 places are enough for a 64-bit
        // value in the bases used here: 20 digits in base 10, 16 in base 16. The do-while makes
        // zero print as "0".
        char digits[32];
        int n = 0;
        do {
            const unsigned digit = static_cast<unsigned>(value % base);
            digits[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value > 0 && n < 32);
        char out[32];
        for (int i = 0; i < n; ++i)
            out[i] = digits[n - 1 - i];
        writeAll(fd, out, static_cast<std::size_t>(n));
    }

    void writeSigned(int fd, long long value)
    {
        if (value < 0) {
            writeText(fd, "-");
            // Negating the smallest long long would overflow, so one is added before the negation
            // and given back after it in unsigned arithmetic: -5 becomes -4, then 4, then 5.
            writeNumber(fd, static_cast<unsigned long long>(-(value + 1)) + 1, 10);
        } else {
            writeNumber(fd, static_cast<unsigned long long>(value), 10);
        }
    }

    void handleFatalSignal(int signal, siginfo_t* info, void*)
    {
        // A second fault while writing (or a second crashing thread) goes straight to the default action.
        if (!handling.test_and_set()) {
            const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                writeAll(fd, header, headerLength);
                writeText(fd, "signal=");
                writeSigned(fd, signal);
                writeText(fd, "\ncode=");
                writeSigned(fd, info ? info->si_code : 0);
                writeText(fd, "\naddress=0x");
                writeNumber(fd, info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0, 16);
                timespec now {};
                ::clock_gettime(CLOCK_REALTIME, &now);
                writeText(fd, "\ntime=");
                writeSigned(fd, static_cast<long long>(now.tv_sec));
                writeText(fd, "\nframes:\n");
                void* frames[kMaxFrames];
                const int count = ::backtrace(frames, kMaxFrames);
                ::backtrace_symbols_fd(frames, count, fd);
                ::close(fd);
            }
        }
        // Installed with SA_RESETHAND: the default action is back in place and
        // the raised signal is delivered when the handler returns.
        struct sigaction fallback { };
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
    }

} // namespace

bool install(const QString& path, const QByteArray& headerLines)
{
    // Comes first so that previous[] receives the handlers from before this module, not
    // handleFatalSignal itself. It also means that a path or header refused below leaves no
    // handler installed.
    uninstall();
    const QByteArray encodedPath = path.toLocal8Bit();
    // The path has to leave room for its terminating zero, which the copy below includes, so 4095
    // bytes is the longest accepted; a longer one is refused, not cut.
    if (encodedPath.isEmpty() || static_cast<std::size_t>(encodedPath.size()) >= sizeof(reportPath)
        || static_cast<std::size_t>(headerLines.size()) >= sizeof(header))
        return false;
    std::memcpy(reportPath, encodedPath.constData(), static_cast<std::size_t>(encodedPath.size()) + 1);
    std::memcpy(header, headerLines.constData(), static_cast<std::size_t>(headerLines.size()));
    headerLength = static_cast<std::size_t>(headerLines.size());
    handling.clear();

    // The first backtrace() loads the unwinder library (it allocates); do it now.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    if (!alternateStack) {
        alternateStack = new char[kAlternateStackSize];
        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = kAlternateStackSize;
        ::sigaltstack(&stack, nullptr);
    }

    struct sigaction action { };
    action.sa_sigaction = &handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
    installed = true;
    return true;
}

void uninstall()
{
    // The exchange allows one restore per install; without it a second call would put stale
    // entries of previous[] over handlers set since.
    if (!installed.exchange(false))
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
}

bool isInstalled()
{
    return installed;
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("signal ") + QString::number(signal);
    }
}

std::optional<CrashEvent> eventFromReport(const QByteArray& report)
{
    const QStringList lines = QString::fromUtf8(report).split(QLatin1Char('\n'));
    QMap<QString, QString> fields;
    qsizetype index = 0;
    for (; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (line == QLatin1String("frames:")) {
            ++index;
            break;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Splits at the first "=", so a value may contain more of them; lines without a key are
        // skipped. A repeated key keeps its last value, so the handler's "signal" or "time" wins
        // over one in the header, which is written earlier.
        if (equals > 0)
            fields.insert(line.left(equals), line.mid(equals + 1));
    }
    bool ok = false;
    // A missing or non-numeric signal is what marks the input as no report; an empty file ends
    // here.
    const int signal = fields.value(QStringLiteral("signal")).toInt(&ok);
    if (!ok)
        return std::nullopt;

    QList<CrashStackFrame> innermostFirst;
    for (; index < lines.size() && innermostFirst.size() < maximumFrameCount; ++index) {
        if (!lines[index].trimmed().isEmpty())
            innermostFirst.append(StackSymbolization::parseBacktraceLine(lines[index]));
    }
    // The first two frames are the handler and the kernel's signal trampoline.
    if (innermostFirst.size() > 2)
        innermostFirst.remove(0, 2);
    // The report runs innermost first and the event outermost first, hence the reverse walk. A
    // full report of 128 lines yields 126 frames here, while one with two or fewer keeps them all.
    CrashStackTrace trace;
    for (auto it = innermostFirst.rbegin(); it != innermostFirst.rend(); ++it)
        trace.frames.append(*it);

    const QString name = signalName(signal);
    CrashEvent event = CrashEvent::make(CrashReportLevel::Fatal);
    // Without a readable time the event keeps the timestamp that make() left in it.
    const qint64 time = fields.value(QStringLiteral("time")).toLongLong(&ok);
    if (ok)
        event.timestamp = *StoredSeconds::toDate(double(time), 0);
    event.message = QStringLiteral("Fatal signal ") + name;
    CrashException exception;
    exception.type = name;
    // The multi-argument arg() fills the places in one pass, so a "%" in a field is not taken for
    // a place marker. Signal 11 with code 1 and address 0x0 reads "Fatal signal SIGSEGV (11) code
    // 1 at address 0x0".
    exception.value = QStringLiteral("Fatal signal %1 (%2) code %3 at address %4")
                          .arg(name, QString::number(signal), fields.value(QStringLiteral("code")),
                              fields.value(QStringLiteral("address")));
    exception.mechanismType = QStringLiteral("signalhandler");
    exception.stackTrace = trace;
    event.exceptions.append(exception);
    event.threads.append(CrashThread { std::nullopt, true, trace });
    event.release = fields.value(QStringLiteral("release"));
    event.environment = fields.value(QStringLiteral("environment"));
    event.dist = fields.value(QStringLiteral("dist"));
    return event;
}

} // namespace vx::FatalSignalHandler
