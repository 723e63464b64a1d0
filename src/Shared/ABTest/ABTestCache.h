#pragma once

#include "Shared/ABTest/ABTestAssignment.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/UserDefaults.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

namespace vx {

struct ABTestCacheLookup {
    ABTestAssignments fresh; // requested keys whose assignment expires strictly after now
    QStringList expiredKeys; // in request order; expired entries stay until a store replaces them
    QStringList missingKeys; // in request order
};

// What the experiment client remembers between launches: the fetched
// assignments, each until its time-to-live runs out, stored under one settings
// key per product and environment.
//
// Every operation runs on the cache's own serial queue, one at a time; callers
// co_await them from the main thread, the thread that owns the settings store
// (loading in the constructor and writing after each store happen there).
// Failures are silent: unreadable stored bytes give an empty cache (the entry
// stays until the next store overwrites it), no settings store keeps the cache
// in memory only.
class ABTestCache {
public:
    ABTestCache(std::shared_ptr<UserDefaults> defaults, QString storageKey);
    ~ABTestCache();
    ABTestCache(const ABTestCache&) = delete;
    ABTestCache& operator=(const ABTestCache&) = delete;

    // "abtest.assignmentCache.v2." + product code + "." + "production"/"staging".
    static QString storageKey(const QString& product, AppEnvironment environment);

    const QString& key() const { return storageKey_; }

    // `keys` must already be normalised by the caller.
    QCoro::Task<ABTestCacheLookup> lookup(QStringList keys, QDateTime now);
    // Removes every replaced key, inserts the assignments under their own keys
    // and writes the whole cache at once.
    QCoro::Task<> store(QList<ABTestAssignment> assignments, QStringList replacingKeys);

    // The current contents; waits for the queue (tests and diagnostics).
    ABTestAssignments contents() const;

private:
    ABTestCacheLookup lookupNow(const QStringList& keys, const QDateTime& now) const;
    void storeNow(const QList<ABTestAssignment>& assignments, const QStringList& replacingKeys);
    void persist(const QByteArray& encoded);

    std::shared_ptr<UserDefaults> defaults_;
    QString storageKey_;
    ABTestAssignments assignmentsByKey_;
    // Last member: destroyed first, so queued work still finds the fields above.
    mutable SerialQueue queue_;
};

} // namespace vx
