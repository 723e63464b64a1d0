/*
 * Moves torrent tasks between a SQL row, an entity with one typed member per column, and the
 * record and control-state types. One descriptor table ties each attribute to its column name and
 * member, and binding, comparing, reading and building SQL all go through it. To change a row, a
 * caller reads an entity with selectList and readFrom, keeps a copy, applies a mapping to the
 * entity and calls update with the copy, which writes just the columns that differ. A new row goes
 * through insert, which also fills in the row id that later updates select by.
 */
#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskEntity.h"

#include "Shared/Persistence/StoreConnection.h"
#include "Shared/Persistence/StoredSeconds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QUuid>

#include <array>
#include <cmath>
#include <variant>

namespace vx {

namespace {

    // 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
    constexpr qint64 referenceDateMSecs = 978307200000LL;

    using Member = std::variant<std::optional<QString> TorrentTaskEntity::*, std::optional<double> TorrentTaskEntity::*,
        std::optional<QByteArray> TorrentTaskEntity::*, std::optional<qint64> TorrentTaskEntity::*,
        bool TorrentTaskEntity::*, qint64 TorrentTaskEntity::*, double TorrentTaskEntity::*>;

    // Ties one column to one entity member. The variant alternative held by the member pointer
    // carries the C++ type, which decides how the value is bound, compared and read back.
    struct Descriptor {
        const char* name;
        Member member;
    };

    using E = TorrentTaskEntity;
    // The order must match the Attribute enum, because descriptor() indexes this array by the
    // enum's numeric value. Two swapped entries would still compile, but reads and writes would
    // use the wrong column. The names go into the SQL text as they stand, so they must equal the
    // table's column names.
    const std::array<Descriptor, TorrentTaskEntity::attributeCount> descriptors { {
        { "infoHash", &E::infoHash },
        { "guid", &E::guid },
        { "name", &E::name },
        { "sourceKind", &E::sourceKind },
        { "torrentFilePath", &E::torrentFilePath },
        { "magnetLink", &E::magnetLink },
        { "remoteURLString", &E::remoteURLString },
        { "savePath", &E::savePath },
        { "addedDate", &E::addedDate },
        { "completedDate", &E::completedDate },
        { "seedingDate", &E::seedingDate },
        { "resumeData", &E::resumeData },
        { "resumeDataTotalDownloaded", &E::resumeDataTotalDownloaded },
        { "resumeDataTotalSize", &E::resumeDataTotalSize },
        { "downloadTargetBookmarkData", &E::downloadTargetBookmarkData },
        { "verificationStartedAt", &E::verificationStartedAt },
        { "verificationShouldPauseAfterCompletion", &E::verificationShouldPauseAfterCompletion },
        { "totalDownloaded", &E::totalDownloaded },
        { "totalUploaded", &E::totalUploaded },
        { "totalSize", &E::totalSize },
        { "didReportDownloadCompletion", &E::didReportDownloadCompletion },
        { "pauseReasonRawValue", &E::pauseReasonRawValue },
        { "scheduledStartDate", &E::scheduledStartDate },
        { "hasStopSeedingRatioOverride", &E::hasStopSeedingRatioOverride },
        { "stopSeedingRatioOverride", &E::stopSeedingRatioOverride },
        { "finderLabelsRawValue", &E::finderLabelsRawValue },
        { "filePrioritiesRawValue", &E::filePrioritiesRawValue },
        { "fileRenamesRawValue", &E::fileRenamesRawValue },
    } };

    // There is no range check: the attribute must be one of the attributeCount enum values.
    const Descriptor& descriptor(TorrentTaskEntity::Attribute attribute)
    {
        return descriptors[size_t(attribute)];
    }

    // QtSql binds a null QString or QByteArray as NULL; a present value must stay
    // present even when empty.
    QString presentString(const QString& value)
    {
        return value.isNull() ? QString::fromLatin1("") : value;
    }

