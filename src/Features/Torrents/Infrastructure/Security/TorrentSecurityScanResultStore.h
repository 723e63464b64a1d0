#pragma once

#include "Features/Torrents/Model/TorrentSecurityScanValues.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace vx {

class UserDefaults;

// The last security-scan verdict of every torrent, keyed by normalized
// info-hash (trimmed, lower-cased) and kept across runs in the settings store
// under "torrentSecurityScanResults".
//
// Stored form: one byte-array value holding compact UTF-8 JSON, an object keyed
// by info-hash whose values are {"level": <raw level>, "scannedAt": <seconds
// since 2001-01-01 00:00:00 UTC, fractional>}; an empty store is "{}". A value
// that does not decode is rejected whole (logged, store starts empty) and
// overwritten at the next change; a value that is not a byte array counts as
// absent.
//
// At most 500 entries after every record(): the oldest by scannedAt are
// dropped. The limit is not applied on load or by prune().
//
// Main thread only. The scan coordinator is its only writer; the task list
// observes levelsByInfoHashChanged() and the player asks levelForInfoHash().
class TorrentSecurityScanResultStore final : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumEntryCount = 500;
    static inline const QString storageKey = QStringLiteral("torrentSecurityScanResults");

    using Clock = std::function<QDateTime()>;

    // The process-wide store over AppRuntimeEnvironment::shared().userDefaults.
    static TorrentSecurityScanResultStore& shared();

    // `defaults` null means the runtime environment's store. `clock` (the
    // system clock by default) stamps recorded entries.
    explicit TorrentSecurityScanResultStore(
        std::shared_ptr<UserDefaults> defaults = nullptr, Clock clock = {}, QObject* parent = nullptr);

    // The level of every entry, under its stored key.
    const QHash<QString, TorrentSecurityRiskLevel>& levelsByInfoHash() const { return levelsByInfoHash_; }
    int count() const { return static_cast<int>(entries_.size()); }

    std::optional<TorrentSecurityRiskLevel> levelForInfoHash(const QString& infoHash) const;
    std::optional<QDateTime> scannedAtForInfoHash(const QString& infoHash) const;

    // Stores `level` with the current time under the normalized hash, replacing
    // an earlier entry; a blank hash is ignored. Every level is kept, scanFailed too.
    void record(TorrentSecurityRiskLevel level, const QString& infoHash);

    // Forgets every entry whose key is not among the (normalized) given hashes.
    // Writes and notifies only when something was removed.
    void prune(const QSet<QString>& keepingInfoHashes);

    // Trimmed and lower-cased; none when nothing is left.
    static std::optional<QString> normalizedInfoHash(const QString& infoHash);

Q_SIGNALS:
    void levelsByInfoHashChanged();

private:
    struct Entry {
        TorrentSecurityRiskLevel level;
        QDateTime scannedAt;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void enforceLimit();
    void persist();
    static QHash<QString, Entry> loadEntries(const UserDefaults& defaults);

    QHash<QString, TorrentSecurityRiskLevel> levelsByInfoHash_;
    std::shared_ptr<UserDefaults> defaults_;
    QHash<QString, Entry> entries_;
    Clock clock_;
};

} // namespace vx
