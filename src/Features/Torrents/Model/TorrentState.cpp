/*
 * Holds the text, title and JSON forms of the displayed task state, and the rule for when its
 * files may be verified. Text and JSON conversions share one table, while the title comes from a
 * switch over literal keys. Both switches have no default, so a compiler that checks enum switches
 * can point out a state added later.
 */
#include "Features/Torrents/Model/TorrentState.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

namespace {
    using S = TorrentState;
    // `localizedTitle` repeats these texts as its translation keys, so a text changed here has to
    // be changed there as well.
    constexpr model::RawTable<S, 6> rawValues { {
        { S::Downloading, "Downloading" },
        { S::Checking, "Checking" },
        { S::Seeding, "Seeding" },
        { S::Paused, "Paused" },
        { S::Completed, "Completed" },
        { S::Unknown, "Unknown" },
    } };
} // namespace

const std::array<TorrentState, 6>& allTorrentStates()
{
    static const std::array<TorrentState, 6> all { S::Downloading, S::Checking, S::Seeding, S::Paused, S::Completed,
        S::Unknown };
    return all;
}

QString toString(TorrentState state)
{
    return model::rawOf(rawValues, state);
}

std::optional<TorrentState> torrentStateFromString(const QString& raw)
{
    return model::fromRaw(rawValues, raw);
}

QString localizedTitle(TorrentState state)
{
    // Literal keys so that translation tools find them.
    switch (state) {
    case S::Downloading:
        return model::localizedText("Downloading");
    case S::Checking:
        return model::localizedText("Checking");
    case S::Seeding:
        return model::localizedText("Seeding");
    case S::Paused:
        return model::localizedText("Paused");
    case S::Completed:
        return model::localizedText("Completed");
    case S::Unknown:
        break;
    }
    // Reached for `Unknown` and for a value outside the enum, so a title is returned either way.
    return model::localizedText("Unknown");
}

// Downloading and paused tasks qualify whatever the flag says; the flag only decides for seeding
// and completed ones.
bool allowsFileVerification(TorrentState state, bool includesFinished)
{
    switch (state) {
    case S::Downloading:
    case S::Paused:
        return true;
    case S::Seeding:
    case S::Completed:
        return includesFinished;
    case S::Checking:
    case S::Unknown:
        break;
    }
    return false;
}

QJsonValue toJsonValue(TorrentState state)
{
    return toString(state);
}

std::optional<TorrentState> decodeTorrentState(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    return model::decodeRaw(rawValues, "TorrentState", value, error, codingPath);
}

} // namespace vx
