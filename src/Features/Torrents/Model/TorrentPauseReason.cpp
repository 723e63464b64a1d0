/*
 * Converts pause reasons to and from their stored text and JSON form. A single constexpr table
 * pairs each case with its text, and the string, JSON and decoding functions all look things up in
 * it, so both directions agree. The list of all cases is written out separately, so a new reason
 * has to be added to both.
 */
#include "Features/Torrents/Model/TorrentPauseReason.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

namespace {
    using R = TorrentPauseReason;
    // These texts are what stored tasks hold: renaming one leaves values saved under the old text
    // without a match.
    constexpr model::RawTable<R, 7> rawValues { {
        { R::Manual, "manual" },
        { R::Scheduled, "scheduled" },
        { R::DiskSpaceLow, "diskSpaceLow" },
        { R::DownloadLocationUnavailable, "downloadLocationUnavailable" },
        { R::StopAll, "stopAll" },
        { R::RatioLimit, "ratioLimit" },
        { R::SeedAfterDownloadDisabled, "seedAfterDownloadDisabled" },
    } };
} // namespace

const std::array<TorrentPauseReason, 7>& allTorrentPauseReasons()
{
    static const std::array<TorrentPauseReason, 7> all { R::Manual, R::Scheduled, R::DiskSpaceLow,
        R::DownloadLocationUnavailable, R::StopAll, R::RatioLimit, R::SeedAfterDownloadDisabled };
    return all;
}

QString toString(TorrentPauseReason reason)
{
    return model::rawOf(rawValues, reason);
}

std::optional<TorrentPauseReason> torrentPauseReasonFromString(const QString& raw)
{
    return model::fromRaw(rawValues, raw);
}

QJsonValue toJsonValue(TorrentPauseReason reason)
{
    return toString(reason);
}

std::optional<TorrentPauseReason> decodeTorrentPauseReason(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    return model::decodeRaw(rawValues, "TorrentPauseReason", value, error, codingPath);
}

} // namespace vx
