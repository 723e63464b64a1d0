/*
 * Holds scan verdicts in a hash that the constructor fills once from the settings store; lookups
 * are then answered from memory. record() and prune() change that hash and end in persist(), which
 * rebuilds the published level map, emits the change signal and writes the whole hash as one JSON
 * value. The lookups, record() and prune() pass the hashes they are given through
 * normalizedInfoHash(), so differences in case or surrounding blanks do not matter to callers.
 */
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"

#include "Features/Torrents/Model/JsonCoding.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/StoredSeconds.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

namespace {

    // Stored times count seconds from 2001-01-01 00:00:00 UTC, not from the Unix epoch.
    constexpr qint64 kReferenceDateUnixMSecs = 978'307'200'000LL;

    // Milliseconds become the fraction: 2001-01-01 00:00:01.500 UTC is 978307201500 ms since the
    // Unix epoch, which gives 1.5.
    double referenceSeconds(const QDateTime& date)
    {
        return static_cast<double>(date.toMSecsSinceEpoch() - kReferenceDateUnixMSecs) / 1000.0;
    }

    std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
    {
        return StoredSeconds::toDate(seconds, kReferenceDateUnixMSecs);
    }

} // namespace

TorrentSecurityScanResultStore& TorrentSecurityScanResultStore::shared()
{
    // Allocated once and never deleted, so the store can still be reached while other static
    // objects are destroyed at exit.
    static TorrentSecurityScanResultStore* instance = new TorrentSecurityScanResultStore();
    return *instance;
}

TorrentSecurityScanResultStore::TorrentSecurityScanResultStore(
    std::shared_ptr<UserDefaults> defaults, Clock clock, QObject* parent)
    : QObject(parent)
    , defaults_(defaults ? std::move(defaults) : AppRuntimeEnvironment::shared().userDefaults)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    entries_ = loadEntries(*defaults_);
    // The level map is filled directly and not through persist(), so loading neither writes the
    // value back nor emits the change signal.
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        levelsByInfoHash_.insert(it.key(), it.value().level);
}

std::optional<QString> TorrentSecurityScanResultStore::normalizedInfoHash(const QString& infoHash)
{
    // Only blanks and case are evened out, so " ABC " and "abc" share one key. Length and
    // hexadecimal digits are not checked here.
    QString normalized = infoHash.trimmed().toLower();
    if (normalized.isEmpty())
        return std::nullopt;
    return normalized;
}

// None stands for both a blank hash and a hash with no entry; callers cannot tell the two apart.
std::optional<TorrentSecurityRiskLevel> TorrentSecurityScanResultStore::levelForInfoHash(const QString& infoHash) const
{
    const auto key = normalizedInfoHash(infoHash);
    if (!key)
        return std::nullopt;
    const auto it = entries_.constFind(*key);
    if (it == entries_.cend())
        return std::nullopt;
    return it->level;
}

std::optional<QDateTime> TorrentSecurityScanResultStore::scannedAtForInfoHash(const QString& infoHash) const
{
    const auto key = normalizedInfoHash(infoHash);
    if (!key)
        return std::nullopt;
    const auto it = entries_.constFind(*key);
    if (it == entries_.cend())
        return std::nullopt;
    return it->scannedAt;
}

void TorrentSecurityScanResultStore::record(TorrentSecurityRiskLevel level, const QString& infoHash)
{
    const auto key = normalizedInfoHash(infoHash);
    if (!key)
        return;
    entries_.insert(*key, Entry { level, clock_() });
    // The limit has to be applied before persist(), so that neither the published levels nor the
    // stored value ever holds the surplus entry.
    enforceLimit();
    persist();
}

