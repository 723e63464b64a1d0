#pragma once

#include "Features/Torrents/Model/JsonCoding.h"

#include <QString>

#include <array>
#include <optional>

namespace vx {

// The scanning service's verdict on a torrent, mapped by the scan client.
// Raw values are the case names.
enum class TorrentSecurityScanResult { Safe, LowRisk, MediumRisk, HighRisk, Unknown };

// The risk shown for a task and stored per info-hash: the five verdicts and
// `scanFailed` for a scan that gave none. Levels are not ordered by severity.
enum class TorrentSecurityRiskLevel { Safe, LowRisk, MediumRisk, HighRisk, Unknown, ScanFailed };

const std::array<TorrentSecurityScanResult, 5>& allTorrentSecurityScanResults();
const std::array<TorrentSecurityRiskLevel, 6>& allTorrentSecurityRiskLevels();

QString toString(TorrentSecurityScanResult result); // "safe", "lowRisk", "mediumRisk", "highRisk", "unknown"
QString toString(TorrentSecurityRiskLevel level); // the same and "scanFailed"
std::optional<TorrentSecurityScanResult> torrentSecurityScanResultFromString(const QString& raw);
std::optional<TorrentSecurityRiskLevel> torrentSecurityRiskLevelFromString(const QString& raw);

// JSON form: the raw text; any other text fails with DataCorrupted.
QJsonValue toJsonValue(TorrentSecurityScanResult result);
QJsonValue toJsonValue(TorrentSecurityRiskLevel level);
std::optional<TorrentSecurityScanResult> decodeTorrentSecurityScanResult(
    const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});
std::optional<TorrentSecurityRiskLevel> decodeTorrentSecurityRiskLevel(
    const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});

// Why a scan request failed. `httpStatus` carries the status code of an answer
// outside 200...299; the other cases carry nothing.
class TorrentSecurityScanError {
public:
    enum class Kind { HttpStatus, InvalidInfoHash, Unavailable, ScanAlreadyInProgress, InvalidResponse };

    static TorrentSecurityScanError httpStatus(qint64 code) { return { Kind::HttpStatus, code }; }
    static TorrentSecurityScanError invalidInfoHash() { return { Kind::InvalidInfoHash, 0 }; }
    static TorrentSecurityScanError unavailable() { return { Kind::Unavailable, 0 }; }
    static TorrentSecurityScanError scanAlreadyInProgress() { return { Kind::ScanAlreadyInProgress, 0 }; }
    static TorrentSecurityScanError invalidResponse() { return { Kind::InvalidResponse, 0 }; }

    Kind kind() const { return kind_; }
    std::optional<qint64> statusCode() const; // for HttpStatus only

    friend bool operator==(const TorrentSecurityScanError&, const TorrentSecurityScanError&) = default;

private:
    TorrentSecurityScanError(Kind kind, qint64 code)
        : kind_(kind)
        , code_(code)
    {
    }
    Kind kind_;
    qint64 code_;
};

} // namespace vx
