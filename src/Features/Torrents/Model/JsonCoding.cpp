/*
 * Turns values into compact JSON text and reads typed members back out of parsed JSON, recording
 * why a read failed. For writing, each member is encoded to text when it is added and the pieces
 * are joined at the end, which is how key order survives. For reading, parse() yields a root value
 * that an ObjectReader wraps; its typed getters build on required() and contains(). They share one
 * failure flag, so after a run of reads the caller has to check that flag before using the values.
 */
#include "Features/Torrents/Model/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace vx {

QString JsonDecodingError::message() const
{
    if (codingPath.isEmpty())
        return debugDescription;
    return codingPath.join(QLatin1Char('.')) + QStringLiteral(": ") + debugDescription;
}

namespace json {

    QJsonValue encodeDate(const QDateTime& date)
    {
        // Converting to UTC first makes the text end in Z: 14:30 at +02:00 is written as 12:30Z.
        return QJsonValue(date.toUTC().toString(Qt::ISODateWithMs));
    }

    QJsonValue encodeData(const QByteArray& data)
    {
        return QJsonValue(QString::fromLatin1(data.toBase64()));
    }

    QByteArray valueText(const QJsonValue& value)
    {
        // QJsonDocument only writes arrays and objects; wrap and strip the brackets.
        const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        // The number 5 becomes "[5]", three bytes, and taking one byte from index 1 leaves "5".
        return text.mid(1, text.size() - 2);
    }

    void OrderedObjectWriter::add(const QString& key, const QJsonValue& value)
    {
        // The value is turned into text here, so finish() only has to join strings.
        members_.append({ key, valueText(value) });
    }

    void OrderedObjectWriter::addEncoded(const QString& key, const QByteArray& jsonText)
    {
        // The text is inserted verbatim, so it must already be one complete JSON value; nothing
        // here checks it.
        members_.append({ key, jsonText });
    }

    // Members a = 1 and b = "x" give {"a":1,"b":"x"}, and no members give {}. Keys are not
    // compared, so a key added twice is written twice.
    QByteArray OrderedObjectWriter::finish() const
    {
        QByteArray out = "{";
        for (qsizetype i = 0; i < members_.size(); ++i) {
            if (i > 0)
                out += ',';
            // Encoding the key as a JSON string value supplies its quotes and escapes.
            out += valueText(QJsonValue(members_[i].first));
            out += ':';
            out += members_[i].second;
        }
        out += '}';
        return out;
    }

    bool fail(
        JsonDecodingError* error, JsonDecodingError::Kind kind, const QStringList& path, const QString& description)
    {
        // The constant false result lets a decoder report and leave in one statement, "return
        // fail(...)".
        if (error)
            *error = JsonDecodingError { kind, path, description };
        return false;
    }

