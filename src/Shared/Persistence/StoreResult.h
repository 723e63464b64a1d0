#pragma once

#include "Shared/Support/Result.h"

#include <QString>

namespace vx {

// A failure of the task store: what was being done and what SQLite said.
// Persistence failures are logged by their callers and never shown; the text is
// written for the log.
struct StoreError {
    QString operation; // "open", "fetch", "save", "read metadata", ...
    QString message; // the driver's text
    QString nativeCode; // SQLite's (extended) result code as text, empty when not from SQLite

    QString localizedDescription() const
    {
        if (nativeCode.isEmpty())
            return operation + QStringLiteral(" failed: ") + message;
        return operation + QStringLiteral(" failed: ") + message + QStringLiteral(" (code ") + nativeCode
            + QStringLiteral(")");
    }
    friend bool operator==(const StoreError&, const StoreError&) = default;
};

// The outcome of a store operation: a value, or the StoreError that stopped it.
template <typename T> using StoreResult = Result<T, StoreError>;

} // namespace vx
