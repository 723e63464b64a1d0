/*
 * Builds crash-report frames from two sources: live return addresses, looked up with dladdr(), and
 * text lines of a written backtrace, taken apart by a pattern. Both paths send symbol names
 * through demangle(), and details that cannot be found stay at the frame's defaults.
 */
#include "Shared/CrashReporting/StackSymbolization.h"

#include <QRegularExpression>

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace vx::StackSymbolization {

QString demangle(const char* symbol)
{
    if (!symbol)
        return {};
    int status = 0;
    // __cxa_demangle() allocates its result with malloc(), hence std::free as the deleter. Names
    // that are not mangled C++, such as "main", give a non-zero status and come back unchanged.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : symbol);
}

CrashStackTrace fromAddresses(const std::vector<void*>& addresses)
{
    CrashStackTrace trace;
    // Walking backwards turns the innermost-first input into outermost-first frames.
    for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) {
        CrashStackFrame frame;
        frame.instructionAddress = reinterpret_cast<quintptr>(*it);
        Dl_info info {};
        if (dladdr(*it, &info) != 0) {
            if (info.dli_fname && *info.dli_fname)
                frame.package = QString::fromUtf8(info.dli_fname);
            if (info.dli_sname && *info.dli_sname)
                frame.function = demangle(info.dli_sname);
        }
        trace.frames.append(frame);
    }
    return trace;
}

CrashStackFrame parseBacktraceLine(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(?:\\(([^)]*)\\))?\\s*\\[(0x[0-9a-fA-F]+)\\]\\s*$"));
    CrashStackFrame frame;
    const QRegularExpressionMatch match = pattern.match(line.trimmed());
    if (!match.hasMatch()) {
        if (!line.trimmed().isEmpty())
            frame.function = line.trimmed();
        return frame;
    }
    const QString path = match.captured(1).trimmed();
    if (!path.isEmpty())
        frame.package = path;
    const QString symbol = match.captured(2);
    // Cuts the offset: "_ZN1a1bEv+0x1c" becomes "a::b()", while "+0x2a0b3" leaves an empty name
    // and no function.
    const qsizetype plus = symbol.lastIndexOf(QLatin1Char('+'));
    const QString name = plus >= 0 ? symbol.left(plus) : symbol;
    if (!name.isEmpty())
        frame.function = demangle(name.toUtf8().constData());
    bool ok = false;
    const quint64 address = match.captured(3).mid(2).toULongLong(&ok, 16);
    if (ok)
        frame.instructionAddress = address;
    return frame;
}

} // namespace vx::StackSymbolization
