/*
 * Converts crash events, breadcrumbs and scopes to JSON, and reads breadcrumbs and scopes back. A
 * scope gathers data ahead of time, and applyTo() copies it into an event; this has to happen
 * before CrashEvent::toJson(), which writes only what the event itself holds. Reading a scope
 * skips single tags, contexts and breadcrumbs that do not fit instead of rejecting the whole
 * object.
 */
#include "Shared/CrashReporting/CrashEvent.h"

#include "Shared/Persistence/StoredSeconds.h"

#include <QJsonArray>
#include <QUuid>

namespace vx {

namespace {

    // Dividing by 1000.0 rather than 1000 keeps the fraction: 1500 ms becomes 1.5, where integer
    // division would give 1.
    QJsonValue unixSeconds(const QDateTime& date)
    {
        return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
    }

    std::optional<QDateTime> fromUnixSeconds(const QJsonValue& value)
    {
        return StoredSeconds::toDate(value.toDouble(), 0);
    }

    // An absent value leaves the key out, while a present but empty string is still written, so
    // the two stay distinct in the JSON.
    void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<QString>& value)
    {
        if (value)
            object.insert(key, *value);
    }

    QJsonObject stringMap(const QMap<QString, QString>& map)
    {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }

    QJsonObject contextsJson(const QMap<QString, QVariantMap>& contexts)
    {
        QJsonObject object;
        for (auto it = contexts.begin(); it != contexts.end(); ++it)
            object.insert(it.key(), QJsonObject::fromVariantMap(it.value()));
        return object;
    }

} // namespace

QString toString(CrashReportLevel level)
{
    switch (level) {
    case CrashReportLevel::Debug:
        return QStringLiteral("debug");
    case CrashReportLevel::Info:
        return QStringLiteral("info");
    case CrashReportLevel::Warning:
        return QStringLiteral("warning");
    case CrashReportLevel::Error:
        return QStringLiteral("error");
    // Leaves the switch for the return below, which also gives a value outside the enumeration a
    // defined result. With no default label, compilers can warn when a new level is not handled
    // here.
    case CrashReportLevel::Fatal:
        break;
    }
    return QStringLiteral("fatal");
}

// Compares against the text from toString(), so writing and reading share one spelling. The match
// is exact: "error" is found, "Error" gives none. A new level must be added to this list as well,
// or its text cannot be read back.
std::optional<CrashReportLevel> crashReportLevelFromString(const QString& raw)
{
    for (auto level : { CrashReportLevel::Debug, CrashReportLevel::Info, CrashReportLevel::Warning,
             CrashReportLevel::Error, CrashReportLevel::Fatal }) {
        if (toString(level) == raw)
            return level;
    }
    return std::nullopt;
}

QJsonObject toJson(const CrashStackTrace& stackTrace)
{
    QJsonArray frames;
    for (const CrashStackFrame& frame : stackTrace.frames) {
        QJsonObject f;
        insertIfPresent(f, QStringLiteral("function"), frame.function);
        insertIfPresent(f, QStringLiteral("package"), frame.package);
        insertIfPresent(f, QStringLiteral("module"), frame.module);
        insertIfPresent(f, QStringLiteral("filename"), frame.fileName);
        // Written as hexadecimal text, so 4096 becomes "0x1000". A reader that holds JSON numbers
        // as doubles would lose the low digits of addresses above 2^53. An address of zero is
        // still written, since only its presence is tested.
        if (frame.instructionAddress)
            f.insert(QStringLiteral("instruction_addr"),
                QString(QStringLiteral("0x") + QString::number(*frame.instructionAddress, 16)));
        // A frame with no known field still adds an empty object, which keeps the number and order
        // of the frames.
        frames.append(f);
    }
    return { { QStringLiteral("frames"), frames } };
}

QJsonObject toJson(const CrashBreadcrumb& breadcrumb)
{
    QJsonObject object {
        { QStringLiteral("timestamp"), unixSeconds(breadcrumb.timestamp) },
        { QStringLiteral("level"), toString(breadcrumb.level) },
        { QStringLiteral("category"), breadcrumb.category },
        { QStringLiteral("message"), breadcrumb.message },
    };
    insertIfPresent(object, QStringLiteral("type"), breadcrumb.type);
    if (!breadcrumb.data.isEmpty())
        object.insert(QStringLiteral("data"), QJsonObject::fromVariantMap(breadcrumb.data));
    return object;
}

