/*
 * Converts a task record to JSON and back. Both writers run through one member list, so the value
 * form and the text form carry the same keys and differ only in the callbacks that receive each
 * pair. Reading goes key by key through a single reader, whose failed state is shared by the steps
 * and checked before the record is returned, so a record comes out whole or not at all. A new
 * field has to be added to the member list and to the reading side alike.
 */
#include "Features/Torrents/Model/TorrentTaskRecord.h"

#include "Features/Torrents/Model/ModelSupport.h"

#include <QJsonArray>

namespace vx {

namespace {

    // Every member in field order as (key, JSON text); absent optionals are left out.
    template <class Add, class AddEncoded> void writeMembers(const TorrentTaskRecord& r, Add add, AddEncoded addEncoded)
    {
        // The id and the source have JSON forms of their own, so they go through the second
        // callback, which asks each for the form that the output needs.
        addEncoded(QStringLiteral("id"), r.id);
        add(QStringLiteral("guid"), r.guid);
        if (r.didReportDownloadCompletion)
            add(QStringLiteral("didReportDownloadCompletion"), *r.didReportDownloadCompletion);
        add(QStringLiteral("name"), r.name);
        addEncoded(QStringLiteral("source"), r.source);
        add(QStringLiteral("savePath"), r.savePath);
        add(QStringLiteral("addedDate"), json::encodeDate(r.addedDate));
        if (r.completedDate)
            add(QStringLiteral("completedDate"), json::encodeDate(*r.completedDate));
        if (r.seedingDate)
            add(QStringLiteral("seedingDate"), json::encodeDate(*r.seedingDate));
        if (r.resumeData)
            add(QStringLiteral("resumeData"), json::encodeData(*r.resumeData));
        if (r.downloadTargetBookmarkData)
            add(QStringLiteral("downloadTargetBookmarkData"), json::encodeData(*r.downloadTargetBookmarkData));
        if (r.verificationStartedAt)
            add(QStringLiteral("verificationStartedAt"), json::encodeDate(*r.verificationStartedAt));
        // This flag and the three totals are written even when false or zero, because reading
        // requires their keys.
        add(QStringLiteral("verificationShouldPauseAfterCompletion"), r.verificationShouldPauseAfterCompletion);
        add(QStringLiteral("totalDownloaded"), r.totalDownloaded);
        add(QStringLiteral("totalUploaded"), r.totalUploaded);
        add(QStringLiteral("totalSize"), r.totalSize);
        // A present but empty list is still written, as an empty array, so that it stays distinct
        // from an absent one.
        if (r.filePriorities) {
            QJsonArray priorities;
            for (const qint64 priority : *r.filePriorities)
                priorities.append(priority);
            add(QStringLiteral("filePriorities"), priorities);
        }
        if (r.fileRenames)
            add(QStringLiteral("fileRenames"), QJsonArray::fromStringList(*r.fileRenames));
    }

    // Reads an array whose elements must all pass isKind, a pointer to a QJsonValue test such as
    // isDouble, and converts each one. The result is nullopt both for a missing key and for a
    // failure, so only reader.failed() tells the two apart. One bad element drops the whole list.
    template <class Element, class Convert>
    std::optional<QList<Element>> optionalArray(
        json::ObjectReader& reader, const QString& key, bool (QJsonValue::*isKind)() const, Convert convert)
    {
        // Stopping after an earlier failure keeps this helper from reporting a second error over
        // the first.
        if (reader.failed() || !reader.contains(key))
            return std::nullopt;
        const QJsonValue value = reader.object().value(key);
        if (!value.isArray()) {
            reader.fail(JsonDecodingError::Kind::TypeMismatch, reader.pathTo(key),
                QStringLiteral("Expected to decode Array but found ") + json::typeName(value)
                    + QStringLiteral(" instead."));
            return std::nullopt;
        }
        QList<Element> elements;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!(array[i].*isKind)()) {
                // The element's index joins the path: a string in third place of "filePriorities"
                // is reported under that key followed by "2".
                reader.fail(JsonDecodingError::Kind::TypeMismatch, reader.pathTo(key) << QString::number(i),
                    QStringLiteral("Unexpected element in ") + key + QStringLiteral("."));
                return std::nullopt;
            }
            elements << convert(array[i]);
        }
        return elements;
    }

} // namespace