    // The counterpart for BLOB values. It is used when binding and again in readFrom, so a
    // zero-length value stays a non-null QByteArray in both directions.
    QByteArray presentBytes(const QByteArray& value)
    {
        return value.isNull() ? QByteArray("") : value;
    }

    // Merges several lambdas into one callable, so that std::visit picks the one whose parameter
    // is the member pointer type at hand. A new alternative in Member then fails to compile until
    // each visitor built this way handles it.
    template <class... Ts> struct Overloaded : Ts... {
        using Ts::operator()...;
    };
    template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

    // Accepts an optional sign followed by ASCII digits and nothing else: "+3" gives 3, while an
    // empty text, a lone "-", " 3" and "3a" give no value. The digits are checked by hand because
    // toLongLong alone is more lenient, for instance about surrounding spaces. A number too large
    // for 64 bits, such as 9223372036854775808, also gives no value.
    std::optional<qint64> parseDecimalInteger(QStringView text)
    {
        qsizetype start = 0;
        if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
            start = 1;
        if (start == text.size())
            return std::nullopt;
        for (qsizetype i = start; i < text.size(); ++i) {
            if (text[i].unicode() < u'0' || text[i].unicode() > u'9')
                return std::nullopt;
        }
        bool ok = false;
        const qint64 value = text.toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }

    // An absent date stays absent and is stored as NULL. A date that is present but invalid is
    // stored as the distant past, so it still counts as set.
    std::optional<double> storedOptionalDate(const std::optional<QDateTime>& date)
    {
        if (!date)
            return std::nullopt;
        return StoredDate::fromDateTime(*date);
    }

    // The reverse of storedOptionalDate: NULL stays absent, while a stored number that cannot be
    // turned into a date reads as the distant past, not as absent.
    std::optional<QDateTime> readOptionalDate(const std::optional<double>& stored)
    {
        if (!stored)
            return std::nullopt;
        return StoredDate::toDateTime(*stored);
    }

} // namespace

namespace StoredDate {