// A known level and a usable timestamp are required; without either there is no breadcrumb. The
// other fields are lenient: a missing or non-string category or message becomes an empty string,
// and data that is not an object becomes an empty map.
std::optional<CrashBreadcrumb> crashBreadcrumbFromJson(const QJsonObject& object)
{
    const auto level = crashReportLevelFromString(object.value(QLatin1String("level")).toString());
    const QJsonValue timestampValue = object.value(QLatin1String("timestamp"));
    const auto timestamp = timestampValue.isDouble() ? fromUnixSeconds(timestampValue) : std::nullopt;
    if (!level || !timestamp)
        return std::nullopt;
    CrashBreadcrumb breadcrumb;
    breadcrumb.timestamp = *timestamp;
    breadcrumb.level = *level;
    breadcrumb.category = object.value(QLatin1String("category")).toString();
    breadcrumb.message = object.value(QLatin1String("message")).toString();
    // Without this check a missing type would be stored as an empty string instead of staying
    // absent, and would be written out on the next save.
    if (object.value(QLatin1String("type")).isString())
        breadcrumb.type = object.value(QLatin1String("type")).toString();
    breadcrumb.data = object.value(QLatin1String("data")).toObject().toVariantMap();
    return breadcrumb;
}

CrashEvent CrashEvent::make(CrashReportLevel level)
{
    CrashEvent event;
    // The Id128 format leaves out the braces and hyphens of a UUID, which gives the 32 digits
    // eventId calls for.
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.level = level;
    return event;
}

QJsonObject CrashEvent::toJson() const
{
    QJsonObject object {
        { QStringLiteral("event_id"), eventId },
        { QStringLiteral("timestamp"), unixSeconds(timestamp) },
        { QStringLiteral("platform"), QStringLiteral("native") },
        { QStringLiteral("level"), vx::toString(level) },
        { QStringLiteral("environment"), environment },
        { QStringLiteral("release"), release },
        { QStringLiteral("dist"), dist },
    };
    insertIfPresent(object, QStringLiteral("message"), message);
    insertIfPresent(object, QStringLiteral("logger"), logger);
    insertIfPresent(object, QStringLiteral("transaction"), transaction);
    insertIfPresent(object, QStringLiteral("server_name"), serverName);
    // Fingerprint and tags are written whenever they are set, even if empty. The plain collections
    // below have no unset state, so they are left out when empty.
    if (fingerprint)
        object.insert(QStringLiteral("fingerprint"), QJsonArray::fromStringList(*fingerprint));
    if (tags)
        object.insert(QStringLiteral("tags"), stringMap(*tags));
    if (!contexts.isEmpty())
        object.insert(QStringLiteral("contexts"), contextsJson(contexts));
    if (!extra.isEmpty())
        object.insert(QStringLiteral("extra"), QJsonObject::fromVariantMap(extra));
    if (!exceptions.isEmpty()) {
        QJsonArray values;
        for (const CrashException& exception : exceptions) {
            QJsonObject e;
            insertIfPresent(e, QStringLiteral("type"), exception.type);
            insertIfPresent(e, QStringLiteral("value"), exception.value);
            if (exception.mechanismType)
                e.insert(
                    QStringLiteral("mechanism"), QJsonObject { { QStringLiteral("type"), *exception.mechanismType } });
            // The vx:: is needed: inside this member function the name toJson finds
            // CrashEvent::toJson() first, which takes no argument and hides the free functions.
            if (exception.stackTrace)
                e.insert(QStringLiteral("stacktrace"), vx::toJson(*exception.stackTrace));
            values.append(e);
        }
        object.insert(QStringLiteral("exception"), QJsonObject { { QStringLiteral("values"), values } });
    }
    if (stackTrace)
        object.insert(QStringLiteral("stacktrace"), vx::toJson(*stackTrace));
    if (!threads.isEmpty()) {
        QJsonArray values;
        for (const CrashThread& thread : threads) {
            // The crashed flag is written for each thread, true or false; name and stack trace
            // appear only when known.
            QJsonObject t { { QStringLiteral("crashed"), thread.crashed } };
            insertIfPresent(t, QStringLiteral("name"), thread.name);
            if (thread.stackTrace)
                t.insert(QStringLiteral("stacktrace"), vx::toJson(*thread.stackTrace));
            values.append(t);
        }
        object.insert(QStringLiteral("threads"), QJsonObject { { QStringLiteral("values"), values } });
    }
    if (!breadcrumbs.isEmpty()) {
        QJsonArray values;
        for (const CrashBreadcrumb& breadcrumb : breadcrumbs)
            values.append(vx::toJson(breadcrumb));
        object.insert(QStringLiteral("breadcrumbs"), QJsonObject { { QStringLiteral("values"), values } });
    }
    return object;
}

