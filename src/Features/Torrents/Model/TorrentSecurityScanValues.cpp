/*
 * Gives scan verdicts and stored risk levels their text and JSON forms, and scan errors their
 * optional status code. Each enum has its own table, through which its text conversion and
 * decoding both go, while the JSON writers reuse the text functions. The lists of all cases are
 * kept by hand beside the tables and must grow with them.
 */
#include "Features/Torrents/Model/TorrentSecurityScanValues.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

namespace {
    using Result = TorrentSecurityScanResult;
    using Level = TorrentSecurityRiskLevel;

    // Has no "scanFailed" entry, so that text can be read as a risk level but not as a verdict.
    constexpr model::RawTable<Result, 5> resultRaw { {
        { Result::Safe, "safe" },
        { Result::LowRisk, "lowRisk" },
        { Result::MediumRisk, "mediumRisk" },
        { Result::HighRisk, "highRisk" },
        { Result::Unknown, "unknown" },
    } };

    // Repeats the five verdict texts because the two enums are separate types; a text changed in
    // one table does not follow in the other.
    constexpr model::RawTable<Level, 6> levelRaw { {
        { Level::Safe, "safe" },
        { Level::LowRisk, "lowRisk" },
        { Level::MediumRisk, "mediumRisk" },
        { Level::HighRisk, "highRisk" },
        { Level::Unknown, "unknown" },
        { Level::ScanFailed, "scanFailed" },
    } };
} // namespace

const std::array<TorrentSecurityScanResult, 5>& allTorrentSecurityScanResults()
{
    static const std::array<Result, 5> all { Result::Safe, Result::LowRisk, Result::MediumRisk, Result::HighRisk,
        Result::Unknown };
    return all;
}

const std::array<TorrentSecurityRiskLevel, 6>& allTorrentSecurityRiskLevels()
{
    static const std::array<Level, 6> all { Level::Safe, Level::LowRisk, Level::MediumRisk, Level::HighRisk,
        Level::Unknown, Level::ScanFailed };
    return all;
}

QString toString(TorrentSecurityScanResult result)
{
    return model::rawOf(resultRaw, result);
}
QString toString(TorrentSecurityRiskLevel level)
{
    return model::rawOf(levelRaw, level);
}

std::optional<TorrentSecurityScanResult> torrentSecurityScanResultFromString(const QString& raw)
{
    return model::fromRaw(resultRaw, raw);
}

std::optional<TorrentSecurityRiskLevel> torrentSecurityRiskLevelFromString(const QString& raw)
{
    return model::fromRaw(levelRaw, raw);
}

QJsonValue toJsonValue(TorrentSecurityScanResult result)
{
    return toString(result);
}
QJsonValue toJsonValue(TorrentSecurityRiskLevel level)
{
    return toString(level);
}

std::optional<TorrentSecurityScanResult> decodeTorrentSecurityScanResult(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    return model::decodeRaw(resultRaw, "TorrentSecurityScanResult", value, error, codingPath);
}

std::optional<TorrentSecurityRiskLevel> decodeTorrentSecurityRiskLevel(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    return model::decodeRaw(levelRaw, "TorrentSecurityRiskLevel", value, error, codingPath);
}

// The kind is checked first because the other errors are built with a code of 0, which would
// otherwise come out as a status code.
std::optional<qint64> TorrentSecurityScanError::statusCode() const
{
    return kind_ == Kind::HttpStatus ? std::optional<qint64>(code_) : std::nullopt;
}

} // namespace vx
