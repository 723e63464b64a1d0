#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace vx {

// What the analytics service knows about the installation's task creations:
// whether it has watched the installation from its start (only then is its
// first observed creation the installation's real first one), and the earliest
// and latest creations it observed or found in the task store.
struct QivTaskHistory {
    enum class Coverage {
        ContinuousInstallation, // "continuous_installation"
        UnknownEarlierHistory, // "unknown_earlier_history"
    };

    Coverage coverage = Coverage::ContinuousInstallation;
    QDateTime coverageStartedAt;
    std::optional<QDateTime> firstObservedCreation;
    std::optional<QDateTime> lastObservedCreation;
    std::optional<QDateTime> earliestSurvivingTask; // stored tasks older than every observed creation
    std::optional<QDateTime> latestSurvivingTask; // a stored task later than everything known before
    bool didInspectStoredTasks = false;

    // The later of lastObservedCreation and latestSurvivingTask.
    std::optional<QDateTime> lastKnownCreation() const;

    // A task was created at `date`. Before the stored tasks were ever inspected
    // the history can no longer claim to be complete.
    void recordTaskCreation(const QDateTime& date);
    // The added dates of the oldest and newest task in the store (none when the
    // store is empty). Returns whether the history changed.
    bool inspectStoredTasks(const std::optional<QDateTime>& earliest, const std::optional<QDateTime>& latest);

    // JSON object with "coverage" (raw value), "coverageStartedAt",
    // "firstObservedCreation", "lastObservedCreation", "earliestSurvivingTask",
    // "latestSurvivingTask" (numbers: seconds since 2001-01-01 00:00:00 UTC; a
    // missing optional date is left out) and "didInspectStoredTasks" (boolean).
    QByteArray toJson() const;
    // None unless every non-optional key is present with the right type.
    static std::optional<QivTaskHistory> fromJson(const QByteArray& json);

    friend bool operator==(const QivTaskHistory&, const QivTaskHistory&) = default;
};

QString toString(QivTaskHistory::Coverage coverage);
std::optional<QivTaskHistory::Coverage> qivTaskHistoryCoverageFromString(const QString& raw);

// The task identifiers already reported as seeding on one activity day.
struct QivDailySeedingReceipt {
    std::optional<QString> day;
    QSet<QString> taskIDs;

    // The identifiers among `taskIDs` not yet reported on `day`, in the given
    // order, which are recorded as reported. A new (later) day starts an empty
    // receipt; a day before the receipt's own (clock set back) gives nothing and
    // changes nothing.
    QStringList newTaskIDs(const QStringList& taskIDs, const QString& day);

    // Settings form: {"day": String, "task_ids": [String]}. An entry of the wrong
    // type reads as missing (day) or empty (identifiers).
    QVariantMap toVariantMap() const;
    static QivDailySeedingReceipt fromVariant(const QVariant& stored);

    friend bool operator==(const QivDailySeedingReceipt&, const QivDailySeedingReceipt&) = default;
};

} // namespace vx