void CrashScope::addBreadcrumb(CrashBreadcrumb breadcrumb)
{
    breadcrumbs.append(std::move(breadcrumb));
    // Trims the whole excess, not just one entry, because maxBreadcrumbs can be lowered at any
    // time. With 100 stored and the limit reduced to 10, the next call reaches 101 and removes the
    // oldest 91. A limit of 0 keeps nothing.
    if (breadcrumbs.size() > maxBreadcrumbs)
        breadcrumbs.remove(0, breadcrumbs.size() - maxBreadcrumbs);
}

void CrashScope::applyTo(CrashEvent& event) const
{
    if (!tags.isEmpty()) {
        // Starts from the scope's tags and inserts the event's over them, since insert() replaces
        // existing keys: scope {a: 1, b: 2} and event {b: 3} give {a: 1, b: 3}. When the scope has
        // no tags, the event's stay as they are, unset included.
        QMap<QString, QString> merged = tags;
        if (event.tags)
            merged.insert(*event.tags);
        event.tags = merged;
    }
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        // Contexts are matched by name and taken whole. If both sides have one of the same name,
        // the event's is kept and no fields from the scope's are mixed in.
        if (!event.contexts.contains(it.key()))
            event.contexts.insert(it.key(), it.value());
    }
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (!event.extra.contains(it.key()))
            event.extra.insert(it.key(), it.value());
    }
    // The two lists are never joined: an event with even one breadcrumb of its own gets none from
    // the scope.
    if (event.breadcrumbs.isEmpty())
        event.breadcrumbs = breadcrumbs;
}

// Writes all four keys even when they are empty, and the breadcrumbs as a plain array rather than
// the "values" object an event uses. maxBreadcrumbs is not written, so a scope read back has the
// default limit.
QJsonObject CrashScope::toJson() const
{
    QJsonArray crumbs;
    for (const CrashBreadcrumb& breadcrumb : breadcrumbs)
        crumbs.append(vx::toJson(breadcrumb));
    return {
        { QStringLiteral("tags"), stringMap(tags) },
        { QStringLiteral("contexts"), contextsJson(contexts) },
        { QStringLiteral("extra"), QJsonObject::fromVariantMap(extra) },
        { QStringLiteral("breadcrumbs"), crumbs },
    };
}

// A missing key, or one of the wrong JSON type, reads as an empty object or array, so an empty
// object gives an empty scope.
CrashScope CrashScope::fromJson(const QJsonObject& object)
{
    CrashScope scope;
    const QJsonObject tags = object.value(QLatin1String("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        // Tags that are not strings are skipped, because toString() would turn a number into an
        // empty tag value.
        if (it.value().isString())
            scope.tags.insert(it.key(), it.value().toString());
    }
    const QJsonObject contexts = object.value(QLatin1String("contexts")).toObject();
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        if (it.value().isObject())
            scope.contexts.insert(it.key(), it.value().toObject().toVariantMap());
    }
    scope.extra = object.value(QLatin1String("extra")).toObject().toVariantMap();
    for (const QJsonValue& value : object.value(QLatin1String("breadcrumbs")).toArray()) {
        // An element that is not an object reads as an empty one, has no level and is dropped.
        // Going through addBreadcrumb() applies the limit here too: of 150 valid stored entries
        // the last 100 remain.
        if (auto breadcrumb = crashBreadcrumbFromJson(value.toObject()))
            scope.addBreadcrumb(std::move(*breadcrumb));
    }
    return scope;
}

} // namespace vx
