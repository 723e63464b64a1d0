/*
 * Converts a task's control state to JSON and back. There are two writers, one giving a QJsonValue
 * that can be nested in other JSON and one giving text with a fixed key order; they emit the same
 * keys, so a new field has to be added to both and to the decoder. Decoding from text passes
 * fromJsonValue to a shared document helper, so the rules for keys live in that one function. It
 * pulls the keys through a single ObjectReader whose failed state links the steps, and yields
 * either a complete state or nothing.
 */
#include "Features/Torrents/Model/TorrentControlState.h"

#include "Features/Torrents/Model/ModelSupport.h"

#include <QJsonArray>

namespace vx {

namespace {

    QJsonArray labelsArray(const TorrentFinderLabels& labels)
    {
        QJsonArray array;
        for (const TorrentFinderLabel label : labels)
            array.append(toJsonValue(label));
        return array;
    }

} // namespace

QJsonValue TorrentTaskControlState::toJsonValue() const
{
    QJsonObject object { { QStringLiteral("id"), id.toJsonValue() } };
    // An absent optional leaves its key out altogether instead of writing null.
    if (pauseReason)
        object.insert(QStringLiteral("pauseReason"), vx::toJsonValue(*pauseReason));
    if (scheduledStartDate)
        object.insert(QStringLiteral("scheduledStartDate"), json::encodeDate(*scheduledStartDate));
    if (stopSeedingRatioOverride)
        object.insert(QStringLiteral("stopSeedingRatioOverride"), *stopSeedingRatioOverride);
    object.insert(QStringLiteral("finderLabels"), labelsArray(finderLabels));
    return object;
}

// Goes through the ordered writer because QJsonObject keeps its keys sorted by name, which would
// put "finderLabels" ahead of "id".
QByteArray TorrentTaskControlState::toJson() const
{
    json::OrderedObjectWriter writer;
    // The id supplies its own finished JSON text, so it is inserted as it is and not encoded a
    // second time.
    writer.addEncoded(QStringLiteral("id"), id.toJson());
    if (pauseReason)
        writer.add(QStringLiteral("pauseReason"), vx::toJsonValue(*pauseReason));
    if (scheduledStartDate)
        writer.add(QStringLiteral("scheduledStartDate"), json::encodeDate(*scheduledStartDate));
    if (stopSeedingRatioOverride)
        writer.add(QStringLiteral("stopSeedingRatioOverride"), *stopSeedingRatioOverride);
    writer.add(QStringLiteral("finderLabels"), labelsArray(finderLabels));
    return writer.finish();
}

std::optional<TorrentTaskControlState> TorrentTaskControlState::fromJsonValue(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    json::ObjectReader reader(value, codingPath, error);
    TorrentTaskControlState state;

    const QString idKey = QStringLiteral("id");
    const QJsonValue idValue = reader.required(idKey);
    // The nested decoder receives the error pointer and the path itself, so a failure here is only
    // marked on the reader; calling fail() is for errors first detected in this function.
    if (!reader.failed()) {
        if (auto id = TorrentTaskID::fromJsonValue(idValue, error, reader.pathTo(idKey)))
            state.id = std::move(*id);
        else
            reader.markFailed();
    }

    const QString reasonKey = QStringLiteral("pauseReason");
    // A missing key leaves the reason empty, but a key that is present must decode: an unreadable
    // reason fails the whole state and is not treated as no reason.
    if (!reader.failed() && reader.contains(reasonKey)) {
        state.pauseReason = decodeTorrentPauseReason(reader.object().value(reasonKey), error, reader.pathTo(reasonKey));
        if (!state.pauseReason)
            reader.markFailed();
    }
    state.scheduledStartDate = reader.optionalDate(QStringLiteral("scheduledStartDate"));
    state.stopSeedingRatioOverride = reader.optionalDouble(QStringLiteral("stopSeedingRatioOverride"));

    const QString labelsKey = QStringLiteral("finderLabels");
    const QJsonValue labels = reader.required(labelsKey);
    if (!reader.failed()) {
        if (!labels.isArray()) {
            reader.fail(JsonDecodingError::Kind::TypeMismatch, reader.pathTo(labelsKey),
                QStringLiteral("Expected to decode Array but found %1 instead.").arg(json::typeName(labels)));
        } else {
            const QJsonArray array = labels.toArray();
            // Stops at the first bad label. The index joins the coding path, so an error in the
            // third label is located at "finderLabels", "2".
            for (qsizetype i = 0; i < array.size() && !reader.failed(); ++i) {
                const auto label = decodeTorrentFinderLabel(
                    array.at(i), error, reader.pathTo(labelsKey) + QStringList { QString::number(i) });
                if (label)
                    state.finderLabels.append(*label);
                else
                    reader.markFailed();
            }
        }
    }

    // Fields decoded before a failure are dropped with the local state, so callers never get a
    // half-filled one.
    if (reader.failed())
        return std::nullopt;
    return state;
}

std::optional<TorrentTaskControlState> TorrentTaskControlState::fromJson(
    const QByteArray& text, JsonDecodingError* error)
{
    return model::decodeDocument<TorrentTaskControlState>(text, error, &TorrentTaskControlState::fromJsonValue);
}

} // namespace vx
