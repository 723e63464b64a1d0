#pragma once

#include "Features/Torrents/Model/TorrentControlState.h"
#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"
#include "Features/Torrents/Model/TorrentTaskRecord.h"
#include "Shared/Persistence/StoreResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSqlQuery;

namespace vx {

// Dates are stored as REAL seconds since 2001-01-01 00:00:00 UTC, so a stored
// date read back equals the instant that was written (millisecond precision)
// and two stored dates compare exactly.
namespace StoredDate {
    double fromDateTime(const QDateTime& date); // an invalid date stores as the distant past
    QDateTime toDateTime(double stored);
    // The date a task without an added date reads as: 0001-01-01 00:00:00 UTC in
    // the calendar of the stored forms (-63114076800 s from the reference date).
    QDateTime distantPast();
    inline constexpr double distantPastValue = -63114076800.0;
} // namespace StoredDate

// Prepared statements of one connection, by their SQL text. Lives on the
// connection's thread and must go before the connection does.
class StatementCache {
public:
    explicit StatementCache(QSqlDatabase db)
        : db_(std::move(db))
    {
    }
    // The prepared query for `sql`, or the StoreError of preparing it.
    StoreResult<QSqlQuery*> prepared(const QString& sql, const QString& operation);

private:
    QSqlDatabase db_;
    QHash<QString, std::shared_ptr<QSqlQuery>> queries_;
};

// One row of the table "TorrentTaskEntity", attribute by attribute in its
// stored form. Absent (NULL) strings, dates, bytes and the two resume totals are
// empty optionals; the integer, double and boolean attributes always have a
// value. Only the task repository and its checkpoint writer use rows.
struct TorrentTaskEntity {
    enum class Attribute {
        InfoHash,
        Guid,
        Name,
        SourceKind,
        TorrentFilePath,
        MagnetLink,
        RemoteURLString,
        SavePath,
        AddedDate,
        CompletedDate,
        SeedingDate,
        ResumeData,
        ResumeDataTotalDownloaded,
        ResumeDataTotalSize,
        DownloadTargetBookmarkData,
        VerificationStartedAt,
        VerificationShouldPauseAfterCompletion,
        TotalDownloaded,
        TotalUploaded,
        TotalSize,
        DidReportDownloadCompletion,
        PauseReasonRawValue,
        ScheduledStartDate,
        HasStopSeedingRatioOverride,
        StopSeedingRatioOverride,
        FinderLabelsRawValue,
        FilePrioritiesRawValue,
        FileRenamesRawValue,
    };
    static constexpr int attributeCount = 28;
    using Attributes = QList<Attribute>;

    static const QString entityName; // "TorrentTaskEntity", also the table
    static QString attributeName(Attribute attribute);
    static const Attributes& allAttributes();
    static const Attributes& controlAttributes(); // the four control attributes (five columns)

    qint64 rowId = 0; // 0: not inserted yet
    std::optional<QString> infoHash;
    std::optional<QString> guid;
    std::optional<QString> name;
    std::optional<QString> sourceKind;
    std::optional<QString> torrentFilePath;
    std::optional<QString> magnetLink;
    std::optional<QString> remoteURLString;
    std::optional<QString> savePath;
    std::optional<double> addedDate;
    std::optional<double> completedDate;
    std::optional<double> seedingDate;
    std::optional<QByteArray> resumeData;
    std::optional<qint64> resumeDataTotalDownloaded;
    std::optional<qint64> resumeDataTotalSize;
    std::optional<QByteArray> downloadTargetBookmarkData;
    std::optional<double> verificationStartedAt;
    bool verificationShouldPauseAfterCompletion = false;
    qint64 totalDownloaded = 0;
    qint64 totalUploaded = 0;
    qint64 totalSize = 0;
    bool didReportDownloadCompletion = false;
    std::optional<QString> pauseReasonRawValue;
    std::optional<double> scheduledStartDate;
    bool hasStopSeedingRatioOverride = false;
    double stopSeedingRatioOverride = 0;
    std::optional<QString> finderLabelsRawValue;
    std::optional<QString> filePrioritiesRawValue; // JSON array of integers
    std::optional<QString> fileRenamesRawValue; // JSON array of strings

    // The attribute's value as bound to a statement (absent: NULL).
    QVariant boundValue(Attribute attribute) const;
    bool hasEqualValue(const TorrentTaskEntity& other, Attribute attribute) const;
    Attributes changedAttributes(const TorrentTaskEntity& before) const;

    // "rowid, <attributes...>" for a SELECT that readFrom() reads.
    static QString selectList(const Attributes& attributes);
    // Reads rowid and the listed attributes from the current row of `query`,
    // which was selected with selectList(attributes). Other attributes keep
    // their defaults.
    static TorrentTaskEntity readFrom(const QSqlQuery& query, const Attributes& attributes);

    // Inserts the row (all attributes) and sets rowId.
    StoreResult<void> insert(QSqlDatabase& db);
    // Writes the attributes that differ from `before` (nothing when none do).
    // With a cache, the statement of each set of changed attributes is prepared once.
    StoreResult<void> update(QSqlDatabase& db, const TorrentTaskEntity& before, StatementCache* cache = nullptr) const;

    friend bool operator==(const TorrentTaskEntity&, const TorrentTaskEntity&) = default;
};

// The mapping between rows and the task values, in both directions.
struct TorrentTaskEntityMapping {
    static inline const QString loadingName = QStringLiteral("Loading...");

    // With `ensureGUID` a row without a guid gets a new one (the row changes).
    static TorrentTaskRecord makeRecord(TorrentTaskEntity& entity, bool ensureGUID);
    static TorrentTaskControlState makeControlState(const TorrentTaskEntity& entity);
    static TorrentTaskSource makeSource(const TorrentTaskEntity& entity);
    static QString ensureGUID(TorrentTaskEntity& entity);
    static QString newGUID(); // canonical upper-case UUID text

    // Every attribute but the completion flag, unconditionally, except the file
    // selection and renames, which a record without them leaves as stored (so
    // that writers that never knew them cannot drop them); the resume totals
    // are dropped when the added date or the resume data change.
    static void write(
        const TorrentTaskRecord& record, const TorrentTaskControlState& control, TorrentTaskEntity& entity);
    static void writeControl(const TorrentTaskControlState& control, TorrentTaskEntity& entity);

    // JSON arrays; text that is not such an array reads as absent.
    static QString encodeFilePriorities(const QList<qint64>& priorities);
    static std::optional<QList<qint64>> decodeFilePriorities(const std::optional<QString>& rawValue);
    static QString encodeFileRenames(const QStringList& renames);
    static std::optional<QStringList> decodeFileRenames(const std::optional<QString>& rawValue);

    static QString encodeFinderLabels(const TorrentFinderLabels& labels);
    static TorrentFinderLabels decodeFinderLabels(const std::optional<QString>& rawValue);

    // Stores non-empty resume data and its totals (none clears them), touching
    // only what differs. Absent or empty data changes nothing.
    static void setResumeData(const std::optional<QByteArray>& resumeData,
        const std::optional<TorrentTaskResumeDataMetadata>& totals, TorrentTaskEntity& entity);
};

} // namespace vx
