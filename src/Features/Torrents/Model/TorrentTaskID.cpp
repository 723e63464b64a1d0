/*
 * Converts a task identity to and from its JSON object, with the text parser built on the value
 * parser.
 */
#include "Features/Torrents/Model/TorrentTaskID.h"

#include "Features/Torrents/Model/ModelSupport.h"

namespace vx {

QJsonValue TorrentTaskID::toJsonValue() const
{
    return QJsonObject { { QStringLiteral("rawValue"), rawValue } };
}

QByteArray TorrentTaskID::toJson() const
{
    // Written without toJsonValue, so a change to the object's shape must be made in both.
    json::OrderedObjectWriter writer;
    writer.add(QStringLiteral("rawValue"), rawValue);
    return writer.finish();
}

std::optional<TorrentTaskID> TorrentTaskID::fromJsonValue(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    json::ObjectReader reader(value, codingPath, error);
    QString raw = reader.requiredString(QStringLiteral("rawValue"));
    // The error has to be checked before raw is used.
    if (reader.failed())
        return std::nullopt;
    return TorrentTaskID(std::move(raw));
}

std::optional<TorrentTaskID> TorrentTaskID::fromJson(const QByteArray& text, JsonDecodingError* error)
{
    return model::decodeDocument<TorrentTaskID>(text, error, &TorrentTaskID::fromJsonValue);
}

} // namespace vx
