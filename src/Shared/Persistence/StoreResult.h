#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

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
template <typename T> class StoreResult {
public:
    StoreResult(T value)
        : state_(std::in_place_index<0>, std::move(value))
    {
    }
    StoreResult(StoreError error)
        : state_(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const StoreError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, StoreError> state_;
};

template <> class StoreResult<void> {
public:
    StoreResult() = default;
    StoreResult(StoreError error)
        : error_(std::move(error))
    {
    }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const StoreError& error() const { return *error_; }

private:
    std::optional<StoreError> error_;
};

} // namespace vx
