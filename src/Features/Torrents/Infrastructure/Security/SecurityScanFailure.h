#pragma once

#include "Features/Torrents/Model/TorrentSecurityScanValues.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace vx {

// Why a scan, or a step of it, gave no verdict: a scan error of the client, a
// URL-loading error of the transport, the scan's cancellation, or anything else
// (for instance a credential provider that failed).
class SecurityScanFailure {
public:
    enum class Kind { Scan, UrlLoading, Cancelled, Unexpected };

    static SecurityScanFailure scan(TorrentSecurityScanError error) { return { Kind::Scan, error, 0, {} }; }
    static SecurityScanFailure urlLoading(int code, QString description)
    {
        return { Kind::UrlLoading, std::nullopt, code, std::move(description) };
    }
    static SecurityScanFailure cancelled() { return { Kind::Cancelled, std::nullopt, 0, QStringLiteral("cancelled") }; }
    static SecurityScanFailure unexpected(QString description)
    {
        return { Kind::Unexpected, std::nullopt, 0, std::move(description) };
    }

    Kind kind() const { return kind_; }
    // The client's error, for Kind::Scan.
    const std::optional<TorrentSecurityScanError>& scanError() const { return scanError_; }
    // The URL-loading error code, for Kind::UrlLoading (negative codes are errors).
    int urlErrorCode() const { return urlErrorCode_; }
    QString description() const { return description_; }

    bool is(const TorrentSecurityScanError& error) const { return scanError_ == error; }

    friend bool operator==(const SecurityScanFailure&, const SecurityScanFailure&) = default;

private:
    SecurityScanFailure(Kind kind, std::optional<TorrentSecurityScanError> scanError, int code, QString description)
        : kind_(kind)
        , scanError_(std::move(scanError))
        , urlErrorCode_(code)
        , description_(std::move(description))
    {
    }

    Kind kind_;
    std::optional<TorrentSecurityScanError> scanError_;
    int urlErrorCode_;
    QString description_;
};

// A value or the failure that stands in for it.
template <typename T> class SecurityScanExpected {
public:
    SecurityScanExpected()
        : state_(SecurityScanFailure::unexpected(QStringLiteral("no result")))
    {
    }
    SecurityScanExpected(T value)
        : state_(std::move(value))
    {
    }
    SecurityScanExpected(SecurityScanFailure failure)
        : state_(std::move(failure))
    {
    }

    bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }
    const T& value() const { return std::get<0>(state_); }
    const SecurityScanFailure& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, SecurityScanFailure> state_;
};

} // namespace vx
