#pragma once

#include "Shared/CrashReporting/CrashEvent.h"

#include <QString>

#include <vector>

namespace vx {

// Turning raw return addresses and backtrace lines into the frames of a crash
// report. Function names come from the dynamic symbol table, so the
// executable must export its symbols (linked with -rdynamic / ENABLE_EXPORTS)
// for its own functions to be named.
namespace StackSymbolization {

    // `addresses` as backtrace() gives them (innermost first); the result lists
    // the outermost caller first.
    CrashStackTrace fromAddresses(const std::vector<void*>& addresses);

    // One line written by backtrace_symbols_fd(): "path(symbol+0x1c) [0x55d0...]",
    // "path(+0x2a0b3) [0x7f...]" or "[0x7f...]".
    CrashStackFrame parseBacktraceLine(const QString& line);

    // The demangled form of a C++ symbol, or the symbol itself.
    QString demangle(const char* symbol);

} // namespace StackSymbolization

} // namespace vx
