/*
 * Turns the bytes of a service answer into assignments and prepares short texts for the log.
 * parseResponse checks the JSON syntax, the root object, the code and the contexts in that order
 * and returns at the first check that fails, so a result with an error carries an empty response.
 * The value readers give none for what they can't read, and the caller picks the default. Nothing
 * here reads a clock: the current time comes in as an argument, which makes the expiry depend on
 * the input alone.
 */
#include "Shared/ABTest/ABTestResponseParsing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a newly added kind. InvalidJSON leaves the switch and falls to the parser's message.
QString ABTestParseError::localizedDescription() const
{
    switch (kind) {
    case Kind::UnsuccessfulCode:
        return QStringLiteral("ABTest response code was not 200 code=")
            + (code ? QString::number(*code) : QStringLiteral("none"));
    case Kind::InvalidRoot:
        return QStringLiteral("ABTest response root was not a JSON object.");
    case Kind::MissingContexts:
        return QStringLiteral("ABTest response did not contain contexts.");
    case Kind::InvalidJSON:
        break;
    }
    return jsonError;
}

namespace ABTestParsing {

    namespace {

        // 2^63 is exact as a double, whereas the largest qint64, 2^63 - 1, is not and would round
        // up to this value. The upper bound is therefore tested with >=.
        constexpr double kTwoToThe63 = 9223372036854775808.0;

        // The value of a number that is a 64-bit integer: one the parser kept
        // exactly (every digit, even where a double would round), or a double
        // holding an integer in range; none for any other number.
        std::optional<qint64> exactInteger(const QJsonValue& value)
        {
            // toInteger returns its default when the value is not a 64-bit integer, so two
            // different defaults tell a real 0 from a failure: 0 gives 0 and 0, while 2.5 gives 0
            // and 1 and yields none.
            const qint64 withZero = value.toInteger(0);
            return withZero == value.toInteger(1) ? std::optional<qint64>(withZero) : std::nullopt;
        }

        // A JSON number's integer part, clamped to the signed 64-bit range.
        qint64 clampedIntegerPart(const QJsonValue& value)
        {
            if (const auto exact = exactInteger(value))
                return *exact;
            const double d = value.toDouble();
            // Converting NaN or an out-of-range double to qint64 is undefined in C++, so these
            // cases are settled before any cast.
            if (std::isnan(d))
                return 0;
            if (d >= kTwoToThe63)
                return std::numeric_limits<qint64>::max();
            // -2^63 itself fits in a qint64, hence the strict comparison on this side.
            if (d < -kTwoToThe63)
                return std::numeric_limits<qint64>::min();
            // Rounds toward zero: 200.9 becomes 200 and -2.7 becomes -2.
            const double whole = std::trunc(d);
            // Integers the parser kept exactly keep every digit.
            return whole == d ? value.toInteger(static_cast<qint64>(whole)) : static_cast<qint64>(whole);
        }

        // Integers are printed from the qint64, so large ones keep their digits instead of taking
        // exponent form. Other numbers get the shortest text that reads back as the same double,
        // such as 0.1 or 1e+30.
        QString numberText(const QJsonValue& value)
        {
            if (const auto exact = exactInteger(value))
                return QString::number(*exact);
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        }

        // Gives none for null, arrays, objects and blank strings. parseResponse then leaves the
        // name out of the parameters map, though it stays in rawParameters.
        std::optional<QString> parameterValue(const QJsonValue& value)
        {
            auto text = textValue(value);
            if (text && text->isEmpty())
                return std::nullopt;
            return text;
        }

    } // namespace

    std::optional<qint64> integerValue(const QJsonValue& value)
    {
        switch (value.type()) {
        case QJsonValue::String: {
            static const QRegularExpression integerText(QStringLiteral("^[+-]?[0-9]+$"));
            const QString text = value.toString().trimmed();
            if (!integerText.match(text).hasMatch())
                return std::nullopt;
            // The pattern admits any number of digits, so the range is decided here: the string
            // "99999999999999999999" gives none, while the same digits as a JSON number are
            // clamped to the largest qint64.
            bool ok = false;
            const qint64 parsed = text.toLongLong(&ok, 10);
            return ok ? std::optional<qint64>(parsed) : std::nullopt;
        }
        case QJsonValue::Bool:
            return value.toBool() ? 1 : 0;
        case QJsonValue::Double:
            return clampedIntegerPart(value);
        default:
            return std::nullopt;
        }
    }

    std::optional<QString> textValue(const QJsonValue& value)
    {
        switch (value.type()) {
        case QJsonValue::String: {
            QString text = value.toString().trimmed();
            if (text.isEmpty())
                return std::nullopt;
            return text;
        }
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            return numberText(value);
        default:
            return std::nullopt;
        }
    }

    // The set answers whether a key was seen and the list keeps the order: " a", "a", "", "b"
    // becomes "a", "b".
    QStringList normalizedKeys(const QStringList& keys)
    {
        QStringList normalized;
        QSet<QString> seen;
        for (const QString& key : keys) {
            const QString trimmed = key.trimmed();
            if (trimmed.isEmpty() || seen.contains(trimmed))
                continue;
            seen.insert(trimmed);
            normalized.append(trimmed);
        }
        return normalized;
    }

