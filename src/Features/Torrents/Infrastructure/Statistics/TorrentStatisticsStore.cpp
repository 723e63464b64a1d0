/*
 * Keeps lifetime transfer totals by adding only the growth of each task's counters since they were
 * last seen. The constructor loads a snapshot from the settings store, and after that the snapshot
 * in memory is what gets updated and read. record() and removeTask() alter it and hand the whole
 * snapshot to the writer, but only when something changed. summary() formats the current totals,
 * and flush() lets a caller wait for the writer.
 */
#include "Features/Torrents/Infrastructure/Statistics/TorrentStatisticsStore.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Shared/Config/UserDefaults.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QVariantMap>

#include <cmath>

namespace vx {

namespace {

    qint64 totalFrom(const UserDefaults& defaults, const QString& key)
    {
        const auto count = TorrentStatisticsStore::storedCount(defaults.value(key));
        // Missing, unreadable and negative values all become 0, which keeps the totals
        // non-negative for the overflow test in record().
        return count && *count > 0 ? *count : 0;
    }

    QHash<QString, qint64> mapFrom(const UserDefaults& defaults, const QString& key)
    {
        QHash<QString, qint64> result;
        const QVariant stored = defaults.value(key);
        if (stored.metaType().id() != QMetaType::QVariantMap)
            return result;
        const QVariantMap map = stored.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // An unreadable count is left out of the map without affecting the others; record()
            // then treats that hash as last seen at 0.
            if (const auto count = TorrentStatisticsStore::storedCount(it.value()))
                result.insert(it.key(), std::max<qint64>(*count, 0));
        }
        return result;
    }

} // namespace

// The settings store is dereferenced while the members are initialised, so it must not be null.
TorrentStatisticsStore::TorrentStatisticsStore(
    std::shared_ptr<UserDefaults> defaults, QString keyPrefix, std::shared_ptr<SerialQueue> writerQueue)
    : snapshot_(load(*defaults, keyPrefix))
    , writer_(defaults, keyPrefix, std::move(writerQueue))
{
}

std::optional<qint64> TorrentStatisticsStore::storedCount(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong raw = value.toULongLong();
        // Values beyond the signed range are capped at its maximum instead of wrapping to
        // negative.
        return raw > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(raw);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double raw = value.toDouble();
        if (!std::isfinite(raw))
            return std::nullopt;
        // The bound lies just under 2^63 (about 9.223e18), because converting a double outside the
        // qint64 range is undefined. In-range values lose their fraction: 12.9 becomes 12.
        if (raw >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (raw <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(raw);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Integers are tried first because a double is exact only up to 2^53. Text such as "1.5e3"
        // falls through to the double parse and gives 1500, while "99999999999999999999" is too
        // large for an integer and ends up capped by the recursive call.
        const qint64 integer = text.toLongLong(&ok);
        if (ok)
            return integer;
        const double real = text.toDouble(&ok);
        if (ok)
            return storedCount(QVariant(real));
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

TorrentStatisticsSnapshot TorrentStatisticsStore::load(const UserDefaults& defaults, const QString& keyPrefix)
{
    TorrentStatisticsSnapshot snapshot;
    snapshot.downloaded = totalFrom(defaults, keyPrefix + QStringLiteral(".downloaded"));
    snapshot.uploaded = totalFrom(defaults, keyPrefix + QStringLiteral(".uploaded"));
    snapshot.downloadedByInfoHash = mapFrom(defaults, keyPrefix + QStringLiteral(".downloadedByInfoHash"));
    snapshot.uploadedByInfoHash = mapFrom(defaults, keyPrefix + QStringLiteral(".uploadedByInfoHash"));
    return snapshot;
}

void TorrentStatisticsStore::record(const QList<TorrentTaskViewState>& tasks)
{
    bool changed = false;
    // With 100 already seen, a counter of 150 adds 50 to the total and raises the mark to 150. If
    // the counter then drops to 20, nothing happens until it passes 150 again. A hash without a
    // mark counts from 0, so its whole counter is added.
    const auto fold = [&changed](const QString& key, qint64 counter, qint64& total, QHash<QString, qint64>& known) {
        const qint64 current = std::max<qint64>(counter, 0);
        const qint64 seen = known.value(key, 0);
        if (current <= seen)
            return;
        const qint64 growth = current - seen;
        // Comparing against the remaining room avoids overflowing the sum; the total stays at the
        // maximum once it is reached.
        total
            = growth > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + growth;
        known.insert(key, current);
        changed = true;
    };
    for (const TorrentTaskViewState& task : tasks) {
        fold(task.id, task.totalDownloaded, snapshot_.downloaded, snapshot_.downloadedByInfoHash);
        fold(task.id, task.totalUploaded, snapshot_.uploaded, snapshot_.uploadedByInfoHash);
    }
    if (changed)
        writer_.record(snapshot_);
}

// Only the per-hash marks go; the lifetime totals keep what the task contributed. If the same hash
// returns later, its counters are counted from 0 again.
void TorrentStatisticsStore::removeTask(const TorrentTaskID& id)
{
    const bool removedDownloaded = snapshot_.downloadedByInfoHash.remove(id.rawValue) > 0;
    const bool removedUploaded = snapshot_.uploadedByInfoHash.remove(id.rawValue) > 0;
    if (removedDownloaded || removedUploaded)
        writer_.record(snapshot_);
}

QString TorrentStatisticsStore::ratioText(qint64 uploaded, qint64 downloaded)
{
    return formatShareRatio(uploaded, downloaded).value_or(QStringLiteral("0.00"));
}

TorrentStatisticsSummary TorrentStatisticsStore::summary() const
{
    return { formatByteCount(snapshot_.downloaded), formatByteCount(snapshot_.uploaded),
        ratioText(snapshot_.uploaded, snapshot_.downloaded) };
}

QCoro::Task<void> TorrentStatisticsStore::flush()
{
    // QPromise can only be moved, so a shared pointer lets the callback hold it and keep it alive
    // until the writer calls back. Finishing it completes the future and resumes the coroutine.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    writer_.flush([promise] { promise->finish(); });
    co_await done;
}

} // namespace vx
