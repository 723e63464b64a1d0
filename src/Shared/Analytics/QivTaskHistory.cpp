/*
 * Keeps two small records about tasks and converts them to and from stored form. QivTaskHistory
 * combines creations seen live, through recordTaskCreation(), with the oldest and newest dates
 * found in storage, through inspectStoredTasks(), and notes whether the history may have begun
 * before it was watched. Both methods can only lower the coverage to unknown; neither raises it
 * again. QivDailySeedingReceipt remembers which task identifiers were already handed out on one
 * day. Reading is strict for the history, where one bad field rejects the whole, and lenient for
 * the receipt, which falls back to empty parts.
 */
#include "Shared/Analytics/QivTaskHistory.h"

#include "Shared/Persistence/StoredSeconds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace vx {

namespace {
    // Dates are stored relative to 2001-01-01 00:00:00 UTC, as earlier releases did.
    constexpr qint64 kReferenceDateMsSince1970 = 978'307'200'000;

    // These keys are the stored format, shared by toJson() and fromJson(); renaming one makes
    // existing data unreadable or loses a date.
    const QString kCoverage = QStringLiteral("coverage");
    const QString kCoverageStartedAt = QStringLiteral("coverageStartedAt");
    const QString kFirstObservedCreation = QStringLiteral("firstObservedCreation");
    const QString kLastObservedCreation = QStringLiteral("lastObservedCreation");
    const QString kEarliestSurvivingTask = QStringLiteral("earliestSurvivingTask");
    const QString kLatestSurvivingTask = QStringLiteral("latestSurvivingTask");
    const QString kDidInspectStoredTasks = QStringLiteral("didInspectStoredTasks");

    // Milliseconds survive as a fraction: 978307201500 ms since 1970 becomes 1.5, and dates before
    // 2001 become negative.
    double referenceSeconds(const QDateTime& date)
    {
        return static_cast<double>(date.toMSecsSinceEpoch() - kReferenceDateMsSince1970) / 1000.0;
    }

    // Callers pass finite numbers only, which always give a date.
    QDateTime dateFromReferenceSeconds(double seconds)
    {
        return StoredSeconds::toDate(seconds, kReferenceDateMsSince1970).value_or(QDateTime());
    }

    // An unset date is left out instead of written as null; readOptionalDate() accepts either.
    void insertDate(QJsonObject& object, const QString& key, const std::optional<QDateTime>& date)
    {
        if (date)
            object.insert(key, referenceSeconds(*date));
    }

    // Present and a finite number, absent, or (nullopt) present with the wrong type.
    std::optional<std::optional<QDateTime>> readOptionalDate(const QJsonObject& object, const QString& key)
    {
        const QJsonValue value = object.value(key);
        // The explicit inner type matters: it says "read, but no date", whereas a bare nullopt
        // would tell fromJson() to reject the document.
        if (value.isUndefined() || value.isNull())
            return std::optional<QDateTime> {};
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return std::nullopt;
        return std::optional<QDateTime> { dateFromReferenceSeconds(value.toDouble()) };
    }

    // Returns a reference to one of its arguments, as does earlierOf(), so the result must be
    // copied before a temporary argument dies. Equal dates give the first argument.
    const QDateTime& laterOf(const QDateTime& a, const QDateTime& b)
    {
        return a < b ? b : a;
    }
    const QDateTime& earlierOf(const QDateTime& a, const QDateTime& b)
    {
        return b < a ? b : a;
    }
}

// These texts are stored and must match those in qivTaskHistoryCoverageFromString().
QString toString(QivTaskHistory::Coverage coverage)
{
    return coverage == QivTaskHistory::Coverage::ContinuousInstallation ? QStringLiteral("continuous_installation")
                                                                        : QStringLiteral("unknown_earlier_history");
}

// The match is exact, including case. An unknown text gives none, which makes fromJson() refuse
// the history.
std::optional<QivTaskHistory::Coverage> qivTaskHistoryCoverageFromString(const QString& raw)
{
    if (raw == QLatin1String("continuous_installation"))
        return QivTaskHistory::Coverage::ContinuousInstallation;
    if (raw == QLatin1String("unknown_earlier_history"))
        return QivTaskHistory::Coverage::UnknownEarlierHistory;
    return std::nullopt;
}

// The later of the last creation seen live and the newest one found in storage, whichever of them
// exist; none if both are unset.
std::optional<QDateTime> QivTaskHistory::lastKnownCreation() const
{
    if (lastObservedCreation && latestSurvivingTask)
        return laterOf(*lastObservedCreation, *latestSurvivingTask);
    return lastObservedCreation ? lastObservedCreation : latestSurvivingTask;
}

void QivTaskHistory::recordTaskCreation(const QDateTime& date)
{
    // Until storage has been inspected, older tasks may exist that nobody has looked at, so
    // continuity cannot be claimed.
    if (!didInspectStoredTasks)
        coverage = Coverage::UnknownEarlierHistory;
    // Dates may arrive out of order: after 5 May, recording 3 May moves only the first date and 8
    // May only the last.
    firstObservedCreation = firstObservedCreation ? earlierOf(*firstObservedCreation, date) : date;
    lastObservedCreation = lastObservedCreation ? laterOf(*lastObservedCreation, date) : date;
}

