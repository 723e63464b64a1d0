#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace vx {

// How the installation matched one experiment context. The integer code is
// what the experiment service answers and what the cache stores; -1, 0 and 1
// are the three known cases, every other code is kept as Unknown with its value.
class ABTestAssignmentStatus {
public:
    enum class Kind { Unknown, NoMatch, DefaultConfig, Experiment };

    ABTestAssignmentStatus() = default; // NoMatch
    static ABTestAssignmentStatus fromCode(qint64 code);
    static ABTestAssignmentStatus noMatch() { return fromCode(-1); }
    static ABTestAssignmentStatus defaultConfig() { return fromCode(0); }
    static ABTestAssignmentStatus experiment() { return fromCode(1); }

    Kind kind() const { return kind_; }
    qint64 code() const { return code_; }
    // "no_match", "default_config", "experiment", "unknown_<code>"
    QString logName() const;

    friend bool operator==(const ABTestAssignmentStatus&, const ABTestAssignmentStatus&) = default;

private:
    Kind kind_ = Kind::NoMatch;
    qint64 code_ = -1;
};

// The experiment service's answer for one context key. Created by ABTestService,
// kept by ABTestCache, read by the sidebar cards.
struct ABTestAssignment {
    QString key;
    ABTestAssignmentStatus status;
    QMap<QString, QString> parameters; // flat values as text
    std::optional<QByteArray> rawParameters; // the whole "parameters" object, compact JSON, names sorted
    qint64 ttlSeconds = 0; // never negative
    QString matched;
    QString matchedGroup;
    QDateTime expiresAt; // fetch time + ttlSeconds

    friend bool operator==(const ABTestAssignment&, const ABTestAssignment&) = default;
};

using ABTestAssignments = QMap<QString, ABTestAssignment>;

// The stored form of the assignment cache: a compact UTF-8 JSON object with one
// member per context key; each value holds "key", "status", "parameters",
// "rawParameters" (standard Base64, left out when absent), "ttlSeconds",
// "matched", "matchedGroup" and "expiresAt" (seconds with fraction since
// 2001-01-01 00:00:00 UTC).
namespace ABTestStoredForm {
    QByteArray encode(const ABTestAssignments& assignments);
    // None when the bytes are not such an object or any entry lacks a required
    // member or has a member of the wrong type.
    std::optional<ABTestAssignments> decode(const QByteArray& bytes);

    double secondsSinceReferenceDate(const QDateTime& date);
    QDateTime dateFromReferenceSeconds(double seconds);
}

} // namespace vx