    // Seconds since the reference date, with milliseconds as the fraction. For 2001-01-01
    // 00:00:01.500 UTC this is (978307201500 - 978307200000) / 1000.0 = 1.5; earlier dates come
    // out negative.
    double fromDateTime(const QDateTime& date)
    {
        if (!date.isValid())
            return distantPastValue;
        return double(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
    }

    QDateTime toDateTime(double stored)
    {
        // A REAL column cannot hold NaN (SQLite stores NULL instead), but the
        // distant past is what an unreadable date reads as anywhere.
        if (const auto date = StoredSeconds::toDate(stored, referenceDateMSecs))
            return *date;
        // This calls the function again with the fallback value, so distantPastValue must itself
        // be convertible by StoredSeconds::toDate, or the recursion would not end.
        return toDateTime(distantPastValue);
    }

    // Goes through toDateTime so that the result equals what a stored distantPastValue reads as.
    QDateTime distantPast()
    {
        return toDateTime(distantPastValue);
    }

} // namespace StoredDate

// The INSERT and UPDATE texts below spell the table name out themselves, so a rename has to change
// them as well.
const QString TorrentTaskEntity::entityName = QStringLiteral("TorrentTaskEntity");

QString TorrentTaskEntity::attributeName(Attribute attribute)
{
    return QString::fromLatin1(descriptor(attribute).name);
}

// Built once, on first use, in enum order. That order fixes the column order of INSERT and the
// order in which changedAttributes reports differences.
const TorrentTaskEntity::Attributes& TorrentTaskEntity::allAttributes()
{
    static const Attributes all = [] {
        Attributes list;
        for (int i = 0; i < attributeCount; ++i)
            list << Attribute(i);
        return list;
    }();
    return all;
}

// These are the columns that writeControl sets, and the two must be kept in step. makeControlState
// also takes the task's id from infoHash, so a row read with this list alone yields a control
// state with an empty id.
const TorrentTaskEntity::Attributes& TorrentTaskEntity::controlAttributes()
{
    static const Attributes control { Attribute::PauseReasonRawValue, Attribute::ScheduledStartDate,
        Attribute::HasStopSeedingRatioOverride, Attribute::StopSeedingRatioOverride, Attribute::FinderLabelsRawValue };
    return control;
}

// An absent optional becomes an invalid QVariant, which is bound as NULL, while a present but
// empty text or BLOB is bound as an empty value. Flags are bound as the integers 1 and 0, which
// readFrom turns back into bool by testing for non-zero.
QVariant TorrentTaskEntity::boundValue(Attribute attribute) const
{
    return std::visit(
        Overloaded {
            [this](std::optional<QString> E::*m) {
                return (this->*m) ? QVariant(presentString(*(this->*m))) : QVariant();
            },
            [this](std::optional<double> E::*m) { return (this->*m) ? QVariant(*(this->*m)) : QVariant(); },
            [this](std::optional<QByteArray> E::*m) {
                return (this->*m) ? QVariant(presentBytes(*(this->*m))) : QVariant();
            },
            [this](std::optional<qint64> E::*m) {
                return (this->*m) ? QVariant::fromValue<qint64>(*(this->*m)) : QVariant();
            },
            [this](bool E::*m) { return QVariant::fromValue<qint64>((this->*m) ? 1 : 0); },
            [this](qint64 E::*m) { return QVariant::fromValue<qint64>(this->*m); },
            [this](double E::*m) { return QVariant(this->*m); },
        },
        descriptor(attribute).member);
}

// Applies the same member pointer to both entities. For optional members, absent differs from
// present but empty, so a change from NULL to an empty text counts as a change. Doubles are
// compared exactly, without a tolerance.
bool TorrentTaskEntity::hasEqualValue(const TorrentTaskEntity& other, Attribute attribute) const
{
    return std::visit([&](auto m) { return this->*m == other.*m; }, descriptor(attribute).member);
}

// The row id is not an attribute and is not compared. The result follows enum order, so the same
// set of changed columns gives the same UPDATE text each time, which is what lets StatementCache
// find the statement again.
TorrentTaskEntity::Attributes TorrentTaskEntity::changedAttributes(const TorrentTaskEntity& before) const
{
    Attributes changed;
    for (Attribute attribute : allAttributes()) {
        if (!hasEqualValue(before, attribute))
            changed << attribute;
    }
    return changed;
}

// rowid comes first, so attribute i of the list lands in result column i + 1. readFrom depends on
// this layout.
QString TorrentTaskEntity::selectList(const Attributes& attributes)
{
    QString list = QStringLiteral("rowid");
    for (Attribute attribute : attributes)
        list += QStringLiteral(", ") + attributeName(attribute);
    return list;
}

// The query must stand on a row, and its columns must come from selectList with the same
// attributes in the same order. Members that were not selected keep their defaults. Such a partial
// entity still works with update if the copy it is compared with was read with the same list,
// since the unread members are then equal and are not written.
TorrentTaskEntity TorrentTaskEntity::readFrom(const QSqlQuery& query, const Attributes& attributes)
{
    TorrentTaskEntity entity;
    entity.rowId = query.value(0).toLongLong();
    for (int i = 0; i < attributes.size(); ++i) {
        // Column 0 holds the row id.
        const int column = i + 1;
        const bool isNull = query.isNull(column);
        const QVariant value = isNull ? QVariant() : query.value(column);
        std::visit(Overloaded {
                       [&](std::optional<QString> E::*m) {
                           entity.*m = isNull ? std::nullopt : std::optional<QString>(value.toString());
                       },
                       [&](std::optional<double> E::*m) {
                           entity.*m = isNull ? std::nullopt : std::optional<double>(value.toDouble());
                       },
                       [&](std::optional<QByteArray> E::*m) {
                           entity.*m
                               = isNull ? std::nullopt : std::optional<QByteArray>(presentBytes(value.toByteArray()));
                       },
                       [&](std::optional<qint64> E::*m) {
                           entity.*m = isNull ? std::nullopt : std::optional<qint64>(value.toLongLong());
                       },
                       [&](bool E::*m) { entity.*m = !isNull && value.toLongLong() != 0; },
                       [&](qint64 E::*m) { entity.*m = isNull ? 0 : value.toLongLong(); },
                       [&](double E::*m) { entity.*m = isNull ? 0.0 : value.toDouble(); },
                   },
            descriptor(attributes[i]).member);
    }
    return entity;
}

// Writes every attribute, whatever its value. Names and values are collected in one loop, so each
// placeholder lines up with its column.
StoreResult<void> TorrentTaskEntity::insert(QSqlDatabase& db)
{
    QStringList names;
    QVariantList values;
    for (Attribute attribute : allAttributes()) {
        names << attributeName(attribute);
        values << boundValue(attribute);
    }
    QSqlQuery query(db);
    const QString sql = QStringLiteral("INSERT INTO TorrentTaskEntity (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + store::placeholders(values.size()) + u')';
    if (auto done = store::exec(query, QStringLiteral("save"), sql, values); !done)
        return done;
    // Set only after the statement succeeded; on failure the entity keeps its previous row id. A
    // later update on this entity finds its row by this value.
    rowId = query.lastInsertId().toLongLong();
    return {};
}

// Statements are keyed by their exact SQL text, so each combination of changed columns gets one of
// its own. The returned pointer belongs to the cache and must not be deleted or used after the
// cache is gone. The hash holds shared pointers, so adding more statements does not move the
// query.
StoreResult<QSqlQuery*> StatementCache::prepared(const QString& sql, const QString& operation)
{
    if (auto found = queries_.find(sql); found != queries_.end())
        return found.value().get();
    auto query = std::make_shared<QSqlQuery>(db_);
    // A statement that fails to prepare is not stored, so the next call with the same text tries
    // again.
    if (!query->prepare(sql))
        return store::errorFrom(operation, query->lastError());
    queries_.insert(sql, query);
    return query.get();
}

// Compares this entity with its earlier state and writes the differences. If only name and
// totalSize changed, the SQL is "UPDATE TorrentTaskEntity SET name = ?, totalSize = ? WHERE rowid
// = ?" with three values. The row is chosen by this entity's row id, not by that of `before`.
// Without a cache the statement is run directly.
StoreResult<void> TorrentTaskEntity::update(
    QSqlDatabase& db, const TorrentTaskEntity& before, StatementCache* cache) const
{
    const Attributes changed = changedAttributes(before);
    // Nothing differs, so no SQL is issued and the call succeeds. An UPDATE with an empty SET list
    // would not be valid SQL.
    if (changed.isEmpty())
        return {};
    QStringList assignments;
    QVariantList values;
    for (Attribute attribute : changed) {
        assignments << attributeName(attribute) + QStringLiteral(" = ?");
        values << boundValue(attribute);
    }
    // Appended last because the WHERE placeholder follows all the assignments.
    values << QVariant::fromValue<qint64>(rowId);
    const QString sql = QStringLiteral("UPDATE TorrentTaskEntity SET ") + assignments.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE rowid = ?");
    if (!cache)
        return store::exec(db, QStringLiteral("save"), sql, values);
    auto query = cache->prepared(sql, QStringLiteral("save"));
    if (!query)
        return query.error();
    // The result is kept before finish() runs, so the cached statement is released for its next
    // use after a failure too.
    auto done = store::execPrepared(**query, QStringLiteral("save"), values);
    (*query)->finish();
    return done;
}

// MARK: - Mapping

TorrentTaskRecord TorrentTaskEntityMapping::makeRecord(TorrentTaskEntity& entity, bool ensure)
{
    // With `ensure`, an entity that lacks a guid is given one, and the entity itself is changed.
    // The caller has to save it afterwards, or the next read makes a different guid. Without
    // `ensure`, the entity stays as it is and the record's guid may be empty.
    TorrentTaskRecord record;
    record.id = TorrentTaskID(entity.infoHash.value_or(QString()));
    if (ensure)
        record.guid = ensureGUID(entity);
    else
        record.guid = entity.guid.value_or(QString());
    if (entity.didReportDownloadCompletion)
        record.didReportDownloadCompletion = true;
    // The placeholder name stands in for NULL only; an empty stored name is kept as it is.
    record.name = entity.name.value_or(loadingName);
    record.source = makeSource(entity);
    record.savePath = entity.savePath.value_or(QString());
    // The record's added date is not optional, so NULL reads as the distant past here, while the
    // other dates stay absent.
    record.addedDate = entity.addedDate ? StoredDate::toDateTime(*entity.addedDate) : StoredDate::distantPast();
    record.completedDate = readOptionalDate(entity.completedDate);
    record.seedingDate = readOptionalDate(entity.seedingDate);
    record.resumeData = entity.resumeData;
    record.downloadTargetBookmarkData = entity.downloadTargetBookmarkData;
    record.verificationStartedAt = readOptionalDate(entity.verificationStartedAt);
    // The flag counts only while a verification start is set. write() applies the same rule, so a
    // leftover flag neither reaches the record nor returns to the row.
    record.verificationShouldPauseAfterCompletion
        = entity.verificationStartedAt.has_value() && entity.verificationShouldPauseAfterCompletion;
    record.totalDownloaded = entity.totalDownloaded;
    record.totalUploaded = entity.totalUploaded;
    record.totalSize = entity.totalSize;
    record.filePriorities = decodeFilePriorities(entity.filePrioritiesRawValue);
    record.fileRenames = decodeFileRenames(entity.fileRenamesRawValue);
    return record;
}

TorrentTaskControlState TorrentTaskEntityMapping::makeControlState(const TorrentTaskEntity& entity)
{
    TorrentTaskControlState control;
    control.id = TorrentTaskID(entity.infoHash.value_or(QString()));
    if (entity.pauseReasonRawValue)
        control.pauseReason = torrentPauseReasonFromString(*entity.pauseReasonRawValue);
    control.scheduledStartDate = readOptionalDate(entity.scheduledStartDate);
    // The flag, not the number, says whether there is an override. Flag 0 with 0.0 means none,
    // while flag 1 with 0.0 is a real override of zero.
    if (entity.hasStopSeedingRatioOverride)
        control.stopSeedingRatioOverride = entity.stopSeedingRatioOverride;
    control.finderLabels = decodeFinderLabels(entity.finderLabelsRawValue);
    return control;
}

TorrentTaskSource TorrentTaskEntityMapping::makeSource(const TorrentTaskEntity& entity)
{
    // The kind column alone decides which location column is read. NULL or an unknown kind falls
    // through to a torrent file, and a missing location becomes an empty string.
    const QString kind = entity.sourceKind.value_or(QString());
    if (kind == QLatin1String("magnet"))
        return TorrentTaskSource::magnet(entity.magnetLink.value_or(QString()));
    if (kind == QLatin1String("remoteURL"))
        return TorrentTaskSource::remoteURL(entity.remoteURLString.value_or(QString()));
    return TorrentTaskSource::torrentFile(entity.torrentFilePath.value_or(QString()));
}

QString TorrentTaskEntityMapping::newGUID()
{
    // Upper-case hexadecimal with hyphens and no braces, 36 characters in all.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString TorrentTaskEntityMapping::ensureGUID(TorrentTaskEntity& entity)
{
    // An empty guid counts as missing, just like NULL.
    if (entity.guid && !entity.guid->isEmpty())
        return *entity.guid;
    entity.guid = newGUID();
    return *entity.guid;
}

void TorrentTaskEntityMapping::write(
    const TorrentTaskRecord& record, const TorrentTaskControlState& control, TorrentTaskEntity& entity)
{
    const double addedDate = StoredDate::fromDateTime(record.addedDate);
    // The two totals describe one particular piece of resume data, so they are dropped when the
    // data changes or the added date shows another incarnation of the task. This must come before
    // the assignments below: once the entity holds the record's values, the comparison would find
    // no difference and stale totals would remain.
    if (entity.addedDate != addedDate || entity.resumeData != record.resumeData) {
        entity.resumeDataTotalDownloaded.reset();
        entity.resumeDataTotalSize.reset();
    }

    entity.infoHash = record.id.rawValue;
    // The record's guid replaces the entity's. If the record has none, a new one is made here, so
    // the column does not end up empty.
    entity.guid = record.guid.isEmpty() ? newGUID() : record.guid;
    entity.name = record.name;
    entity.savePath = record.savePath;
    entity.addedDate = addedDate;
    entity.completedDate = storedOptionalDate(record.completedDate);
    entity.seedingDate = storedOptionalDate(record.seedingDate);
    entity.resumeData = record.resumeData;
    entity.downloadTargetBookmarkData = record.downloadTargetBookmarkData;
    entity.verificationStartedAt = storedOptionalDate(record.verificationStartedAt);
    entity.verificationShouldPauseAfterCompletion
        = record.verificationStartedAt.has_value() && record.verificationShouldPauseAfterCompletion;
    entity.totalDownloaded = record.totalDownloaded;
    entity.totalUploaded = record.totalUploaded;
    entity.totalSize = record.totalSize;
    // An absent list leaves the column as it was, while an empty list is written as "[]". Stored
    // text that could not be decoded reads as absent, so reading a task and writing it back keeps
    // that text instead of erasing it. The same holds for the renames.
    if (record.filePriorities)
        entity.filePrioritiesRawValue = encodeFilePriorities(*record.filePriorities);
    if (record.fileRenames)
        entity.fileRenamesRawValue = encodeFileRenames(*record.fileRenames);

    entity.sourceKind = TorrentTaskSource::kindName(record.source.kind());
    // All three locations are cleared before one is set, so a task whose source kind changed, say
    // from magnet to torrent file, does not keep the old link beside the new path.
    entity.torrentFilePath.reset();
    entity.magnetLink.reset();
    entity.remoteURLString.reset();
    switch (record.source.kind()) {
    case TorrentTaskSource::Kind::TorrentFile:
        entity.torrentFilePath = record.source.value();
        break;
    case TorrentTaskSource::Kind::Magnet:
        entity.magnetLink = record.source.value();
        break;
    case TorrentTaskSource::Kind::RemoteURL:
        entity.remoteURLString = record.source.value();
        break;
    }

    writeControl(control, entity);
}

void TorrentTaskEntityMapping::writeControl(const TorrentTaskControlState& control, TorrentTaskEntity& entity)
{
    // Touches the control columns only, so the rest of the entity stays as it was read and a
    // following update leaves those other columns alone.
    entity.pauseReasonRawValue
        = control.pauseReason ? std::optional<QString>(toString(*control.pauseReason)) : std::nullopt;
    entity.scheduledStartDate = storedOptionalDate(control.scheduledStartDate);
    // SQLite cannot store NaN (it becomes NULL), and a ratio that is not a
    // number limits nothing, so it is stored as no override.
    const bool hasOverride = control.stopSeedingRatioOverride && !std::isnan(*control.stopSeedingRatioOverride);
    entity.hasStopSeedingRatioOverride = hasOverride;
    // The number is reset to 0.0 when there is no override, so two entities without one compare
    // equal. A NaN kept here would differ even from itself and make changedAttributes report a
    // change each time.
    entity.stopSeedingRatioOverride = hasOverride ? *control.stopSeedingRatioOverride : 0.0;
    entity.finderLabelsRawValue = encodeFinderLabels(control.finderLabels);
}

QString TorrentTaskEntityMapping::encodeFilePriorities(const QList<qint64>& priorities)
{
    // The priorities 4, 0 and 1 become "[4,0,1]". An empty list becomes "[]", which decodes to an
    // empty list and not to an absent one.
    QJsonArray array;
    for (const qint64 priority : priorities)
        array.append(priority);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<QList<qint64>> TorrentTaskEntityMapping::decodeFilePriorities(const std::optional<QString>& rawValue)
{
    if (!rawValue)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(rawValue->toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QList<qint64> priorities;
    for (const QJsonValue& element : document.array()) {
        // One element that is not a number rejects the whole list, since dropping it would move
        // the later priorities to other positions. Numbers pass through a double and lose any
        // fraction: 4.7 reads as 4.
        if (!element.isDouble())
            return std::nullopt;
        priorities << qint64(element.toDouble());
    }
    return priorities;
}

QString TorrentTaskEntityMapping::encodeFileRenames(const QStringList& renames)
{
    // JSON quoting keeps commas and quotes inside a name intact, and an empty string keeps its
    // place in the list.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(renames)).toJson(QJsonDocument::Compact));
}

std::optional<QStringList> TorrentTaskEntityMapping::decodeFileRenames(const std::optional<QString>& rawValue)
{
    if (!rawValue)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(rawValue->toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QStringList renames;
    for (const QJsonValue& element : document.array()) {
        // As with the priorities, one element of the wrong type makes the whole list absent, so
        // the remaining names cannot shift.
        if (!element.isString())
            return std::nullopt;
        renames << element.toString();
    }
    return renames;
}

QString TorrentTaskEntityMapping::encodeFinderLabels(const TorrentFinderLabels& labels)
{
    QStringList numbers;
    for (TorrentFinderLabel label : normalizedFinderLabels(labels))
        numbers << QString::number(rawValue(label));
    // Having no labels is stored as an empty text, not as NULL; decodeFinderLabels reads both as
    // no labels.
    return numbers.isEmpty() ? QString::fromLatin1("") : numbers.join(u',');
}

TorrentFinderLabels TorrentTaskEntityMapping::decodeFinderLabels(const std::optional<QString>& rawValue)
{
    if (!rawValue || rawValue->isEmpty())
        return {};
    TorrentFinderLabels labels;
    // Unlike the JSON lists, a bad piece is skipped by itself. From "2,x,9,,5" the empty piece is
    // dropped by the split, x is not a number and 9 is out of range, which leaves 2 and 5 to be
    // looked up.
    for (QStringView piece : QStringView(*rawValue).split(u',', Qt::SkipEmptyParts)) {
        const auto number = parseDecimalInteger(piece);
        // The range is checked on the 64-bit value, before the cast to int. Otherwise 4294967298
        // could be narrowed to 2 and pass for a valid label.
        if (!number || *number < 0 || *number > 7)
            continue;
        if (const auto label = torrentFinderLabelFromRaw(int(*number)))
            labels << *label;
    }
    return normalizedFinderLabels(labels);
}

void TorrentTaskEntityMapping::setResumeData(const std::optional<QByteArray>& resumeData,
    const std::optional<TorrentTaskResumeDataMetadata>& totals, TorrentTaskEntity& entity)
{
    // Absent or empty data means there is nothing new to store: the entity keeps both its resume
    // data and its totals, so this method cannot erase them.
    if (!resumeData || resumeData->isEmpty())
        return;
    if (entity.resumeData != resumeData)
        entity.resumeData = resumeData;
    // Totals travel with the data they describe. When data arrives without them, both columns are
    // cleared, even if the data equals what is stored, so old totals do not stand beside data they
    // were not given for.
    const std::optional<qint64> downloaded = totals ? std::optional<qint64>(totals->totalDownloaded) : std::nullopt;
    const std::optional<qint64> size = totals ? std::optional<qint64>(totals->totalSize) : std::nullopt;
    if (entity.resumeDataTotalDownloaded != downloaded)
        entity.resumeDataTotalDownloaded = downloaded;
    if (entity.resumeDataTotalSize != size)
        entity.resumeDataTotalSize = size;
}

} // namespace vx