// Merges the date range of the stored tasks and tells whether anything changed, so a repeated call
// with the same dates returns false. Passing no dates still marks the inspection as done.
bool QivTaskHistory::inspectStoredTasks(
    const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest)
{
    const QivTaskHistory before = *this;
    didInspectStoredTasks = true;
    // A stored task older than the first observed creation proves earlier activity. If the first
    // observed is 10 May, an earliest of 3 May is kept and lowers the coverage, while 10 May
    // itself changes nothing.
    if (earliest && (!firstObservedCreation || *earliest < *firstObservedCreation)) {
        earliestSurvivingTask = earliestSurvivingTask ? earlierOf(*earliestSurvivingTask, *earliest) : *earliest;
        coverage = Coverage::UnknownEarlierHistory;
    }
    if (latest) {
        // Only a date beyond everything known is kept: with a last observed creation of 12 May, a
        // latest of 11 May is ignored and 14 May is stored.
        const std::optional<QDateTime> known = lastKnownCreation();
        if (!known || *latest > *known)
            latestSurvivingTask = *latest;
    }
    return !(*this == before);
}

QByteArray QivTaskHistory::toJson() const
{
    QJsonObject object {
        { kCoverage, toString(coverage) },
        { kCoverageStartedAt, referenceSeconds(coverageStartedAt) },
        { kDidInspectStoredTasks, didInspectStoredTasks },
    };
    insertDate(object, kFirstObservedCreation, firstObservedCreation);
    insertDate(object, kLastObservedCreation, lastObservedCreation);
    insertDate(object, kEarliestSurvivingTask, earliestSurvivingTask);
    insertDate(object, kLatestSurvivingTask, latestSurvivingTask);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QivTaskHistory> QivTaskHistory::fromJson(const QByteArray& json)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    QivTaskHistory history;
    // A missing or non-string value reads as empty text, which matches neither name and is refused
    // below.
    const auto coverage = qivTaskHistoryCoverageFromString(object.value(kCoverage).toString());
    const QJsonValue started = object.value(kCoverageStartedAt);
    const QJsonValue inspected = object.value(kDidInspectStoredTasks);
    // These three fields are mandatory, unlike the four dates further down, which may be absent.
    if (!coverage || !started.isDouble() || !std::isfinite(started.toDouble()) || !inspected.isBool())
        return std::nullopt;
    history.coverage = *coverage;
    history.coverageStartedAt = dateFromReferenceSeconds(started.toDouble());
    history.didInspectStoredTasks = inspected.toBool();

    // Pairs each key with the member it fills, so all four dates go through the same check; one of
    // the wrong type discards the entire history.
    const std::pair<const QString*, std::optional<QDateTime>*> optionalDates[] = {
        { &kFirstObservedCreation, &history.firstObservedCreation },
        { &kLastObservedCreation, &history.lastObservedCreation },
        { &kEarliestSurvivingTask, &history.earliestSurvivingTask },
        { &kLatestSurvivingTask, &history.latestSurvivingTask },
    };
    for (const auto& [key, field] : optionalDates) {
        const auto date = readOptionalDate(object, *key);
        if (!date)
            return std::nullopt;
        *field = *date;
    }
    return history;
}

// Returns the identifiers not yet handed out on this day and records them at once, in input order.
// With "a" recorded for today, the input a, b, b gives only b; on the next day a counts as new
// again.
QStringList QivDailySeedingReceipt::newTaskIDs(const QStringList& ids, const QString& today)
{
    // Days are compared as text, so their format must sort by date, as 2025-01-09 does before
    // 2025-01-10. A day earlier than the recorded one yields nothing and leaves the receipt
    // untouched.
    if (day && today < *day)
        return {};
    if (!day || *day != today) {
        day = today;
        // The set covers a single day, which also keeps it from growing without end.
        taskIDs.clear();
    }
    QStringList added;
    for (const QString& id : ids) {
        if (!taskIDs.contains(id)) {
            taskIDs.insert(id);
            added.append(id);
        }
    }
    return added;
}

QVariantMap QivDailySeedingReceipt::toVariantMap() const
{
    QVariantMap map;
    if (day)
        map.insert(QStringLiteral("day"), *day);
    QStringList ids(taskIDs.begin(), taskIDs.end());
    ids.sort(); // order has no meaning; sorted keeps the stored form stable
    map.insert(QStringLiteral("task_ids"), ids);
    return map;
}

QivDailySeedingReceipt QivDailySeedingReceipt::fromVariant(const QVariant& stored)
{
    QivDailySeedingReceipt receipt;
    // Anything but a map gives an empty receipt, for which every identifier is new.
    if (stored.typeId() != QMetaType::QVariantMap)
        return receipt;
    const QVariantMap map = stored.toMap();
    const QVariant day = map.value(QStringLiteral("day"));
    // If the day is unusable it stays unset, and the next newTaskIDs() call clears whatever
    // identifiers were read below.
    if (day.typeId() == QMetaType::QString)
        receipt.day = day.toString();
    const QVariant ids = map.value(QStringLiteral("task_ids"));
    // Accepts the string list that toVariantMap() writes as well as a general list holding
    // strings.
    if (ids.typeId() == QMetaType::QStringList) {
        const QStringList list = ids.toStringList();
        receipt.taskIDs = QSet<QString>(list.begin(), list.end());
    } else if (ids.typeId() == QMetaType::QVariantList) {
        for (const QVariant& id : ids.toList()) {
            if (id.typeId() != QMetaType::QString) {
                // One entry of another type discards all identifiers but keeps the day, so that
                // day's tasks count as new again.
                receipt.taskIDs.clear();
                break;
            }
            receipt.taskIDs.insert(id.toString());
        }
    }
    return receipt;
}

} // namespace vx
