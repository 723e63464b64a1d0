#pragma once

#include "Shared/CrashReporting/Breadcrumbs.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace vx {

// The data model of our crash-reporting client. Events are stored and sent as
// JSON (toJson()); the field names of that form are ours and stable.

QString toString(CrashReportLevel level); // "debug", "info", "warning", "error", "fatal"
std::optional<CrashReportLevel> crashReportLevelFromString(const QString& raw);

// One frame of a stack trace; a field is absent when the symbolizer knows nothing of it.
struct CrashStackFrame {
    std::optional<QString> function; // demangled
    std::optional<QString> package; // path of the library or executable holding the code
    std::optional<QString> module;
    std::optional<QString> fileName;
    std::optional<quint64> instructionAddress;

    friend bool operator==(const CrashStackFrame&, const CrashStackFrame&) = default;
};

// Frames in call order: the outermost caller first, the innermost frame last.
struct CrashStackTrace {
    QList<CrashStackFrame> frames;
    friend bool operator==(const CrashStackTrace&, const CrashStackTrace&) = default;
};

struct CrashException {
    std::optional<QString> type;
    std::optional<QString> value;
    std::optional<QString> mechanismType; // absent: the exception has no mechanism
    std::optional<CrashStackTrace> stackTrace;
    friend bool operator==(const CrashException&, const CrashException&) = default;
};

struct CrashThread {
    std::optional<QString> name;
    bool crashed = false;
    std::optional<CrashStackTrace> stackTrace;
    friend bool operator==(const CrashThread&, const CrashThread&) = default;
};

struct CrashBreadcrumb {
    QDateTime timestamp;
    CrashReportLevel level = CrashReportLevel::Info;
    QString category;
    QString message;
    std::optional<QString> type;
    QVariantMap data; // text, number or Boolean values
    friend bool operator==(const CrashBreadcrumb&, const CrashBreadcrumb&) = default;
};

// A unit of traced work; our client records none itself, but the span hook of
// the configuration is kept so that one can be added without changing callers.
struct CrashSpan {
    QString operation;
    QVariantMap data;
};

struct CrashEvent {
    QString eventId; // 32 lower-case hex digits
    QDateTime timestamp;
    CrashReportLevel level = CrashReportLevel::Error;
    std::optional<QString> message;
    std::optional<QString> logger;
    std::optional<QString> transaction;
    std::optional<QStringList> fingerprint;
    std::optional<QMap<QString, QString>> tags;
    QMap<QString, QVariantMap> contexts;
    QVariantMap extra;
    QList<CrashException> exceptions;
    std::optional<CrashStackTrace> stackTrace;
    QList<CrashThread> threads;
    QList<CrashBreadcrumb> breadcrumbs;
    // Filled in by the client from its options when the event is captured.
    QString environment;
    QString release;
    QString dist;
    std::optional<QString> serverName;

    // A new event with a fresh identifier and the current time.
    static CrashEvent make(CrashReportLevel level);

    QJsonObject toJson() const;
};

// What the client attaches to every event captured with it: tags, contexts,
// extras and the most recent breadcrumbs.
struct CrashScope {
    static constexpr qsizetype kDefaultMaxBreadcrumbs = 100;

    QMap<QString, QString> tags;
    QMap<QString, QVariantMap> contexts;
    QVariantMap extra;
    QList<CrashBreadcrumb> breadcrumbs; // oldest first
    qsizetype maxBreadcrumbs = kDefaultMaxBreadcrumbs;

    void setTag(const QString& key, const QString& value) { tags.insert(key, value); }
    void setContext(const QString& key, const QVariantMap& value) { contexts.insert(key, value); }
    // Appends, dropping the oldest beyond maxBreadcrumbs.
    void addBreadcrumb(CrashBreadcrumb breadcrumb);
    // Scope values under the event's own: the event's tags, contexts and extras
    // win, and the scope's breadcrumbs are used when the event has none.
    void applyTo(CrashEvent& event) const;

    QJsonObject toJson() const;
    static CrashScope fromJson(const QJsonObject& object);
};

QJsonObject toJson(const CrashBreadcrumb& breadcrumb);
std::optional<CrashBreadcrumb> crashBreadcrumbFromJson(const QJsonObject& object);
QJsonObject toJson(const CrashStackTrace& stackTrace);

} // namespace vx
