/*
 * Turns experiment assignments into compact JSON and back, and maps integer status codes to kinds
 * and log names. Encoding writes one object member per assignment; decoding parses the root object
 * and passes each member through a strict check that yields a complete assignment or nothing.
 * Dates cross the boundary as fractional seconds, with one function for each direction.
 * ABTestCache decodes once in its constructor and encodes after each store. No state is kept
 * between calls.
 */
#include "Shared/ABTest/ABTestAssignment.h"

#include "Shared/Persistence/StoredSeconds.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    // 2001-01-01 00:00:00 UTC in seconds since 1970.
    constexpr double kReferenceDateUnixSeconds = 978'307'200.0;

    // A JSON number that holds a whole value a signed 64-bit integer can carry.
    std::optional<qint64> wholeNumber(const QJsonValue& value)
    {
        if (!value.isDouble())
            return std::nullopt;
        const double d = value.toDouble();
        // The lower bound, -2^63, is a valid qint64 and passes; the upper one, 2^63, is the first
        // value too large, hence >= there. The check must precede the cast below, since casting an
        // out-of-range double is undefined behaviour. So 3.0 passes and 3.5 does not.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            return std::nullopt;
        // Reads the integer from the JSON value itself, because a double is exact only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        return value.toInteger(static_cast<qint64>(d));
    }

    std::optional<ABTestAssignment> decodeAssignment(const QJsonValue& value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        // An absent member reads as an undefined value, which fails the type checks below just as
        // a wrong type does.
        const QJsonValue key = object.value(QLatin1String("key"));
        const auto status = wholeNumber(object.value(QLatin1String("status")));
        const QJsonValue parameters = object.value(QLatin1String("parameters"));
        const QJsonValue raw = object.value(QLatin1String("rawParameters"));
        const auto ttl = wholeNumber(object.value(QLatin1String("ttlSeconds")));
        const QJsonValue matched = object.value(QLatin1String("matched"));
        const QJsonValue matchedGroup = object.value(QLatin1String("matchedGroup"));
        const QJsonValue expiresAt = object.value(QLatin1String("expiresAt"));
        // A negative lifetime is never written: an entry with one is damaged.
        if (!key.isString() || !status || !parameters.isObject() || !ttl || *ttl < 0 || !matched.isString()
            || !matchedGroup.isString() || !expiresAt.isDouble())
            return std::nullopt;

        ABTestAssignment assignment;
        assignment.key = key.toString();
        assignment.status = ABTestAssignmentStatus::fromCode(*status);
        const QJsonObject parameterObject = parameters.toObject();
        for (auto it = parameterObject.begin(); it != parameterObject.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            assignment.parameters.insert(it.key(), it.value().toString());
        }
        // Only an absent member leaves rawParameters unset; an explicit JSON null is not undefined
        // and rejects the entry.
        if (!raw.isUndefined()) {
            if (!raw.isString())
                return std::nullopt;
            const auto decoded
                = QByteArray::fromBase64Encoding(raw.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            assignment.rawParameters = *decoded;
        }
        assignment.ttlSeconds = *ttl;
        assignment.matched = matched.toString();
        assignment.matchedGroup = matchedGroup.toString();
        // The stored expiry is taken as it is, not worked out again from ttlSeconds, so reloading
        // never prolongs an entry.
        assignment.expiresAt = ABTestStoredForm::dateFromReferenceSeconds(expiresAt.toDouble());
        return assignment;
    }

} // namespace

ABTestAssignmentStatus ABTestAssignmentStatus::fromCode(qint64 code)
{
    ABTestAssignmentStatus status;
    // Kept for every code, so an Unknown status is written back with the number it came with.
    status.code_ = code;
    switch (code) {
    case -1:
        status.kind_ = Kind::NoMatch;
        break;
    case 0:
        status.kind_ = Kind::DefaultConfig;
        break;
    case 1:
        status.kind_ = Kind::Experiment;
        break;
    default:
        status.kind_ = Kind::Unknown;
        break;
    }
    return status;
}

QString ABTestAssignmentStatus::logName() const
{
    switch (kind_) {
    case Kind::NoMatch:
        return QStringLiteral("no_match");
    case Kind::DefaultConfig:
        return QStringLiteral("default_config");
    case Kind::Experiment:
        return QStringLiteral("experiment");
    case Kind::Unknown:
        break;
    }
    // Reached only for Unknown: code 7 gives "unknown_7", code -5 gives "unknown_-5".
    return QStringLiteral("unknown_") + QString::number(code_);
}

namespace ABTestStoredForm {

    double secondsSinceReferenceDate(const QDateTime& date)
    {
        // Dividing as a double keeps the milliseconds: 978307200500 ms gives 0.5. Dates before
        // 2001 come out negative.
        return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateUnixSeconds;
    }

    QDateTime dateFromReferenceSeconds(double seconds)
    {
        // NaN (no JSON number is one) reads as the earliest date: long expired.
        return StoredSeconds::toDate(seconds, StoredSeconds::referenceDateUnixMSecs)
            .value_or(QDateTime::fromMSecsSinceEpoch(-StoredSeconds::limitUnixMSecs, Qt::UTC));
    }

    QByteArray encode(const ABTestAssignments& assignments)
    {
        QJsonObject root;
        for (const ABTestAssignment& assignment : assignments) {
            QJsonObject parameters;
            for (auto it = assignment.parameters.begin(); it != assignment.parameters.end(); ++it)
                parameters.insert(it.key(), it.value());
            QJsonObject entry {
                { QStringLiteral("key"), assignment.key },
                { QStringLiteral("status"), assignment.status.code() },
                { QStringLiteral("parameters"), parameters },
                { QStringLiteral("ttlSeconds"), assignment.ttlSeconds },
                { QStringLiteral("matched"), assignment.matched },
                { QStringLiteral("matchedGroup"), assignment.matchedGroup },
                { QStringLiteral("expiresAt"), secondsSinceReferenceDate(assignment.expiresAt) },
            };
            // Base64 lets arbitrary bytes sit in a JSON string. An empty array is still written,
            // as an empty string, so it stays distinct from an absent one.
            if (assignment.rawParameters)
                entry.insert(
                    QStringLiteral("rawParameters"), QString::fromLatin1(assignment.rawParameters->toBase64()));
            root.insert(assignment.key, entry);
        }
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    }

    // All or nothing: one damaged entry discards the whole set, and ABTestCache then starts empty.
    // An empty object is valid and gives an empty map, while empty input is a parse error.
    std::optional<ABTestAssignments> decode(const QByteArray& bytes)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        const QJsonObject root = document.object();
        ABTestAssignments assignments;
        for (auto it = root.begin(); it != root.end(); ++it) {
            auto assignment = decodeAssignment(it.value());
            if (!assignment)
                return std::nullopt;
            // The map key is the member name; encode writes that name and the inner "key" from the
            // same field, so they agree in its output.
            assignments.insert(it.key(), std::move(*assignment));
        }
        return assignments;
    }

} // namespace ABTestStoredForm

} // namespace vx
