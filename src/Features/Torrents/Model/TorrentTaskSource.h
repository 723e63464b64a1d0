#pragma once

#include "Features/Torrents/Model/JsonCoding.h"

#include <QString>

#include <optional>

namespace vx {

// Where a task came from: a `.torrent` file at a path, a magnet link, or a
// remote address. Exactly one case, each with its one string.
class TorrentTaskSource {
public:
    enum class Kind { TorrentFile, Magnet, RemoteURL };

    TorrentTaskSource() = default; // a magnet source with an empty link
    static TorrentTaskSource torrentFile(QString path) { return { Kind::TorrentFile, std::move(path) }; }
    static TorrentTaskSource magnet(QString link) { return { Kind::Magnet, std::move(link) }; }
    static TorrentTaskSource remoteURL(QString urlString) { return { Kind::RemoteURL, std::move(urlString) }; }

    Kind kind() const { return kind_; }
    // The case's string: the path, the link or the URL string.
    const QString& value() const { return value_; }
    std::optional<QString> path() const; // for TorrentFile only
    std::optional<QString> link() const; // for Magnet only
    std::optional<QString> urlString() const; // for RemoteURL only

    // "torrentFile", "magnet", "remoteURL": the source's key in JSON and its
    // stored kind in the task repository.
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString& name);

    friend bool operator==(const TorrentTaskSource&, const TorrentTaskSource&) = default;

    // JSON form: {"magnet": {"link": "..."}}, {"torrentFile": {"path": "..."}} or
    // {"remoteURL": {"urlString": "..."}}. Reading fails with TypeMismatch
    // "Invalid number of keys found, expected one." unless exactly one of the
    // three keys is present (other keys are ignored).
    QJsonValue toJsonValue() const;
    QByteArray toJson() const;
    static std::optional<TorrentTaskSource> fromJsonValue(
        const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});
    static std::optional<TorrentTaskSource> fromJson(const QByteArray& text, JsonDecodingError* error = nullptr);

private:
    TorrentTaskSource(Kind kind, QString value)
        : kind_(kind)
        , value_(std::move(value))
    {
    }
    Kind kind_ = Kind::Magnet;
    QString value_;
};

} // namespace vx