    ABTestParseResult parseResponse(const QByteArray& data, const QStringList& requestedKeys, const QDateTime& now)
    {
        ABTestParseResult result;
        QJsonParseError jsonError;
        const QJsonDocument document = QJsonDocument::fromJson(data, &jsonError);
        if (jsonError.error != QJsonParseError::NoError) {
            result.error
                = ABTestParseError { ABTestParseError::Kind::InvalidJSON, std::nullopt, jsonError.errorString() };
            return result;
        }
        if (!document.isObject()) {
            result.error = ABTestParseError { ABTestParseError::Kind::InvalidRoot, std::nullopt, {} };
            return result;
        }
        const QJsonObject root = document.object();
        const auto code = integerValue(root.value(QLatin1String("code")));
        // An empty optional also compares unequal to 200, so a missing or unreadable code ends
        // here too. The string "200" is accepted, since integerValue reads it as 200.
        if (code != 200) {
            result.error = ABTestParseError { ABTestParseError::Kind::UnsuccessfulCode, code, {} };
            return result;
        }
        const QJsonValue dataValue = root.value(QLatin1String("data"));
        // toObject gives an empty object for a value of another type, so this lookup can run
        // before the types are tested.
        const QJsonValue contextsValue = dataValue.toObject().value(QLatin1String("contexts"));
        bool contextsUsable = dataValue.isObject() && contextsValue.isArray();
        const QJsonArray contexts = contextsValue.toArray();
        // One element that is not an object rejects the whole answer. An empty array passes and
        // gives no error, no assignments and a contextCount of 0.
        for (const QJsonValue& context : contexts)
            contextsUsable = contextsUsable && context.isObject();
        if (!contextsUsable) {
            result.error = ABTestParseError { ABTestParseError::Kind::MissingContexts, std::nullopt, {} };
            return result;
        }

        ABTestParsedResponse& parsed = result.response;
        parsed.payloadRequestID = textValue(dataValue.toObject().value(QLatin1String("request_id")));
        parsed.contextCount = contexts.size();
        // Requested keys are trimmed here and each context's key in textValue, so outer blanks on
        // either side don't prevent a match.
        const QStringList normalized = normalizedKeys(requestedKeys);
        const QSet<QString> requested(normalized.begin(), normalized.end());

        for (const QJsonValue& contextValue : contexts) {
            const QJsonObject context = contextValue.toObject();
            const auto key = textValue(context.value(QLatin1String("key")));
            if (!key || !requested.contains(*key))
                continue;
            ABTestAssignment assignment;
            assignment.key = *key;
            assignment.status
                = ABTestAssignmentStatus::fromCode(integerValue(context.value(QLatin1String("status"))).value_or(-1));
            const qint64 ttl = integerValue(context.value(QLatin1String("ttl_seconds"))).value_or(0);
            // 7200 stays 7200, -5 becomes 0 and 99999999 becomes 31536000. A missing value counts
            // as 0, which makes the expiry equal to now.
            assignment.ttlSeconds = std::clamp<qint64>(ttl, 0, kMaximumTTLSeconds);
            const QJsonValue parametersValue = context.value(QLatin1String("parameters"));
            const QJsonObject parameters = parametersValue.isObject() ? parametersValue.toObject() : QJsonObject {};
            for (auto it = parameters.begin(); it != parameters.end(); ++it) {
                if (auto text = parameterValue(it.value()))
                    assignment.parameters.insert(it.key(), *text);
            }
            // QJsonObject keeps its member names sorted, nested objects included.
            assignment.rawParameters = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
            assignment.matched = textValue(context.value(QLatin1String("matched"))).value_or(QString());
            assignment.matchedGroup = textValue(context.value(QLatin1String("matched_group"))).value_or(QString());
            assignment.expiresAt = now.addSecs(assignment.ttlSeconds);
            parsed.assignments.insert(assignment.key, std::move(assignment));
        }
        return result;
    }

    QString requestIdentifier(const ABTestHTTPResponse& response)
    {
        const QString value = QString::fromUtf8(response.header("X-Request-Id").value_or(QByteArray())).trimmed();
        return value.isEmpty() ? QStringLiteral("none") : escapedLineBreaks(value);
    }

    QString bodyPreview(const QByteArray& body)
    {
        if (body.isEmpty())
            return QStringLiteral("empty");
        const QString notText = QStringLiteral("non_utf8_bytes_") + QString::number(body.size());
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder converts when its result is assigned to the QString, so hasError is
        // meaningful only after this line.
        QString text = decoder.decode(body);
        if (decoder.hasError())
            return notText;
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text = text.trimmed();
        // A body of nothing but blanks would leave an empty field in the log, so it is reported by
        // its size as well.
        if (text.isEmpty())
            return notText;
        // Cut by characters (code points), never inside a surrogate pair.
        qsizetype codePoints = 0;
        qsizetype cut = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A low surrogate belongs to the character already counted at its high surrogate.
            if (text.at(i).isLowSurrogate())
                continue;
            // Reached only when a 501st character exists, so a text of exactly 500 is left whole
            // and gets no dots.
            if (codePoints == 500) {
                cut = i;
                break;
            }
            ++codePoints;
        }
        if (cut >= 0)
            text = text.left(cut) + QStringLiteral("...");
        return escapedLineBreaks(text);
    }

    QString escapedLineBreaks(const QString& text)
    {
        QString escaped = text;
        escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return escaped;
    }

} // namespace ABTestParsing
} // namespace vx