// Blank hashes in the given set are skipped, so a set that is empty or holds only blanks clears
// the whole store.
void TorrentSecurityScanResultStore::prune(const QSet<QString>& keepingInfoHashes)
{
    QSet<QString> keep;
    for (const QString& hash : keepingInfoHashes) {
        if (const auto key = normalizedInfoHash(hash))
            keep.insert(*key);
    }
    QHash<QString, Entry> kept;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (keep.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    // The kept entries are a subset of the current ones, so equal sizes prove that nothing was
    // removed, and both the write and the signal are skipped.
    if (kept.size() < entries_.size()) {
        entries_ = std::move(kept);
        persist();
    }
}

void TorrentSecurityScanResultStore::enforceLimit()
{
    if (entries_.size() <= maximumEntryCount)
        return;
    std::vector<std::pair<QString, Entry>> pairs;
    pairs.reserve(entries_.size());
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        pairs.emplace_back(it.key(), it.value());
    // Newest first, so the resize below cuts off the oldest: with 501 entries exactly the last one
    // goes. Age is judged by scannedAt alone, so an entry just recorded with a clock that was set
    // back can itself be the one dropped. Entries with equal times keep the hash's iteration
    // order, which is arbitrary.
    std::stable_sort(pairs.begin(), pairs.end(),
        [](const auto& a, const auto& b) { return a.second.scannedAt > b.second.scannedAt; });
    pairs.resize(maximumEntryCount);
    QHash<QString, Entry> kept;
    for (auto& [key, entry] : pairs)
        kept.insert(key, entry);
    entries_ = std::move(kept);
}

void TorrentSecurityScanResultStore::persist()
{
    QHash<QString, TorrentSecurityRiskLevel> levels;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        levels.insert(it.key(), it.value().level);
    // The new map must be in place before the signal, because directly connected slots read it
    // during the emit. At that moment the settings store still holds the previous value, as the
    // write comes last.
    levelsByInfoHash_ = std::move(levels);
    Q_EMIT levelsByInfoHashChanged();

    QJsonObject root;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        const double scannedAt = referenceSeconds(it.value().scannedAt);
        if (!std::isfinite(scannedAt)) {
            LogManager::error(
                QStringLiteral("[Persistence][TorrentStore] Failed to persist security scan results error=")
                    + QStringLiteral("a scan date is not a finite number"),
                LogCategory::Persistence);
            return;
        }
        root.insert(it.key(),
            QJsonObject {
                { QStringLiteral("level"), toString(it.value().level) }, { QStringLiteral("scannedAt"), scannedAt } });
    }
    defaults_->setValue(storageKey, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QHash<QString, TorrentSecurityScanResultStore::Entry> TorrentSecurityScanResultStore::loadEntries(
    const UserDefaults& defaults)
{
    const QVariant stored = defaults.value(storageKey);
    // A key that was never written yields an invalid variant and ends here too, so a first run
    // starts empty without logging an error.
    if (stored.typeId() != QMetaType::QByteArray)
        return {};

    JsonDecodingError error;
    QHash<QString, Entry> entries;
    // Each failure path fills the shared error and returns false. Entries decoded before the
    // failure are then discarded, because only a complete decode reaches the final return of the
    // hash.
    const auto decode = [&]() -> bool {
        const auto root = json::parse(stored.toByteArray(), &error);
        if (!root)
            return false;
        if (!root->isObject())
            return json::fail(&error, JsonDecodingError::Kind::TypeMismatch, {},
                QStringLiteral("Expected to decode Dictionary but found %1 instead.").arg(json::typeName(*root)));
        const QJsonObject object = root->toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            json::ObjectReader reader(it.value(), { it.key() }, &error);
            const QJsonValue level = reader.required(QStringLiteral("level"));
            const QJsonValue scannedAt = reader.required(QStringLiteral("scannedAt"));
            // One check after both reads covers a missing level as well as a missing scannedAt.
            if (reader.failed())
                return false;
            const auto decodedLevel
                = decodeTorrentSecurityRiskLevel(level, &error, reader.pathTo(QStringLiteral("level")));
            if (!decodedLevel)
                return false;
            // Qt reports every JSON number as a double, so whole seconds such as 5 pass as well as
            // 5.25; a number written as a string is rejected.
            if (!scannedAt.isDouble())
                return json::fail(&error, JsonDecodingError::Kind::TypeMismatch,
                    reader.pathTo(QStringLiteral("scannedAt")),
                    QStringLiteral("Expected to decode Double but found %1 instead.").arg(json::typeName(scannedAt)));
            const auto scannedDate = dateFromReferenceSeconds(scannedAt.toDouble());
            if (!scannedDate)
                return json::fail(&error, JsonDecodingError::Kind::DataCorrupted,
                    reader.pathTo(QStringLiteral("scannedAt")), QStringLiteral("The scan date is not a number."));
            entries.insert(it.key(), Entry { *decodedLevel, *scannedDate });
        }
        return true;
    };
    if (!decode()) {
        LogManager::error(QStringLiteral("[Persistence][TorrentStore] Failed to decode security scan results error=")
                + error.message(),
            LogCategory::Persistence);
        return {};
    }
    return entries;
}

} // namespace vx
