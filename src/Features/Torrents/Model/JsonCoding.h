#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// Why reading a keyed (JSON) form failed. The whole value fails; there is no
// partial result. `codingPath` names the keys from the document's root to the
// value at fault, so a message can say which key was missing or wrong.
struct JsonDecodingError {
    enum class Kind {
        KeyNotFound, // a required key is missing
        ValueNotFound, // a required key holds null
        TypeMismatch, // a value of another type, or a malformed object
        DataCorrupted, // right type, but no valid value (unknown raw value, bad date, bad base64, not JSON)
    };
    Kind kind = Kind::DataCorrupted;
    QStringList codingPath;
    QString debugDescription;

    // "<path>: <debugDescription>", or the description alone at the root.
    QString message() const;
    friend bool operator==(const JsonDecodingError&, const JsonDecodingError&) = default;
};

namespace json {

    // Dates in every JSON form are ISO-8601 in UTC with milliseconds
    // ("2024-05-01T12:30:00.250Z"); reading accepts any ISO-8601 date-time with a zone.
    QJsonValue encodeDate(const QDateTime& date);
    // Byte buffers are base64 text.
    QJsonValue encodeData(const QByteArray& data);

    // Writes an object with its keys in the order they were added (QJsonObject
    // would sort them), as compact JSON text.
    class OrderedObjectWriter {
    public:
        void add(const QString& key, const QJsonValue& value);
        void addEncoded(const QString& key, const QByteArray& jsonText); // a nested ordered value
        QByteArray finish() const;

    private:
        QList<QPair<QString, QByteArray>> members_;
    };

    // Compact JSON text of a single value of any type (strings and numbers included).
    QByteArray valueText(const QJsonValue& value);

    // Parses a document whose root is any JSON value. Fails with DataCorrupted
    // "The given data was not valid JSON." when the text does not parse.
    std::optional<QJsonValue> parse(const QByteArray& text, JsonDecodingError* error);

    // Reads typed members of one object. The first failure is recorded in the
    // error (when given) and turns every later read into a no-op that returns
    // an empty value, so a decoder reads all its fields and checks failed() once.
    class ObjectReader {
    public:
        // Fails at once with TypeMismatch when `value` is not an object.
        ObjectReader(const QJsonValue& value, QStringList codingPath, JsonDecodingError* error);

        bool failed() const { return failed_; }
        const QJsonObject& object() const { return object_; }
        QStringList pathTo(const QString& key) const;

        bool contains(const QString& key) const; // present and not null
        QJsonValue required(const QString& key); // fails when missing or null

        QString requiredString(const QString& key);
        std::optional<QString> optionalString(const QString& key);
        bool requiredBool(const QString& key);
        std::optional<bool> optionalBool(const QString& key);
        qint64 requiredInt64(const QString& key);
        std::optional<double> optionalDouble(const QString& key);
        QDateTime requiredDate(const QString& key);
        std::optional<QDateTime> optionalDate(const QString& key);
        std::optional<QByteArray> optionalData(const QString& key);

        // Records a failure found by the caller (for nested values).
        void fail(JsonDecodingError::Kind kind, const QStringList& path, const QString& description);
        // Adopts the failure of a nested decoder that already filled the error.
        void markFailed() { failed_ = true; }

    private:
        QJsonObject object_;
        QStringList path_;
        JsonDecodingError* error_;
        bool failed_ = false;
    };

    // Fills `error` (when given) and returns false; for decoders of single values.
    bool fail(
        JsonDecodingError* error, JsonDecodingError::Kind kind, const QStringList& path, const QString& description);

    // "String", "Number", "Bool", "Array", "Object", "null" — for type-mismatch texts.
    QString typeName(const QJsonValue& value);

} // namespace json
} // namespace vx
