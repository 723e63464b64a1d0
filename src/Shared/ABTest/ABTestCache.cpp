#include "Shared/ABTest/ABTestCache.h"

#include "Shared/Concurrency/QueueAwait.h"

namespace vx {

ABTestCache::ABTestCache(std::shared_ptr<UserDefaults> defaults, QString storageKey)
    : defaults_(std::move(defaults))
    , storageKey_(std::move(storageKey))
    , queue_("com.vendrel.abtest.cache")
{
    if (!defaults_)
        return;
    const QVariant stored = defaults_->value(storageKey_);
    if (stored.typeId() != QMetaType::QByteArray)
        return;
    if (auto decoded = ABTestStoredForm::decode(stored.toByteArray()))
        assignmentsByKey_ = std::move(*decoded);
}

ABTestCache::~ABTestCache() = default;

QString ABTestCache::storageKey(const QString& product, AppEnvironment environment)
{
    return QStringLiteral("abtest.assignmentCache.v2.") + product + QLatin1Char('.') + toString(environment);
}

QCoro::Task<ABTestCacheLookup> ABTestCache::lookup(QStringList keys, QDateTime now)
{
    // Named awaiters: g++ 12 destroys lambda temporaries of a co_await
    // full-expression twice, which double-frees their captured copies.
    auto work = [this, keys, now] { return lookupNow(keys, now); };
    auto awaiter = runOn(queue_, std::move(work));
    auto result = co_await std::move(awaiter);
    co_return result.value_or(ABTestCacheLookup {});
}

QCoro::Task<> ABTestCache::store(QList<ABTestAssignment> assignments, QStringList replacingKeys)
{
    auto work = [this, assignments, replacingKeys] {
        storeNow(assignments, replacingKeys);
        return ABTestStoredForm::encode(assignmentsByKey_);
    };
    auto awaiter = runOn(queue_, std::move(work));
    const auto encoded = co_await std::move(awaiter);
    if (encoded)
        persist(*encoded);
}

ABTestAssignments ABTestCache::contents() const
{
    return queue_.sync([this] { return assignmentsByKey_; });
}

ABTestCacheLookup ABTestCache::lookupNow(const QStringList& keys, const QDateTime& now) const
{
    ABTestCacheLookup lookup;
    for (const QString& key : keys) {
        const auto it = assignmentsByKey_.constFind(key);
        if (it == assignmentsByKey_.constEnd())
            lookup.missingKeys.append(key);
        else if (it->expiresAt > now)
            lookup.fresh.insert(key, *it);
        else
            lookup.expiredKeys.append(key);
    }
    return lookup;
}

void ABTestCache::storeNow(const QList<ABTestAssignment>& assignments, const QStringList& replacingKeys)
{
    for (const QString& key : replacingKeys)
        assignmentsByKey_.remove(key);
    for (const ABTestAssignment& assignment : assignments)
        assignmentsByKey_.insert(assignment.key, assignment);
}

void ABTestCache::persist(const QByteArray& encoded)
{
    // Written on the awaiting (main) thread, which owns the settings object: QSettings
    // syncs itself from its own thread's event loop, outside the store's lock, so
    // writing it from the cache's queue would race with that sync. Stores resume in
    // the order they finished on the queue, so the last store's bytes are written last.
    if (!defaults_)
        return;
    defaults_->setValue(storageKey_, encoded);
    defaults_->sync();
}

} // namespace vx