QJsonValue TorrentTaskRecord::toJsonValue() const
{
    QJsonObject object;
    // QJsonObject keeps its keys sorted, so the order in which the members arrive is lost here;
    // toJson is the form that keeps it.
    writeMembers(
        *this, [&](const QString& key, const QJsonValue& value) { object.insert(key, value); },
        [&](const QString& key, const auto& nested) { object.insert(key, nested.toJsonValue()); });
    return object;
}

QByteArray TorrentTaskRecord::toJson() const
{
    json::OrderedObjectWriter writer;
    // Nested objects are added as finished text, since passing them through a QJsonObject would
    // sort their keys.
    writeMembers(
        *this, [&](const QString& key, const QJsonValue& value) { writer.add(key, value); },
        [&](const QString& key, const auto& nested) { writer.addEncoded(key, nested.toJson()); });
    return writer.finish();
}

std::optional<TorrentTaskRecord> TorrentTaskRecord::fromJsonValue(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    json::ObjectReader reader(value, codingPath, error);
    TorrentTaskRecord r;

    // Decodes a member that has its own fromJsonValue. That decoder gets the same error object and
    // the member's path, so on failure the reader is only marked as failed, without details. The
    // target field is assigned on success only.
    const auto nested = [&](const QString& key, auto decode, auto& into) {
        const QJsonValue member = reader.required(key);
        if (reader.failed())
            return;
        auto decoded = decode(member, error, reader.pathTo(key));
        if (!decoded) {
            reader.markFailed();
            return;
        }
        into = std::move(*decoded);
    };

    nested(QStringLiteral("id"), &TorrentTaskID::fromJsonValue, r.id);
    r.guid = reader.requiredString(QStringLiteral("guid"));
    r.didReportDownloadCompletion = reader.optionalBool(QStringLiteral("didReportDownloadCompletion"));
    r.name = reader.requiredString(QStringLiteral("name"));
    nested(QStringLiteral("source"), &TorrentTaskSource::fromJsonValue, r.source);
    r.savePath = reader.requiredString(QStringLiteral("savePath"));
    r.addedDate = reader.requiredDate(QStringLiteral("addedDate"));
    r.completedDate = reader.optionalDate(QStringLiteral("completedDate"));
    r.seedingDate = reader.optionalDate(QStringLiteral("seedingDate"));
    r.resumeData = reader.optionalData(QStringLiteral("resumeData"));
    r.downloadTargetBookmarkData = reader.optionalData(QStringLiteral("downloadTargetBookmarkData"));
    r.verificationStartedAt = reader.optionalDate(QStringLiteral("verificationStartedAt"));
    r.verificationShouldPauseAfterCompletion
        = reader.requiredBool(QStringLiteral("verificationShouldPauseAfterCompletion"));
    r.totalDownloaded = reader.requiredInt64(QStringLiteral("totalDownloaded"));
    r.totalUploaded = reader.requiredInt64(QStringLiteral("totalUploaded"));
    r.totalSize = reader.requiredInt64(QStringLiteral("totalSize"));
    // isDouble holds for each JSON number, whole or not, since QJsonValue has no separate integer
    // kind. The cast drops a fraction, so 4.7 reads as 4.
    r.filePriorities = optionalArray<qint64>(reader, QStringLiteral("filePriorities"), &QJsonValue::isDouble,
        [](const QJsonValue& element) { return qint64(element.toDouble()); });
    // An empty array gives a present, empty list and is stored as such; only a nullopt leaves the
    // field absent.
    if (auto renames = optionalArray<QString>(reader, QStringLiteral("fileRenames"), &QJsonValue::isString,
            [](const QJsonValue& element) { return element.toString(); }))
        r.fileRenames = QStringList(*renames);

    // The reads above carry on after a failure, so the record may be partly filled at this point.
    // This check keeps it from reaching the caller.
    if (reader.failed())
        return std::nullopt;
    return r;
}

// Handing fromJsonValue to decodeDocument makes text and parsed values follow the same member
// rules.
std::optional<TorrentTaskRecord> TorrentTaskRecord::fromJson(const QByteArray& text, JsonDecodingError* error)
{
    return model::decodeDocument<TorrentTaskRecord>(text, error, &TorrentTaskRecord::fromJsonValue);
}

} // namespace vx
