#pragma once

#include "Features/Torrents/Model/JsonCoding.h"
#include "Features/Torrents/Model/TorrentFinderLabel.h"
#include "Features/Torrents/Model/TorrentPauseReason.h"
#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QDateTime>

#include <optional>

namespace vx {

// The persisted decisions about one task: why it is held paused, when it is to
// start, its own stop-seeding ratio and its Finder labels. Stored beside the
// record; changed by the use cases and the store; read by the reducer.
struct TorrentTaskControlState {
    TorrentTaskID id;
    std::optional<TorrentPauseReason> pauseReason;
    std::optional<QDateTime> scheduledStartDate;
    std::optional<double> stopSeedingRatioOverride; // NaN equals nothing
    TorrentFinderLabels finderLabels; // kept normalised by every writer

    friend bool operator==(const TorrentTaskControlState&, const TorrentTaskControlState&) = default;

    // JSON form: {"id", "pauseReason", "scheduledStartDate",
    // "stopSeedingRatioOverride", "finderLabels"} in that order; the three
    // optional keys are written only when present; "id" and "finderLabels"
    // (an array of label numbers) are required.
    QJsonValue toJsonValue() const;
    QByteArray toJson() const;
    static std::optional<TorrentTaskControlState> fromJsonValue(
        const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});
    static std::optional<TorrentTaskControlState> fromJson(const QByteArray& text, JsonDecodingError* error = nullptr);
};

} // namespace vx
