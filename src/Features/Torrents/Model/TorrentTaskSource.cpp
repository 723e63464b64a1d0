/*
 * Maps the three kinds of task source to their names and to a nested JSON object, and back. One
 * table ties each kind to its outer key and to the key of its string; writers, reader and name
 * lookups take their words from it, so they cannot drift apart. Reading yields a source only when
 * its one known key is found and the inner string decodes.
 */
#include "Features/Torrents/Model/TorrentTaskSource.h"

#include "Features/Torrents/Model/ModelSupport.h"

#include <array>

namespace vx {

namespace {

    struct CaseKeys {
        TorrentTaskSource::Kind kind;
        const char* key; // the case's key in JSON and its stored kind
        const char* member; // the key of the case's one string
    };

    // These words are part of the persisted form: after a change, text written with the old key no
    // longer decodes.
    constexpr std::array<CaseKeys, 3> caseKeys { {
        { TorrentTaskSource::Kind::TorrentFile, "torrentFile", "path" },
        { TorrentTaskSource::Kind::Magnet, "magnet", "link" },
        { TorrentTaskSource::Kind::RemoteURL, "remoteURL", "urlString" },
    } };

    // Each declared kind has a row, so the last return serves only values outside the enum. It
    // relies on the magnet row staying at index 1.
    const CaseKeys& keysOf(TorrentTaskSource::Kind kind)
    {
        for (const auto& keys : caseKeys)
            if (keys.kind == kind)
                return keys;
        return caseKeys[1];
    }

} // namespace

// A matching source with an empty string gives a present, empty value, not nullopt.
std::optional<QString> TorrentTaskSource::path() const
{
    return kind_ == Kind::TorrentFile ? std::optional<QString>(value_) : std::nullopt;
}

std::optional<QString> TorrentTaskSource::link() const
{
    return kind_ == Kind::Magnet ? std::optional<QString>(value_) : std::nullopt;
}

std::optional<QString> TorrentTaskSource::urlString() const
{
    return kind_ == Kind::RemoteURL ? std::optional<QString>(value_) : std::nullopt;
}

QString TorrentTaskSource::kindName(Kind kind)
{
    return QString::fromLatin1(keysOf(kind).key);
}

// The match is exact, including case, so "Magnet" gives nullopt.
std::optional<TorrentTaskSource::Kind> TorrentTaskSource::kindFromName(const QString& name)
{
    for (const auto& keys : caseKeys)
        if (name == QLatin1String(keys.key))
            return keys.kind;
    return std::nullopt;
}

QJsonValue TorrentTaskSource::toJsonValue() const
{
    const CaseKeys& keys = keysOf(kind_);
    return QJsonObject { { QLatin1String(keys.key), QJsonObject { { QLatin1String(keys.member), value_ } } } };
}

QByteArray TorrentTaskSource::toJson() const
{
    const CaseKeys& keys = keysOf(kind_);
    json::OrderedObjectWriter inner;
    inner.add(QLatin1String(keys.member), value_);
    json::OrderedObjectWriter outer;
    // The inner object is already encoded, so it is added as it is and not quoted as a string.
    outer.addEncoded(QLatin1String(keys.key), inner.finish());
    return outer.finish();
}

std::optional<TorrentTaskSource> TorrentTaskSource::fromJsonValue(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    json::ObjectReader reader(value, codingPath, error);
    if (reader.failed())
        return std::nullopt;
    const CaseKeys* found = nullptr;
    int present = 0;
    // The loop goes on after a hit, so an object with both "magnet" and "remoteURL" counts 2 and
    // is refused instead of being settled by table order.
    for (const auto& keys : caseKeys) {
        if (reader.object().contains(QLatin1String(keys.key))) {
            ++present;
            found = &keys;
        }
    }
    if (present != 1) {
        json::fail(error, JsonDecodingError::Kind::TypeMismatch, codingPath,
            QStringLiteral("Invalid number of keys found, expected one."));
        return std::nullopt;
    }
    // Exactly one key was counted, so found is not null here.
    const QString key = QLatin1String(found->key);
    json::ObjectReader inner(reader.object().value(key), reader.pathTo(key), error);
    QString text = inner.requiredString(QLatin1String(found->member));
    if (inner.failed())
        return std::nullopt;
    return TorrentTaskSource(found->kind, std::move(text));
}

std::optional<TorrentTaskSource> TorrentTaskSource::fromJson(const QByteArray& text, JsonDecodingError* error)
{
    return model::decodeDocument<TorrentTaskSource>(text, error, &TorrentTaskSource::fromJsonValue);
}

} // namespace vx
