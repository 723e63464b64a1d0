#pragma once

#include "Features/Torrents/Model/JsonCoding.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace vx {

// A task's identity: the engine's task identifier, lower-case hexadecimal
// digits of the torrent's info-hash. Compared and hashed exactly as stored:
// the type neither trims nor lowers case, so whoever builds one from outside
// text normalises it first.
struct TorrentTaskID {
    QString rawValue;

    TorrentTaskID() = default;
    explicit TorrentTaskID(QString raw)
        : rawValue(std::move(raw))
    {
    }

    // The text form, used in log lines and analytics as the info-hash.
    const QString& toString() const { return rawValue; }
    bool isEmpty() const { return rawValue.isEmpty(); }

    friend bool operator==(const TorrentTaskID&, const TorrentTaskID&) = default;
    friend bool operator<(const TorrentTaskID& a, const TorrentTaskID& b) { return a.rawValue < b.rawValue; }

    // JSON form: {"rawValue": "<hex>"} (an object, not a bare string).
    QJsonValue toJsonValue() const;
    QByteArray toJson() const;
    static std::optional<TorrentTaskID> fromJsonValue(
        const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});
    static std::optional<TorrentTaskID> fromJson(const QByteArray& text, JsonDecodingError* error = nullptr);
};

inline size_t qHash(const TorrentTaskID& id, size_t seed = 0) noexcept
{
    return qHash(id.rawValue, seed);
}

} // namespace vx

template <> struct std::hash<vx::TorrentTaskID> {
    size_t operator()(const vx::TorrentTaskID& id) const noexcept { return qHash(id.rawValue); }
};