    std::optional<QJsonValue> parse(const QByteArray& text, JsonDecodingError* error)
    {
        // Wrapping lets any value (a bare string, a number) be the document's root.
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("\n]"), &parseError);
        // The size test rejects what wrapping would otherwise let through: "1,2" becomes an array
        // of two elements, and empty text an array of none.
        if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
            fail(error, JsonDecodingError::Kind::DataCorrupted, {},
                QStringLiteral("The given data was not valid JSON."));
            return std::nullopt;
        }
        return document.array().first();
    }

    QString typeName(const QJsonValue& value)
    {
        switch (value.type()) {
        case QJsonValue::Null:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return QStringLiteral("Bool");
        case QJsonValue::Double:
            return QStringLiteral("Number");
        case QJsonValue::String:
            return QStringLiteral("String");
        case QJsonValue::Array:
            return QStringLiteral("Array");
        case QJsonValue::Object:
            return QStringLiteral("Object");
        // Undefined is Qt's marker for a value that is not there; it does not occur in JSON text.
        case QJsonValue::Undefined:
            break;
        }
        return QStringLiteral("undefined");
    }

    namespace {

        QString mismatch(const QString& expected, const QJsonValue& found)
        {
            return QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, typeName(found));
        }

        // Gives nothing only when both of Qt's ISO formats yield an invalid date, as they do for a
        // month 13.
        std::optional<QDateTime> parseDate(const QString& text)
        {
            QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!date.isValid())
                date = QDateTime::fromString(text, Qt::ISODate);
            if (!date.isValid())
                return std::nullopt;
            return date;
        }

    } // namespace

    ObjectReader::ObjectReader(const QJsonValue& value, QStringList codingPath, JsonDecodingError* error)
        : path_(std::move(codingPath))
        , error_(error)
    {
        // The failure carries the object's own path, since no key has been read yet. object_ stays
        // empty and failed_ is set, so the typed getters can still be called.
        if (!value.isObject()) {
            fail(JsonDecodingError::Kind::TypeMismatch, path_, mismatch(QStringLiteral("Object"), value));
            return;
        }
        object_ = value.toObject();
    }

    QStringList ObjectReader::pathTo(const QString& key) const
    {
        return path_ + QStringList { key };
    }

    void ObjectReader::fail(JsonDecodingError::Kind kind, const QStringList& path, const QString& description)
    {
        // Keeping the first failure matters because later ones are often just its consequences,
        // and writing them would overwrite the error the caller sees. The flag is set even when no
        // error object was given.
        if (failed_)
            return;
        failed_ = true;
        json::fail(error_, kind, path, description);
    }

    bool ObjectReader::contains(const QString& key) const
    {
        // Null counts as absent here, which is why the optional getters return nothing for both a
        // missing key and a null one.
        const auto it = object_.constFind(key);
        return it != object_.constEnd() && !it->isNull();
    }

    QJsonValue ObjectReader::required(const QString& key)
    {
        // After a failure the result is a plain null value, so callers must test failed_ and not
        // the value itself.
        if (failed_)
            return {};
        const auto it = object_.constFind(key);
        if (it == object_.constEnd()) {
            fail(JsonDecodingError::Kind::KeyNotFound, pathTo(key),
                QStringLiteral("No value associated with key \"%1\".").arg(key));
            return {};
        }
        if (it->isNull()) {
            fail(JsonDecodingError::Kind::ValueNotFound, pathTo(key),
                QStringLiteral("Expected a value for key \"%1\" but found null instead.").arg(key));
            return {};
        }
        return *it;
    }

    QString ObjectReader::requiredString(const QString& key)
    {
        const QJsonValue value = required(key);
        // This covers an earlier failure as well as one just recorded by required(); without it
        // the type check would run on a placeholder.
        if (failed_)
            return {};
        if (!value.isString()) {
            fail(JsonDecodingError::Kind::TypeMismatch, pathTo(key), mismatch(QStringLiteral("String"), value));
            return {};
        }
        return value.toString();
    }

    std::optional<QString> ObjectReader::optionalString(const QString& key)
    {
        if (failed_ || !contains(key))
            return std::nullopt;
        const QString value = requiredString(key);
        // A present value of the wrong type is a failure of the whole read, not an absent value;
        // the empty result alone does not tell the two apart.
        return failed_ ? std::nullopt : std::optional<QString>(value);
    }

    bool ObjectReader::requiredBool(const QString& key)
    {
        const QJsonValue value = required(key);
        if (failed_)
            return false;
        if (!value.isBool()) {
            fail(JsonDecodingError::Kind::TypeMismatch, pathTo(key), mismatch(QStringLiteral("Bool"), value));
            return false;
        }
        return value.toBool();
    }

    std::optional<bool> ObjectReader::optionalBool(const QString& key)
    {
        if (failed_ || !contains(key))
            return std::nullopt;
        const bool value = requiredBool(key);
        return failed_ ? std::nullopt : std::optional<bool>(value);
    }

    qint64 ObjectReader::requiredInt64(const QString& key)
    {
        const QJsonValue value = required(key);
        if (failed_)
            return 0;
        // Qt's isDouble() is true for every JSON number, whole ones included.
        if (!value.isDouble()) {
            fail(JsonDecodingError::Kind::TypeMismatch, pathTo(key), mismatch(QStringLiteral("Int64"), value));
            return 0;
        }
        // Qt keeps integral numbers exact; a fraction or a number past the
        // 64-bit range has no integer form (toInteger gives the fallback).
        constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 integer = value.toInteger(sentinel);
        if (integer == sentinel && value.toDouble() != static_cast<double>(sentinel)) {
            fail(JsonDecodingError::Kind::DataCorrupted, pathTo(key),
                QStringLiteral("Parsed JSON number <%1> does not fit in Int64.")
                    .arg(QString::fromLatin1(valueText(value))));
            return 0;
        }
        return integer;
    }

    std::optional<double> ObjectReader::optionalDouble(const QString& key)
    {
        if (failed_ || !contains(key))
            return std::nullopt;
        // contains() has already ruled out a missing or null value, so required() cannot fail here
        // and only the type is left to check.
        const QJsonValue value = required(key);
        if (!value.isDouble()) {
            fail(JsonDecodingError::Kind::TypeMismatch, pathTo(key), mismatch(QStringLiteral("Double"), value));
            return std::nullopt;
        }
        return value.toDouble();
    }

    QDateTime ObjectReader::requiredDate(const QString& key)
    {
        const QString text = requiredString(key);
        if (failed_)
            return {};
        const auto date = parseDate(text);
        // The JSON type was right and only the content is bad, hence DataCorrupted and not
        // TypeMismatch.
        if (!date) {
            fail(JsonDecodingError::Kind::DataCorrupted, pathTo(key),
                QStringLiteral("Expected date string to be ISO8601-formatted."));
            return {};
        }
        return *date;
    }

    std::optional<QDateTime> ObjectReader::optionalDate(const QString& key)
    {
        if (failed_ || !contains(key))
            return std::nullopt;
        const QDateTime date = requiredDate(key);
        return failed_ ? std::nullopt : std::optional<QDateTime>(date);
    }

    std::optional<QByteArray> ObjectReader::optionalData(const QString& key)
    {
        if (failed_ || !contains(key))
            return std::nullopt;
        const QString text = requiredString(key);
        if (failed_)
            return std::nullopt;
        // Without the abort option Qt skips characters outside the Base64 alphabet and returns
        // whatever bytes remain, so damaged text would pass as data.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            fail(JsonDecodingError::Kind::DataCorrupted, pathTo(key),
                QStringLiteral("Encountered Data is not valid Base64."));
            return std::nullopt;
        }
        return decoded.decoded;
    }

} // namespace json
} // namespace vx
